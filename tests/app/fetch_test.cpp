/*
 * Drives the app's fetching from start to finish against a fake transport: navigation, error
 * pages, input requests, background tabs, snapshots, the page cache, downloads and subscriptions.
 * A test sets up pages, starts a job, and runs frames until the finished jobs are collected, then
 * looks at buffers, status text and stored files. Where a test needs a job in flight, it holds the
 * transport, acts, and releases it before it waits. Navigations mostly go through the address of a
 * snapshot that is not kept, which leads to the transport.
 */
#include <chrono>
#include <filesystem>
#include <thread>

#include <gmock/gmock.h>

#include "app/downloads/download_history.h"
#include "app/downloads/downloads_window.h"
#include "app/downloads/start_download.h"
#include "app/drawing/status_line.h"
#include "app/fetch/error_pages.h"
#include "app/fetch/fetch_completion.h"
#include "app/fetch/fetch_jobs.h"
#include "app/fetch/page_cache.h"
#include "app/fetch/snapshot_loading.h"
#include "app/fetch/subscriptions.h"
#include "app/history/back_forward.h"
#include "app/navigation/open_address.h"
#include "app/prompts/prompt.h"
#include "app/shell/document_buffers.h"
#include "app/shell/session.h"
#include "app/shell/status_message.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/placement.h"
#include "app/views/view_slots.h"
#include "app/windows/window_hit_test.h"
#include "app_fixture.h"
#include "document/text_queries.h"
#include "fake_transport.h"
#include "foundation/text.h"
#include "markup/markup.h"
#include "store/input_history.h"
#include "store/subscriptions_file.h"
#include "support/memory_database.h"

namespace quorvel::app {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

const std::string kSnapshotId(32, 'a');

/// An address that goes to the transport: the live page behind a snapshot that is not kept.
std::string through_snapshot(const std::string& address)
{
    return "snap:" + kSnapshotId + "/" + address;
}

class Fetching : public AppFixture {
protected:
    Fetching() { start_with("# Home\n\nText.\n"); }

    /// Runs frames until no fetch is left, or fails after a few seconds.
    void settle()
    {
        // The assertion leaves only this function, so after a timeout the calling test goes on and
        // may report further failures.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!app().fetches.empty()) {
            ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "a fetch never ended";
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // Frames take finished jobs off `fetches`; sleeping alone would never empty the list.
            run_frames();
        }
    }

    /// Waits until the worker of a job is done, without collecting it.
    static void wait_done(const FetchShared& shared)
    {
        // The acquire load pairs with the worker's release of `done`, so what it wrote before is
        // visible afterwards. There is no time limit here: a held transport must be released
        // first.
        while (!shared.done.load(std::memory_order_acquire))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::string page_text()
    {
        return plain_text(buffer().doc, buffer().doc.get(buffer().doc.root).children.front());
    }

    // Members are built before the constructor's body runs and destroyed before the base class, so
    // the transport is in place when the app starts and lets held workers go before the fixture's
    // base is destroyed.
    test::FakeTransport transport;
};

TEST_F(Fetching, ANavigationShowsTheFetchedPageAndGoesBack)
{
    transport.serve("https://a.test/one", "# One\n\nFetched.\n");
    ASSERT_TRUE(navigate_to_url(app(), through_snapshot("https://a.test/one")));
    // While it loads, the job keeps the address as it was asked for; the buffer below ends up with
    // the page's own address, without the snapshot prefix.
    EXPECT_EQ(pane_fetch(app(), kMainView)->address, through_snapshot("https://a.test/one"));
    settle();

    EXPECT_EQ(buffer().path, "https://a.test/one");
    EXPECT_THAT(markup(), HasSubstr("Fetched."));
    EXPECT_THAT(app().status_text,
                StartsWith("Snapshot no longer kept, loaded the page now: https://a.test/one"));
    EXPECT_TRUE(app().downloads.empty()) << "a page is no download";
    ASSERT_TRUE(nav_step(app(), -1));
    EXPECT_THAT(markup(), HasSubstr("Text."));
}

TEST_F(Fetching, AFailedNavigationShowsAnErrorPageThatNamesTheAddressLiterally)
{
    // Link brackets, backticks, a line break and bold marks would all turn into markup if the page
    // pasted the address in as text. It has to come out as one code span with the same characters.
    const std::string address = "https://a.test/[x](y)`z`\n**b**";
    ASSERT_TRUE(navigate_to_url(app(), through_snapshot(address)));
    settle();
    EXPECT_EQ(app().status_text, "Loading failed: HTTP 404");
    EXPECT_EQ(buffer().path, through_snapshot(address));

    const Document& page = buffer().doc;
    const NodeView section = page.get(page.get(page.root).children.front());
    ASSERT_GE(section.children.size(), 3U);
    EXPECT_EQ(page.get(section.children[0]).spans.at(0).text, "Could not load page");
    EXPECT_EQ(page.get(section.children[1]).spans.at(0).text, through_snapshot(address));
    EXPECT_EQ(page.get(section.children[1]).spans.at(0).kind, InlineKind::Code);
}

TEST_F(Fetching, ErrorPagesOfferWhatTheAddressAllows)
{
    // Builds the error page straight from a hand-made job, so no fetch runs and each case sets
    // just the fields it is about.
    const auto page_of = [](const std::string& address, auto fill) {
        FetchJob job{.address = address, .shared = std::make_shared<FetchShared>()};
        job.shared->error = "no client for " + address;
        fill(*job.shared);
        return serialize_markup(load_error_doc(job));
    };
    const auto nothing = [](FetchShared&) {};
    // The closing parenthesis in the address would end a plain link target early; the angle
    // brackets around the target keep it whole.
    EXPECT_THAT(page_of("https://a.test/p)x", nothing),
                HasSubstr("[Open in browser](<external:https://a.test/p)x>)"));
    // The offer depends on the scheme as it is spelled: HTTPS in capitals gets none, and neither
    // does gemini.
    EXPECT_THAT(page_of("HTTPS://a.test/", nothing), testing::Not(HasSubstr("Open in browser")));
    EXPECT_THAT(page_of("gemini://a.test/", nothing), testing::Not(HasSubstr("Open in browser")));

    const std::string changed = page_of("gemini://a.test/", [](FetchShared& shared) {
        // The 64 digits are shown as eight groups of eight, and an empty fingerprint reads as
        // Unavailable.
        shared.gemini_change = GeminiCertificateChange{.pinned = std::string(64, 'b'), .presented = ""};
    });
    EXPECT_THAT(changed, HasSubstr("# Server certificate changed"));
    EXPECT_THAT(changed,
                HasSubstr("bbbbbbbb bbbbbbbb bbbbbbbb bbbbbbbb bbbbbbbb bbbbbbbb bbbbbbbb bbbbbbbb"));
    EXPECT_THAT(changed, HasSubstr("**Presented SHA-256:** Unavailable"));

    for (const auto& [status, heading] : {std::pair{60, "# This page asks who you are"},
                                          {61, "# Your identity is not allowed here"},
                                          {62, "# Your identity was not accepted"}}) {
        const std::string asked = page_of("gemini://a.test/", [status](FetchShared& shared) {
            shared.cert_request = {.status = status, .sent_label = "me`](x)"};
        });
        EXPECT_THAT(asked, HasSubstr(heading)) << status;
    }
}

TEST_F(Fetching, APageSentWithAnErrorSaysSoAboveItself)
{
    const std::string address = "https://a.test/gone";
    // The fake transport hands over both a document and an error for this status, so the page is
    // shown with a note above it instead of being replaced by an error page.
    transport.serve(address, "# Gone\n\nThe server's own words.\n", 404);
    start_fetch(app(), FetchPurpose::Navigate, kMainView, address, true);
    settle();
    EXPECT_EQ(app().status_text, "HTTP 404");
    EXPECT_EQ(buffer().path, address);
    EXPECT_THAT(markup(), StartsWith("> **HTTP 404** — " + address +
                                     " could not be loaded; this is the page the server sent instead."));
    EXPECT_THAT(markup(), HasSubstr("Look for an old version at web.archive.org"));
    EXPECT_THAT(markup(), HasSubstr("The server's own words."));
}

TEST_F(Fetching, AnInputRequestAsksInTheAddressPrompt)
{
    transport.ask("gemini://a.test/search", 1, "Search for");
    navigate_to_url(app(), through_snapshot("gemini://a.test/search"));
    settle();
    EXPECT_EQ(app().prompt.kind, PromptKind::Url);
    // The prompt holds the live address with a question mark added, ready for the answer to be
    // typed as the query. The snapshot prefix is gone.
    EXPECT_EQ(app().prompt.text, "gemini://a.test/search?");
    EXPECT_FALSE(app().prompt.secret);
    EXPECT_EQ(app().status_text, "Input: Search for");
    EXPECT_THAT(compute_status(app()).text,
                StartsWith("URL: gemini://a.test/search?\u258C    Input: Search for · ↑↓ history"));
    EXPECT_EQ(view_nav(app(), kMainView).pending, -1);
}

/// Asks for a password at a login page, and answers it by typing, as a person would.
class SecretInput : public Fetching {
protected:
    // Holds characters that have to be escaped in a query: a raw `#`, for one, would start a
    // fragment and cut off the rest of the answer.
    static constexpr std::string_view kAnswer = "p@ss w#rd//x";
    const std::string login = "gemini://a.test/login";
    /// The answer as it goes to the server.
    const std::string answered = login + "?p%40ss%20w%23rd%2F%2Fx";

    // Each test starts with the password request already answered by the transport and the address
    // prompt open in secret mode.
    SecretInput()
    {
        transport.ask(login, kSensitiveInput, "Password");
        navigate_to_url(app(), through_snapshot(login));
        settle();
    }

    // Needs the prompt that the constructor left open. The address is set in one go, but the
    // answer goes through the typing path, and Return submits both.
    void answer()
    {
        // Through a stored copy, the one way to the fake transport; a person may edit the address so.
        app().minibuf.set_text(through_snapshot(login) + "?");
        type(std::string(kAnswer));
        press(SDLK_RETURN);
    }

    /// Fails where a text repeats the answer, in either of its forms.
    static void expect_hidden(std::string_view text, std::string_view what)
    {
        // Looking for just the beginning of the answer also catches a text that shows it cut
        // short.
        EXPECT_THAT(text, Not(HasSubstr("p@ss"))) << what;
        EXPECT_THAT(text, Not(HasSubstr("p%40ss"))) << what;
    }
};

TEST_F(SecretInput, TheAnswerIsMaskedAsItIsTyped)
{
    ASSERT_EQ(app().prompt.kind, PromptKind::Url);
    EXPECT_EQ(app().prompt.text, login + "?");
    EXPECT_TRUE(app().prompt.secret);
    EXPECT_EQ(app().status_text, "Sensitive input: Password");

    // The é is two bytes in UTF-8 but must be masked by one bullet. One step to the left then puts
    // the caret between the two bullets, not inside the letter.
    type("pé");
    press(SDLK_LEFT);
    EXPECT_EQ(compute_status(app()).text,
              "URL: " + login + "?•\u258C•    Sensitive input: Password · Enter · Esc");
    close_prompt(app());
    // The secret mode ends with the prompt, or the next address typed would be masked as well.
    EXPECT_FALSE(app().prompt.secret);
}

TEST_F(SecretInput, TheAnsweredPageIsKeptUnderItsAddressWithoutTheAnswer)
{
    transport.serve(answered, "# Welcome\n\nSigned in.\n");
    // Holding the transport keeps the fetch in flight, so that the loading message can be read
    // before the page replaces it.
    transport.hold();
    answer();
    expect_hidden(compute_status(app()).text, "the loading message");
    transport.release();
    settle();

    // The fake transport counts by exact address, so this finds a request only if the escaped form
    // matches in full.
    EXPECT_EQ(transport.requests(answered), 1) << "the answer goes out whole, escaped";
    EXPECT_THAT(markup(), HasSubstr("Signed in."));
    EXPECT_EQ(buffer().path, login);
    EXPECT_THAT(app().status_text,
                StartsWith("Snapshot no longer kept, loaded the page now: " + login + "  ("));
    // The places that outlive the page are checked in turn: the history of the view, the stored
    // address history, the page cache and the session. They may name the login address, but not
    // the answer; the cache keeps nothing at all.
    const NavHistory& history = view_nav(app(), kMainView);
    ASSERT_GE(history.current, 0);
    EXPECT_EQ(history.entries[static_cast<std::size_t>(history.current)].address, login)
        << "Back and Forward ask again";
    expect_hidden(join(stored_input_history(kUrlHistory), "\n"), "the address history");
    EXPECT_THAT(app().page_cache, IsEmpty());

    save_session(app());
    EXPECT_THAT(app().saved_session_text, HasSubstr(login));
    expect_hidden(app().saved_session_text, "the session");
}

TEST_F(SecretInput, AFailedAnswerDoesNotRepeatIt)
{
    // Takes the fake transport away, so that the answer reaches no client and the fetch fails.
    use_fetch_transport({});
    // Capturing begins before the answer is sent and ends after `settle`, so it spans the whole
    // life of the fetch.
    testing::internal::CaptureStderr();
    answer();
    settle();
    const std::string console = testing::internal::GetCapturedStderr();

    EXPECT_EQ(app().status_text, "Loading failed: no client for " + login);
    EXPECT_THAT(console, HasSubstr("no client for " + login + "\n"));
    EXPECT_THAT(console, Not(HasSubstr(": no client for "))) << "nothing served it, so nothing is named";
    expect_hidden(console, "standard error");
    // A failed fetch keeps the address as asked for, with its snapshot prefix, but the query with
    // the answer is dropped.
    EXPECT_EQ(buffer().path, through_snapshot(login));
    expect_hidden(markup(), "the error page");
}

TEST_F(Fetching, ANavigationFollowsItsBufferIntoTheBackground)
{
    transport.serve("https://a.test/late", "# Late\n");
    // The job has to be still in flight when the tab is switched, or there would be nothing to
    // move to the background.
    transport.hold();
    const BufferId waiting = focused_pane(app()).buffer;
    const BufferId other = add_buffer(app(), parse_markup("# Other\n"), "");
    navigate_to_url(app(), through_snapshot("https://a.test/late"));
    select_view_tab(app(), kMainView, other);
    run_frames();
    ASSERT_EQ(app().fetches.size(), 1U);
    // The same job changes its purpose once another buffer is shown in its view. It no longer
    // counts as the view's fetch, and its page goes to the buffer that was waiting.
    EXPECT_EQ(app().fetches.front().purpose, FetchPurpose::BackgroundTab);
    EXPECT_EQ(pane_fetch(app(), kMainView), nullptr);

    transport.release();
    settle();
    EXPECT_EQ(focused_pane(app()).buffer, other);
    EXPECT_EQ(buf(app(), waiting).path, "https://a.test/late");
}

TEST_F(Fetching, PagesAreStoredAsSnapshotsComparedAndServedFromThem)
{
    // Snapshots need a database; this one lasts as long as the test.
    test::ScopedDatabase<> db;
    const std::string address = "gemini://a.test/";
    // Serves a thread with one message for each letter, the letter being its id, and returns what
    // the app observed about the page. The cached copy is dropped before each fetch, so that two
    // calls make the two requests counted below.
    const auto fetch = [&](std::string_view labels) {
        std::string text = ":::thread\n";
        for (const char label : labels)
            text += concat({":::message id=", std::string(1, label), "\nItem.\n:::\n"});
        transport.serve(address, text + ":::\n");
        forget_cached_page(app(), address);
        start_fetch(app(), FetchPurpose::Navigate, kMainView, address, true);
        settle();
        return buffer().observation;
    };
    const PageObservation first = fetch("ab");
    ASSERT_FALSE(first.snapshot_id.empty());
    EXPECT_EQ(first.previous_ms, 0);
    // Of "cab" only c was not in "ab", so there is one new item; the changed order of a and b adds
    // none.
    const PageObservation second = fetch("cab");
    EXPECT_NE(second.previous_ms, 0);
    EXPECT_EQ(second.new_items.size(), 1U);
    EXPECT_THAT(app().status_text, HasSubstr("  ·  "));

    // This snapshot is kept, unlike the one in `through_snapshot`, so the page comes from the
    // database and the count of requests stays at two.
    navigate_to_url(app(), "snap:" + first.snapshot_id + "/" + address);
    settle();
    EXPECT_THAT(app().status_text, StartsWith("As seen "));
    EXPECT_EQ(buffer().observation.snapshot_id, first.snapshot_id);
    EXPECT_EQ(transport.requests(address), 2) << "served from the store";

    FetchShared shared;
    // An address that is not the snapshot's own is refused and leaves no document; an empty
    // address, as below, is not compared.
    EXPECT_FALSE(load_snapshot(first.snapshot_id, "gemini://b.test/", shared));
    EXPECT_FALSE(shared.document);
    shared.body = "old";
    EXPECT_TRUE(load_snapshot(first.snapshot_id, "", shared));
    EXPECT_EQ(shared.client, "Snapshot");
}

TEST_F(Fetching, AJobTakesWhatWasLeftForIt)
{
    // Held fetches cannot finish, so the jobs stay listed while their order and what each one took
    // are checked.
    transport.hold();
    app().pending_snapshot_id = kSnapshotId;
    app().next_download_folder = "/somewhere";
    // The buffer 7 is listed twice on purpose: a job for it has to remove both entries and leave
    // 8.
    app().deferred_tab_buffers = {7, 8, 7};
    // A preview leaves the pending snapshot alone; the navigation after it takes the id and clears
    // it. The folder in turn waits past both for a download.
    const std::uint64_t preview = start_fetch(app(), FetchPurpose::Preview, kMainView, "https://a.test/p");
    EXPECT_EQ(app().pending_snapshot_id, kSnapshotId);
    const std::uint64_t page = start_fetch(app(), FetchPurpose::Navigate, kMainView, "https://a.test/n");
    EXPECT_EQ(page, preview + 1);
    EXPECT_TRUE(app().pending_snapshot_id.empty());
    // Keeps the shared state alive, because cancelling takes the job off the list before its
    // result is looked at.
    const std::shared_ptr<FetchShared> navigation = app().fetches.back().shared;
    EXPECT_EQ(app().next_download_folder, "/somewhere");
    start_fetch(app(), FetchPurpose::Download, kNoView, "https://a.test/d");
    EXPECT_EQ(app().downloads.back()->folder, "/somewhere");
    EXPECT_TRUE(app().next_download_folder.empty());
    start_fetch(app(), FetchPurpose::BackgroundTab, kNoView, "https://a.test/t", false, 7);
    EXPECT_THAT(app().deferred_tab_buffers, ElementsAre(8));
    start_fetch(app(), FetchPurpose::Subscription, kMainView, "https://a.test/s");

    EXPECT_EQ(pane_fetch(app(), kMainView)->id, page) << "the navigation before a preview or a check";
    cancel_fetches(app(), kMainView);
    // Cancelling the view's fetches spares its preview, which has a call of its own. The
    // subscription check started for the same view is not reported even when it is the last one
    // left.
    EXPECT_EQ(pane_fetch(app(), kMainView)->id, preview);
    cancel_preview_fetch(app());
    EXPECT_EQ(pane_fetch(app(), kMainView), nullptr);
    transport.release();
    settle();
    wait_done(*navigation);
    // Only a job that was given the pending id can report its snapshot missing, so this shows that
    // the id travelled with the navigation.
    EXPECT_TRUE(navigation->snapshot_missing) << "it was asked to serve the snapshot";
}

TEST_F(Fetching, ACancelledNavigationLeavesThePageAndNoRecordBehind)
{
    transport.serve("https://a.test/slow", "# Slow\n");
    transport.hold();
    navigate_to_url(app(), through_snapshot("https://a.test/slow"));
    // A navigation gets a download record at its start, since its address may turn out to be a
    // file. The record has to be gone once the job is cancelled.
    ASSERT_EQ(app().downloads.size(), 1U);
    const std::shared_ptr<FetchShared> shared = app().fetches.front().shared;
    run_frames();  // draws the load indicator
    // Without a view, the call reaches the navigation in the main view too. The second call finds
    // nothing left to cancel and returns false.
    EXPECT_TRUE(cancel_fetches(app(), kNoView));
    EXPECT_FALSE(cancel_fetches(app(), kNoView));
    EXPECT_TRUE(shared->cancel);

    transport.release();
    // The worker still runs to its end after the cancel, and the frame that follows must not show
    // its page.
    wait_done(*shared);
    run_frames();
    EXPECT_THAT(markup(), HasSubstr("Text."));
    EXPECT_TRUE(app().downloads.empty());
}

TEST_F(Fetching, AnAbandonedJobOfAnyKindSettlesItsRecord)
{
    for (const std::string address : {"search:nosuch/q", "media:bad", "https://a.test/x"}) {
        const std::uint64_t id = start_fetch(app(), FetchPurpose::Navigate, kMainView, address);
        // Has to be fetched before the cancel, which takes the job off the list.
        const std::shared_ptr<FetchShared> shared = app().fetches.back().shared;
        EXPECT_EQ(app().fetches.back().id, id);
        cancel_fetches(app(), kMainView);
        wait_done(*shared);
        // No frame collects an abandoned job, so its worker has to settle the record itself. A
        // record left unsettled would stay in the list that the last frame is expected to empty.
        EXPECT_EQ(shared->progress->state, DownloadState::NotDownload) << address;
        EXPECT_FALSE(shared->error.empty()) << address;
    }
    run_frames();
    EXPECT_TRUE(app().downloads.empty());
}

TEST_F(Fetching, APageOpenedAgainComesFromTheCache)
{
    const std::string address = through_snapshot("https://a.test/one");
    transport.serve("https://a.test/one", "# One\n");
    navigate_to_url(app(), address);
    settle();
    // Another page in between makes the second visit a real navigation back to the address.
    navigate_to_url(app(), dirs.path() + "/notes.md");
    navigate_to_url(app(), address);
    // A cached page is shown at once: no job is started, so there is nothing to settle.
    EXPECT_TRUE(app().fetches.empty());
    EXPECT_EQ(transport.requests("https://a.test/one"), 1);
    EXPECT_EQ(buffer().path, "https://a.test/one");

    // The entry can be found by the address asked for and dropped by the final one, so both names
    // lead to the same page.
    forget_cached_page(app(), "https://a.test/one");
    EXPECT_EQ(find_cached_page(app(), address), nullptr) << "forgotten by its final address";
}

TEST_F(Fetching, TheCacheKeepsSixteenFreshPages)
{
    const auto store = [&](const std::string& address) {
        FetchJob job{.address = address, .shared = std::make_shared<FetchShared>()};
        job.shared->document = parse_markup("# P\n");
        cache_page(app(), job);
    };
    // Stores 17 pages, p0 to p16, one more than fit, so the oldest, p0, has to go.
    for (int page = 0; page <= 16; ++page)
        store("p" + std::to_string(page));
    EXPECT_EQ(find_cached_page(app(), "p0"), nullptr);
    EXPECT_NE(find_cached_page(app(), "p1"), nullptr);
    EXPECT_EQ(find_cached_page(app(), "P1"), nullptr);

    // A page goes stale at an age of about 300,000 ticks. The two ages lie 10 ticks to either side
    // of that, so the first lookup has to follow within a few ticks.
    app().page_cache.back().stored_at = now_ticks() - 299'990;
    EXPECT_NE(find_cached_page(app(), "p16"), nullptr);
    app().page_cache.back().stored_at = now_ticks() - 300'010;
    EXPECT_EQ(find_cached_page(app(), "p16"), nullptr);

    app().pending_snapshot_id = kSnapshotId;
    // The page p1 is still cached, as the lookup above shows, but a pending snapshot must not be
    // answered from the cache.
    EXPECT_EQ(find_cached_page(app(), "p1"), nullptr);
}

TEST_F(Fetching, ABackgroundTabGetsItsPageWhileTheViewStaysPut)
{
    transport.serve("https://a.test/tab", "# Tab\n\nBehind.\n");
    const std::string address = through_snapshot("https://a.test/tab");
    const BufferId shown = focused_pane(app()).buffer;
    const BufferId tab = add_buffer(app(), parse_markup("# Loading\n"), address);
    // The buffer stands in for the page until it arrives; the flag has to be cleared when the page
    // is put in.
    buf(app(), tab).placeholder = true;
    start_fetch(app(), FetchPurpose::BackgroundTab, kNoView, address, false, tab);
    settle();
    EXPECT_EQ(focused_pane(app()).buffer, shown);
    EXPECT_FALSE(buf(app(), tab).placeholder);
    EXPECT_EQ(buf(app(), tab).path, "https://a.test/tab");
    EXPECT_THAT(app().status_text, StartsWith("Loaded in tab: "));
}

TEST_F(Fetching, ADownloadIsSavedListedAndRememberedAfterARestart)
{
    transport.serve_file("https://a.test/files/report.pdf", "%PDF-1.4 bytes");
    // This only opens the prompt and remembers the address. The download begins with the next
    // call, which takes the address out, leaving it empty, and names the folder.
    start_download(app(), "https://a.test/files/report.pdf");
    ASSERT_TRUE(app().download_prompt);
    begin_download(app(), std::exchange(app().download_prompt_address, {}), dirs.path() + "/picked");
    EXPECT_EQ(app().status_text, "Downloading https://a.test/files/report.pdf");
    // The job has taken the folder, so a later download does not inherit it.
    EXPECT_TRUE(app().next_download_folder.empty());
    settle();

    ASSERT_EQ(app().downloads.size(), 1U);
    const DownloadProgress& saved = *app().downloads.front();
    EXPECT_EQ(saved.state, DownloadState::Finished);
    EXPECT_EQ(saved.path, dirs.path() + "/picked/report.pdf");
    EXPECT_TRUE(app().tool(WindowKind::Downloads).open);

    // Starts the app anew, so what is listed now was read back from storage.
    start();
    ASSERT_EQ(app().downloads.size(), 1U);
    EXPECT_EQ(app().downloads.front()->file_name, "report.pdf");
    EXPECT_TRUE(app().downloads.front()->saved);

    app().download_menu_target = app().downloads.front();
    download_action(app(), "forget");
    EXPECT_EQ(app().status_text, "Removed report.pdf from the list (file kept)");
    // The second restart shows that forgetting reached the stored list and not just the one in
    // memory.
    start();
    EXPECT_TRUE(app().downloads.empty());
}

TEST_F(Fetching, TheDownloadsWindowActsOnItsRows)
{
    const auto add = [&](DownloadState state, const std::string& name, const std::string& path = {}) {
        auto download = std::make_shared<DownloadProgress>();
        download->state = state;
        download->name = download->file_name = name;
        download->path = path;
        download->address = "https://a.test/" + name;
        app().downloads.push_back(download);
        return download;
    };
    // Rows run from the newest to the oldest: big.iso, added last, is the first row and gone.pdf
    // the second. The pending page between them takes no row.
    const auto gone = add(DownloadState::Finished, "gone.pdf", dirs.path() + "/gone.pdf");
    add(DownloadState::Pending, "page");
    const auto running = add(DownloadState::Running, "big.iso");
    FloatWindow& window = app().tool(WindowKind::Downloads);
    window.open = true;
    run_frames();
    const Rect area = float_client_rect(app(), window);

    click_downloads_panel(app(), area.right() - 10, area.y + 5);
    EXPECT_TRUE(running->cancel);
    EXPECT_EQ(app().status_text, "Cancelling big.iso");
    // Has to match the row height of the panel, the larger of 58 and two lines of text plus 20: a
    // font height of 24 gives 68. The 5 pixels land inside the row.
    const int second_row = area.y + std::max(58, 2 * app().ui_font.height() + 20) + 5;
    click_downloads_panel(app(), area.x + 20, second_row);
    EXPECT_EQ(app().status_text, "Copied path: " + gone->path) << "the pending page is no row";

    ASSERT_TRUE(right_click_downloads_panel(app(), area.x + 20, second_row));
    EXPECT_EQ(app().download_menu_target, gone);
    // The file was never created, so opening it reports that it is gone. Any action also has to
    // let go of the menu's target, or the next one could act on an old row.
    download_action(app(), "open");
    EXPECT_EQ(app().status_text, "File no longer exists: " + gone->path);
    EXPECT_EQ(app().download_menu_target, nullptr);
    // A right click below the rows still belongs to the panel, but it selects no download.
    EXPECT_TRUE(right_click_downloads_panel(app(), area.x + 20, area.bottom() - 2));
    EXPECT_EQ(app().download_menu_target, nullptr);

    // The slashes stay, while the space, the colon and both UTF-8 bytes of ü are escaped.
    EXPECT_EQ(file_uri("/a b/ü:x"), "file:///a%20b/%C3%BC%3Ax");
}

TEST_F(Fetching, WhatCannotBeDownloadedSaysSo)
{
    for (const std::string address : {"gemini://a.test/", "https:/a.test", "ftp://a.test/f", "/tmp/x"}) {
        EXPECT_FALSE(downloadable_address(address)) << address;
        start_download(app(), address);
        EXPECT_EQ(app().status_text, "This address cannot be downloaded: " + address);
    }
    // Here capitals in the scheme do not matter, unlike for the browser link on error pages.
    for (const std::string address : {"HTTPS://a.test/f", "http://", "gopher://a.test/9/f"})
        EXPECT_TRUE(downloadable_address(address)) << address;
    EXPECT_FALSE(app().download_prompt);
}

TEST_F(Fetching, ASubscriptionCountsTheItemsThatAreNew)
{
    const std::string feed = "https://a.test/feed";
    Subscription& watched = app().subscriptions.emplace_back();
    watched.address = watched.title = feed;
    const auto check = [&](const std::string& markup) {
        transport.serve(feed, markup);
        // Has to follow `serve`, which would wipe the title. The explicit length of 9 keeps the
        // zero byte at the end, which a plain literal would lose.
        transport.retitle(feed, std::string("Line\none\0", 9) + std::string(170, 'x') + "é tail");
        app().subscriptions.front().job = start_fetch(app(), FetchPurpose::Subscription, kNoView, feed);
        settle();
    };
    const auto items = [](std::initializer_list<const char*> labels) {
        std::string text = ":::thread\n";
        for (const char* label : labels)
            text += std::string(":::message id=") + label + "\nItem " + label + ".\n:::\n";
        return text + ":::\n";
    };

    // The first check only sets the baseline, so its two items do not count as unread. Against it,
    // c and d are new in the second check, and the missing b changes nothing.
    check(items({"a", "b"}));
    EXPECT_TRUE(app().subscriptions.front().has_baseline);
    EXPECT_EQ(app().subscriptions.front().unread, 0U);
    check(items({"c", "a", "d"}));
    EXPECT_EQ(app().subscriptions.front().unread, 2U);
    // The line break and the zero byte have become spaces, which gives 9 + 170 = 179 bytes. The é
    // takes two bytes, so the cut comes before it and not through its middle.
    const std::string title = "Line one " + std::string(170, 'x');
    EXPECT_EQ(app().subscriptions.front().title, title) << "on one line, cut between characters";
    EXPECT_EQ(app().status_text, "2 new item(s) in " + title);
    ASSERT_EQ(load_subscriptions().size(), 1U) << "the title keeps the subscription in the file";
    EXPECT_EQ(load_subscriptions().front().unread, 2U);
}

TEST_F(Fetching, SubscriptionsThatNoClientServesWaitForTheirInterval)
{
    for (const char* address : {"https://a.test/one", "https://a.test/two"}) {
        Subscription& watched = app().subscriptions.emplace_back();
        watched.address = watched.title = address;
    }
    // An address that is not subscribed to queues nothing, while the empty one queues them all.
    request_subscription_refresh(app(), "https://a.test/none");
    EXPECT_FALSE(app().subscriptions.front().refresh_requested);
    request_subscription_refresh(app(), "");
    EXPECT_EQ(app().status_text, "Subscription refresh queued");
    run_frames();
    for (const Subscription& subscription : app().subscriptions) {
        EXPECT_EQ(subscription.status, "Network client not available in this build");
        EXPECT_FALSE(subscription.refresh_requested);
        // A check without a client still counts as a check: with the time set and the request
        // cleared, the subscription waits for its interval instead of trying again in each frame.
        EXPECT_GT(subscription.last_checked, 0);
        EXPECT_EQ(subscription.job, 0U);
    }
    // An interval of 10 minutes is refused and leaves 360 in place; 15 is accepted and written to
    // the file.
    set_subscription_interval(app(), "https://a.test/one", 10);
    EXPECT_EQ(app().subscriptions.front().interval_minutes, 360);
    set_subscription_interval(app(), "https://a.test/one", 15);
    EXPECT_EQ(load_subscriptions().front().interval_minutes, 15);
}

TEST_F(Fetching, SubscriptionChangesThatCannotBeStoredSaySo)
{
    // From here on nothing can be written to the state directory, so the status has to tell that
    // the removal did not reach the disk.
    dirs.make_unwritable(DirKind::State);
    Subscription& watched = app().subscriptions.emplace_back();
    watched.address = watched.title = "https://a.test/feed";
    remove_subscription(app(), "https://a.test/feed");
    EXPECT_EQ(app().status_text, "Removed subscription (could not persist to disk)");
    add_subscription(app(), "https://a.test/page");
    EXPECT_THAT(app().status_text, StartsWith("Cannot subscribe: Web pages need"));
    add_subscription(app(), " " + through_snapshot("https://a.test/feed") + "#x");
    EXPECT_EQ(app().status_text, "Cannot subscribe to this address");
}

}  // namespace
}  // namespace quorvel::app
