/*
 * Takes each fetch that has ended to the tab, panel or list that waits for it. Once a frame,
 * poll_fetches first adjusts the targets of the running jobs, then moves the finished ones out of
 * app.fetches and passes them to hand_on, which does what concerns every job and then branches by
 * purpose. A background tab is filled with the page, or with an error page, unless the result
 * proves to be media or a download. Last, tabs that were put off get their turn, which starts new
 * fetches for a later frame to collect.
 */
#include "app/fetch/fetch_completion.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/discovery/sitemap_panel.h"
#include "app/downloads/start_download.h"
#include "app/fetch/error_pages.h"
#include "app/fetch/fetch_jobs.h"
#include "app/fetch/navigation_results.h"
#include "app/fetch/page_cache.h"
#include "app/fetch/subscriptions.h"
#include "app/history/nav_history.h"
#include "app/hypertext/view_address.h"
#include "app/identity/certificates_panel.h"
#include "app/identity/identities_panel.h"
#include "app/identity/nostr_refresh.h"
#include "app/library/drafts.h"
#include "app/media/open_media_address.h"
#include "app/navigation/open_in_tab.h"
#include "app/navigation/show_document.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/placement.h"
#include "app/views/view_layout.h"
#include "app/views/view_slots.h"
#include "document/caret.h"
#include "hypertext/locator.h"

namespace quorvel::app {

namespace {

// Takes the jobs out of app.fetches before any is handled, so that a handler may start or cancel
// fetches without upsetting a loop over that list.
std::vector<FetchJob> take_finished(App& app)
{
    std::vector<FetchJob> finished;
    std::erase_if(app.fetches, [&](FetchJob& job) {
        // The acquire pairs with a release store of done: what the thread wrote before it can then
        // be read here without a lock.
        if (!job.shared->done.load(std::memory_order_acquire))
            return false;
        finished.push_back(std::move(job));
        return true;
    });
    return finished;
}

// The address after redirects, if the fetch recorded one. The reference points into the job and
// lasts no longer than that.
const std::string& result_address(const FetchJob& job)
{
    return job.shared->final_address.empty() ? job.address : job.shared->final_address;
}

void remove_placeholder(App& app, const DocBuffer& buffer)
{
    if (buffer.placeholder)
        remove_buffer(app, buffer.id);
}

/// Hands the page to a tab that became something else: media, a file to offer, a download. False when the
/// page is for the tab after all.
bool hand_elsewhere(App& app, const FetchJob& job, const DocBuffer& buffer)
{
    // When this returns true a placeholder buffer has been removed, so the caller must not touch
    // the buffer again.
    const DownloadProgress* const progress = job.shared->progress.get();
    if (!progress)
        return false;
    if (progress->play_media) {
        const std::string media = result_address(job);
        remove_placeholder(app, buffer);
        play_audio(app, media, progress->media_type, progress->name);
        return true;
    }
    if (progress->offer_download) {
        const std::string offered = result_address(job);
        remove_placeholder(app, buffer);
        start_download(app, offered);
        flash_status(app, "Download available: " + (progress->name.empty() ? offered : progress->name));
        return true;
    }
    if (progress->state != DownloadState::NotDownload) {
        remove_placeholder(app, buffer);
        app.tool(WindowKind::Downloads).open = true;
        flash_status(app, "Download: " + progress->name);
        return true;
    }
    return false;
}

/// Puts the page, or the page that says why there is none, into the buffer.
void fill_buffer(App& app, const FetchJob& job, DocBuffer& buffer)
{
    FetchShared& shared = *job.shared;
    const bool fetched = shared.document.has_value();
    Document page;
    if (fetched) {
        // Must come before the move below, which takes the document out of the record.
        cache_page(app, job);
        page = std::move(*shared.document);
        // From here on the job looks as if it had no document, so callers have to ask whether it
        // was fetched before they call fill_buffer.
        shared.document.reset();
    } else {
        // A page that asks for input has no error of its own, and without this text the error page
        // would not say what is missing.
        if (shared.input_kind != 0 && shared.error.empty())
            shared.error = "The page asks for input: " + shared.input_prompt;
        page = load_error_doc(job);
    }
    buffer.doc = std::move(page);
    buffer.raw_source = fetched ? shared.body : std::nullopt;
    buffer.observation = fetched ? shared.observation : PageObservation{};
    // A failed page keeps the address that was asked for; a fetched one takes the address where it
    // was found.
    buffer.path = fetched ? shared.final_address : job.address;
    buffer.content_path = fetched ? shared.content_file : std::string();
    forget_page_state(buffer);

    // The history starts only after this, from the document as attach_draft leaves it, with an
    // empty selection at a valid caret.
    attach_draft(app, buffer.id);
    Caret start;
    ensure_valid_caret(buffer.doc, start);
    buffer.history.reset(buffer.doc, {start, start});
    drop_height_hints_for_buf(app, buffer.id);
}

// Needs the buffer filled, since it reads the new path. A navigation whose view went elsewhere is
// noted with its locator, in which only the page is replaced by the address reached. A tab that
// has an origin finishes its own history. Any other tab gets a first entry from each view that
// shows it, and only while its history is empty.
void note_tab_history(App& app, const FetchJob& job, DocBuffer& buffer)
{
    if (job.retargeted) {
        Locator place = job.locator;
        place.page = buffer.path;
        return note_background_navigation(app, buffer.id, format_locator(place), job.record_history);
    }
    if (buffer.tab_origin.kind)
        return finish_new_tab_history(app, buffer.id);
    if (!buffer.nav.entries.empty())
        return;
    for (const int view : live_views(app))
        if (Pane& pane = view_pane(app, view); pane.buffer == buffer.id)
            push_nav_history(app, view, pane_address(app, pane));
}

void finish_background_tab(App& app, const FetchJob& job)
{
    // The tab may have been closed while its page loaded; the result is then dropped.
    DocBuffer* const buffer = find_buf(app, job.buffer);
    if (!buffer)
        return;
    if (!buffer->placeholder) {
        // The tab shows something else now; only a navigation of its own may still replace it.
        if (!job.retargeted)
            return;
        // The page would replace unsaved edits, so it is loaded only if the draft could be put
        // away.
        if (!stash_draft(app, buffer->id))
            return flash_status(app, "Not loaded (unsaved edits in that tab): " + job.address);
    }
    if (hand_elsewhere(app, job, *buffer))
        return;
    // Read now, because fill_buffer empties the document.
    const bool fetched = job.shared->document.has_value();
    fill_buffer(app, job, *buffer);
    note_tab_history(app, job, *buffer);
    if (fetched)
        note_page_seen(app, buffer->path, buffer->doc);
    refresh_views_of_buf(app, buffer->id, kNoView, true);
    app.relayout = true;
    update_title(app);
    flash_status(app, (fetched ? "Loaded in tab: " : "Tab failed: ") + buffer->path);
}

void finish_download(App& app, const FetchJob& job)
{
    const FetchShared& shared = *job.shared;
    // A record that became a download is left to the downloads list; only a fetch that never got
    // so far is reported here.
    if (shared.progress && shared.progress->state != DownloadState::NotDownload)
        return;
    flash_status(app, "Download failed: " + (shared.error.empty() ? job.address : shared.error));
}

void show_in_context_panel(App& app, const FetchJob& job)
{
    ContextPanel& panel = app.context;
    const FetchShared& shared = *job.shared;
    // Nothing is awaited any more, so a later preview of the same address does not replace what
    // the panel shows.
    panel.loading.clear();
    panel.title = "Page";
    panel.subtitle.clear();
    panel.note.clear();
    panel.image_src.clear();
    panel.image_base.clear();
    panel.selection = {};
    panel.layout = {};
    panel.hints.clear();
    panel.hints_buffer = kNoBuffer;
    panel.text_node = kNoNode;
    panel.relayout = true;
    if (shared.document) {
        panel.subtitle = result_address(job);
        panel.text.clear();
        // Copied, not moved, so the job keeps its document.
        panel.doc = *shared.document;
        panel.key = "page:" + panel.subtitle;
        panel.base = panel.subtitle;
        panel.has_doc = true;
    } else {
        panel.subtitle = job.address;
        panel.text = "Could not load page.\n\n" + (shared.error.empty() ? job.address : shared.error);
        panel.key.clear();
        panel.has_doc = false;
    }
}

// A preview is kept in the page cache even if nobody waits for it now. The panel is filled only if
// it still waits for this page.
void finish_preview(App& app, const FetchJob& job)
{
    const FetchShared& shared = *job.shared;
    if (shared.document)
        cache_page(app, job);
    // A failure is reported only for the preview that is still wanted, not for one that a newer
    // request has replaced.
    if (job.address == app.preview_fetch_address) {
        app.preview_fetch_address.clear();
        if (!shared.document)
            flash_status(app, "Preview failed: " + shared.error);
    }
    const std::string& waiting = app.context.loading;
    // The panel may wait for the address of the link or for the one that a redirect led to, so
    // either will do.
    if (!waiting.empty() && (waiting == job.address || waiting == shared.final_address))
        show_in_context_panel(app, job);
}

void hand_on(App& app, const FetchJob& job)
{
    if (job.shared->client == "Nostr" && app.tool(WindowKind::Identities).open)
        refresh_nostr_catalogue(app);
    note_gemini_peer(app, job);
    note_gemini_identity(app, job);
    // Comes before the branch by purpose, because the handlers read the state of this same record.
    if (job.shared->progress)
        settle_pending_download(*job.shared->progress);
    switch (job.purpose) {
    case FetchPurpose::Subscription: return finish_subscription_fetch(app, job);
    case FetchPurpose::Navigate: return finish_navigate(app, job);
    case FetchPurpose::BackgroundTab: return finish_background_tab(app, job);
    case FetchPurpose::Download: return finish_download(app, job);
    case FetchPurpose::Preview: return finish_preview(app, job);
    }
}

bool placeholder(App& app, BufferId id)
{
    const DocBuffer* const buffer = find_buf(app, id);
    return buffer && buffer->placeholder;
}

void start_tab_fetch(App& app, BufferId id)
{
    // start_fetch also takes the buffer off the deferred list, which is what keeps a tab from
    // being started twice.
    start_fetch(app, FetchPurpose::BackgroundTab, kNoView, buf(app, id).path, false, id, false);
}

bool page_job_running(const App& app)
{
    return std::ranges::any_of(app.fetches, [](const FetchJob& job) {
        return job.purpose == FetchPurpose::Navigate || job.purpose == FetchPurpose::BackgroundTab;
    });
}

/// Starts the deferred tabs that are on screen, and else the oldest one, while no other page loads.
void start_deferred_tabs(App& app)
{
    std::vector<BufferId>& deferred = app.deferred_tab_buffers;
    if (deferred.empty())
        return;
    // Tabs on screen start at once, even while other pages load.
    for (const int view : live_views(app)) {
        const BufferId id = view_pane(app, view).buffer;
        if (std::ranges::find(deferred, id) == deferred.end())
            continue;
        if (placeholder(app, id))
            start_tab_fetch(app, id);
        else
            std::erase(deferred, id);
    }
    if (page_job_running(app))
        return;
    // Drops entries whose tab was closed or filled in the meantime. With 5, 7 and 9 waiting and 5
    // closed, 5 is erased and 7 starts; 9 waits until a later frame finds no page loading.
    while (!deferred.empty()) {
        const BufferId id = deferred.front();
        if (placeholder(app, id))
            return start_tab_fetch(app, id);
        std::erase(deferred, id);
    }
}

}  // namespace

void poll_fetches(App& app)
{
    if (notice_downloads(app.downloads))
        app.tool(WindowKind::Downloads).open = true;
    // Comes before the finished jobs are taken, so that a page whose view has moved to another tab
    // goes to its own tab and not into the one now shown.
    retarget_fetches(app);
    const std::vector<FetchJob> finished = take_finished(app);
    for (const FetchJob& job : finished)
        hand_on(app, job);
    tidy_downloads(app.downloads);
    // Comes last, when the pages just finished no longer count as loading.
    start_deferred_tabs(app);
}

}  // namespace quorvel::app
