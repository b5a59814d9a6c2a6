/*
 * Drives a running app from page to page through links, typed addresses, tabs, tiles, bookmarks
 * and the history panel, and checks where each move ends. The tests share a long start page with a
 * small next.md beside it, which the fixture writes before each of them. A move is judged by what
 * the focused pane then holds: the text of the caret's block, the scroll offset and the address,
 * or else by the status text. Frames are run between a move and checks of scroll or layout.
 */
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>

#include "app/history/back_forward.h"
#include "app/history/history_panel_view.h"
#include "app/hypertext/author_marks.h"
#include "app/hypertext/split_links.h"
#include "app/hypertext/view_address.h"
#include "app/input/link_click.h"
#include "app/library/bookmark_commands.h"
#include "app/navigation/address_completion.h"
#include "app/navigation/follow_link.h"
#include "app/navigation/link_resolution.h"
#include "app/navigation/open_address.h"
#include "app/navigation/open_in_tab.h"
#include "app/shell/document_buffers.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/edit_permission.h"
#include "app/views/view_slots.h"
#include "app/windows/float_window.h"
#include "app_fixture.h"
#include "document/text_queries.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "store/store_keys.h"
#include "support/memory_database.h"

namespace quorvel::app {
namespace {

using testing::Contains;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

// The helpers look up the focused pane and the buffer on each call and keep neither, so they
// follow a page change, a new tab or a restart of the app.
class Navigation : public AppFixture {
protected:
    Navigation()
    {
        std::string text = "# Start\n\n[onward](next.md)\n\n";
        // Two hundred paragraphs make the page much taller than the view, so a test can scroll far
        // from the top and tell a kept place from a fresh one.
        for (int i = 0; i < 200; ++i)
            text += "Filler.\n\n";
        start_with(text);
        // The folder comes from the path of the buffer just opened, so this has to follow
        // start_with and precede the first write.
        folder = parent_dir(buffer().path);
        write("next.md", "# Next\n\nFirst.\n\n## Deep\n\nSecond.\n");
    }

    // Puts a file below the test's folder and returns its full path, replacing a file of the same
    // name. The name may hold a subfolder, as in "C#/two.md", which is created when absent.
    std::string write(const std::string& name, std::string_view text)
    {
        const std::filesystem::path path = folder + '/' + name;
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the caller gets the path.
        std::ofstream(path) << text;
        return path.string();
    }

    Pane& pane() { return focused_pane(app()); }
    // The text of the whole block the caret is in, without its markup: on "# Next" it gives
    // "Next". As the pages begin with different words, this tells which page was opened, and at
    // which block.
    std::string caret_text() { return plain_text(buffer().doc, pane().sel.active.node); }

    std::string folder;
};

TEST_F(Navigation, BackReturnsToThePlaceAndTheLinkShowsAsVisited)
{
    press(SDLK_DOWN);
    // An offset of 20 is not where a page opens, so a Back that only loaded the page again, at its
    // top, would fail the checks below.
    pane().scroll_y = 20;
    run_frames(2);
    const Selection place = pane().sel;
    ASSERT_THAT(pane().visited_links.glyphs, testing::Each(0));

    ASSERT_TRUE(navigate_to_url(app(), resolve_link(app(), kMainView, "next.md").address));
    run_frames();
    EXPECT_EQ(caret_text(), "Next");
    ASSERT_TRUE(nav_step(app(), -1));
    run_frames(2);

    EXPECT_EQ(pane().sel, place);
    EXPECT_EQ(pane().scroll_y, 20);
    EXPECT_THAT(pane().visited_links.glyphs, Contains(1));
    // The start page is the first in the history: nothing lies behind it, and next.md is now the
    // page ahead.
    EXPECT_FALSE(can_nav_step(app(), -1));
    EXPECT_TRUE(can_nav_step(app(), 1));
}

// Unsaved edits that cannot be kept hold the view on its page once: the step says so, not that there is none.
TEST_F(Navigation, BackFromUnsavedEditsSaysWhyItStayed)
{
    constexpr std::string_view kHeldUp = "Could not autosave changes. Export a copy or repeat to discard.";
    press(SDLK_LEFT, SDL_KMOD_ALT);
    EXPECT_EQ(app().status_text, "No previous page");
    ASSERT_TRUE(navigate_to_url(app(), folder + "/next.md"));

    // The braces set only the event's type, the first member of the union; the button has to be
    // filled in separately.
    SDL_Event gamepad_back{SDL_EVENT_GAMEPAD_BUTTON_DOWN};
    gamepad_back.gbutton.button = SDL_GAMEPAD_BUTTON_BACK;
    for (const auto& step :
         std::vector<std::function<void()>>{[&] { press(SDLK_LEFT, SDL_KMOD_ALT); },
                                            [&] { command(UiCommand::Back); }, [&] { send(gamepad_back); }}) {
        // A new edit before each step makes the view hold again. Without it the second step would
        // count as the repeat that discards, and would leave the page.
        type("x");
        step();
        EXPECT_EQ(app().status_text, kHeldUp);
        EXPECT_THAT(buffer().path, EndsWith("next.md"));
    }
    // Nothing was typed since the last refusal, so this press is the repeat, and it goes through.
    press(SDLK_LEFT, SDL_KMOD_ALT);
    EXPECT_EQ(caret_text(), "Start");
    EXPECT_THAT(app().tabs, testing::SizeIs(2)) << "the edited page keeps a tab of its own";
}

TEST_F(Navigation, AMissingPageIsReadOnlyAndLoadsOnceItExists)
{
    // A missing file still counts as a move: the call returns true and the view shows a page in
    // the file's place, which cannot be edited.
    ASSERT_TRUE(navigate_to_url(app(), folder + "/late.md"));
    EXPECT_THAT(app().status_text, StartsWith("No such file or directory: "));
    EXPECT_TRUE(browsing(app()));

    // The argument is evaluated first, so the file exists by the time the same address is opened
    // again. The page is then read from disk and can be edited.
    navigate_to_url(app(), write("late.md", "Here now.\n"));
    EXPECT_EQ(caret_text(), "Here now.");
    EXPECT_FALSE(browsing(app()));
}

TEST_F(Navigation, RefusesWhatCannotBeFetchedAndStaysPut)
{
    EXPECT_FALSE(navigate_to_url(app(), "https://example.org/"));
    EXPECT_THAT(app().status_text, testing::Not(HasSubstr("No such file")));
    // A missing file opened in a tab gives no buffer and leaves the view alone, unlike
    // navigate_to_url, which moves to a page that stands for the missing file.
    EXPECT_EQ(open_link_in_tab(app(), kMainView, "absent.md"), kNoBuffer);
    EXPECT_THAT(app().status_text, StartsWith("No such file or directory"));
    EXPECT_EQ(caret_text(), "Start");
}

TEST_F(Navigation, AGeminiAddressShowsTheSampleButKeepsItsReason)
{
    // The call returns true because a page is shown, though not the one asked for; the status text
    // must outlast the loading of the sample.
    EXPECT_TRUE(navigate_to_url(app(), "gemini://example.org/"));
    EXPECT_THAT(app().status_text, HasSubstr("gemini:// needs TLS"));
    EXPECT_THAT(buffer().path, EndsWith("gemini-sample.gmi"));

    // Only http, https and mailto addresses are handed to another program, so ftp is refused, with
    // the whole address in the message.
    open_link_externally(app(), "ftp://example.org/f");
    EXPECT_EQ(app().status_text, "Refusing to open non-http(s)/mailto URL: ftp://example.org/f");
}

TEST_F(Navigation, AHashInAFolderNameIsNoFragment)
{
    write("C#/two.md", "Two.\n");
    // The "#" here belongs to the folder. Were it read as the start of a fragment, the page's path
    // would end at "C", and two.md below would be looked for outside the folder.
    navigate_to_url(app(), complete_location(app(), write("C#/one.md", "One.\n")));
    navigate_to_url(app(), resolve_link(app(), kMainView, "two.md").address);
    EXPECT_EQ(caret_text(), "Two.");
    nav_step(app(), -1);
    EXPECT_EQ(caret_text(), "One.");
}

// "page#" names the page at its top in every form an address comes in; "#" alone, the top of the page shown.
TEST_F(Navigation, AnEmptyFragmentOpensThePageAtItsTop)
{
    const std::string start = buffer().path;
    const std::string next = folder + "/next.md";
    // The ways an address comes in, each with the same empty fragment. The last one navigates to a
    // file address, as opening a bookmark does.
    const std::pair<std::string_view, std::function<void()>> forms[] = {
        {"typed path", [&] { command(UiCommand::GoToAddress, next + "#"); }},
        {"typed file address", [&] { command(UiCommand::GoToAddress, file_url(next) + "#"); }},
        {"link", [&] { follow_link(app(), {.href = "next.md#"}); }},
        {"link in a tab",
         [&] { select_view_tab(app(), kMainView, open_link_in_tab(app(), kMainView, "next.md#")); }},
        {"bookmark", [&] { navigate_to_url(app(), file_url(next) + "#"); }},
    };
    for (const auto& [form, open] : forms) {
        // Going back to the start page first makes each form a real move; otherwise next.md, left
        // open by the round before, would satisfy the checks.
        navigate_to_url(app(), start);
        open();
        run_frames();
        EXPECT_EQ(caret_text(), "Next") << form;
        EXPECT_THAT(pane_address(app(), pane()), EndsWith("/next.md")) << form;
        EXPECT_THAT(app().status_text, testing::Not(HasSubstr("No such file"))) << form;
    }
    ASSERT_TRUE(nav_step(app(), -1));
    EXPECT_EQ(caret_text(), "Start") << "the history holds the page, not a page named with its \"#\"";

    for (const auto& [form, to_top] : std::vector<std::pair<std::string_view, std::function<void()>>>{
             {"link", [&] { follow_link(app(), {.href = "#"}); }},
             {"typed", [&] { command(UiCommand::GoToAddress, "#"); }}}) {
        // Caret and view are first sent to the end, so that an offset of 0 afterwards can only
        // come from the jump.
        press(SDLK_END, SDL_KMOD_CTRL);
        run_frames();
        ASSERT_GT(pane().scroll_y, 1000) << form;
        to_top();
        run_frames();
        EXPECT_EQ(pane().scroll_y, 0) << form;
        EXPECT_EQ(caret_text(), "Start") << form;
    }

    // The file's real name ends in "#". A name that exists as written comes before reading the "#"
    // as an empty fragment.
    write("odd#", "Odd.\n");
    navigate_to_url(app(), folder + "/odd#");
    EXPECT_EQ(caret_text(), "Odd.") << "a file may be named so";
}

// A file address's query is none of its path, and a page that cannot be opened has no passage to miss.
TEST_F(Navigation, AFileAddressWithAQueryOrAMissingFileSaysWhatIsTrue)
{
    // Both parts after the path are taken off: "?x=1" is dropped, and "deep" finds the heading
    // "Deep", whose anchor is in lower case.
    command(UiCommand::GoToAddress, file_url(folder + "/next.md") + "?x=1#deep");
    run_frames();
    EXPECT_EQ(caret_text(), "Deep");
    EXPECT_THAT(app().status_text, testing::Not(HasSubstr("not found")));

    // The message about the file has to stay; a search for "deep" in the page shown instead would
    // replace it with one about a missing passage.
    command(UiCommand::GoToAddress, file_url(folder + "/absent.md") + "#deep");
    EXPECT_THAT(app().status_text, StartsWith("No such file or directory: "));
    EXPECT_EQ(caret_text(), "Could not open page");
}

// The start opens at the place its address names without first reading a file of the address's whole name.
TEST_F(Navigation, AStartAddressWithAFragmentOpensThePageAndSaysNothingUntrue)
{
    const std::string next = folder + "/next.md";
    const std::pair<std::string, std::string_view> cases[] = {
        {file_url(next) + "#deep", "Deep"},
        {file_url(next) + "?x=1#deep", "Deep"},
        {file_url(next) + "#", "Next"},
        {next + "#deep", "Deep"},
        {next + "#", "Next"},
    };
    for (const auto& [address, shown] : cases) {
        // Each capture is ended by the one GetCapturedStderr below, so only what this start and
        // its frames print is searched.
        testing::internal::CaptureStderr();
        start(address);
        run_frames();
        EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::Not(HasSubstr("Failed to open")))
            << address;
        EXPECT_EQ(caret_text(), shown) << address;
        EXPECT_THAT(buffer().path, EndsWith("/next.md")) << address;
    }
}

TEST_F(Navigation, LinksKeepTheirSchemesCutsAndPoints)
{
    EXPECT_EQ(resolve_doc_href(app(), "about:", ""), "about:");
    EXPECT_THAT(resolve_doc_href(app(), "next.md//id:deep", ""), EndsWith("/next.md//id:deep"));
    // From a/b.md the first ".." leads to the top of the data folder and the second would lead out
    // of it, so the link resolves to nothing.
    EXPECT_EQ(resolve_doc_href(app(), "../../x.md", "datadir:a/b.md"), "");

    select_view_tab(app(), kMainView, open_link_in_tab(app(), kMainView, "next.md#deep"));
    run_frames();
    EXPECT_EQ(caret_text(), "Deep");
    EXPECT_TRUE(can_nav_step(app(), -1));
}

TEST_F(Navigation, AnAnchorOutsideTheCutWidensTheView)
{
    // The "//id:a" suffix cuts the view down to section A. Section B is then outside what is
    // shown, and the cut has to go before the caret can reach it.
    navigate_to_url(app(), write("two.md", "# A\n\nOne.\n\n# B\n\nTwo.\n") + "//id:a");
    ASSERT_NE(pane().cut_node, kNoNode);
    ASSERT_TRUE(navigate_anchor_link(app(), kMainView, "#b", {}));
    EXPECT_EQ(pane().cut_node, kNoNode);
    EXPECT_EQ(caret_text(), "B");
}

TEST_F(Navigation, ALinkWithinThePageScrollsToItsTarget)
{
    std::string text = "# Top\n\n";
    for (int i = 0; i < 150; ++i)
        text += "Filler.\n\n";
    text += ":::section id=far\nFar away.\n:::\n\nThe quoted words.\n\n";
    for (int i = 0; i < 150; ++i)
        text += "More.\n\n";
    navigate_to_url(app(), write("far.md", text));
    run_frames();
    // One link names an id, the other quotes words of the page, where "%20" must be decoded to a
    // space before the words can match.
    for (const std::string_view href : {"#far", "#text:quoted%20words"}) {
        // Starting from the top each time keeps the second link from passing on the scroll offset
        // left by the first.
        pane().scroll_y = 0;
        ASSERT_TRUE(follow_link(app(), {.href = std::string(href)})) << href;
        run_frames();
        EXPECT_GT(pane().scroll_y, 1000) << href;
        EXPECT_THAT(caret_text(), HasSubstr(href == "#far" ? "Far away." : "The quoted words.")) << href;
    }
}

// A click drops the place that the page was opened at from its address, and what moves the view after it
// (find, the keys) moves the place that Back is to return to.
TEST_F(Navigation, BackReturnsWhereALinkWasFollowedAfterAClickDroppedThePlaceOpenedAt)
{
    std::string text = "# Top\n\n";
    for (int i = 0; i < 150; ++i)
        text += "Filler " + std::to_string(i) + ".\n\n";
    text += ":::section id=far\nFar away.\n:::\n\n";
    for (int i = 0; i < 150; ++i)
        text += "More.\n\n";
    text += "[onward](next.md)\n";
    const std::string page = write("far.md", text);
    ASSERT_TRUE(navigate_to_url(app(), page + "#far"));
    run_frames();
    ASSERT_THAT(pane_address(app(), pane()), EndsWith("#far"));

    click(static_cast<float>(pane().view_x + 100), static_cast<float>(pane().view_y + 100));
    run_frames();
    ASSERT_THAT(pane().sel.active.node, testing::Ne(kNoNode));
    EXPECT_THAT(pane_address(app(), pane()), EndsWith("far.md"));
    // The view is now 500 below where it was clicked, so Back can pass only by using the offset at
    // the moment of leaving, not the one at the click or at "#far".
    pane().scroll_y += 500;
    run_frames(2);
    const double followed_at = pane().scroll_y;

    ASSERT_TRUE(navigate_to_url(app(), resolve_link(app(), kMainView, "next.md").address, true,
                                {.target = "next.md"}));
    run_frames();
    ASSERT_TRUE(nav_step(app(), -1));
    run_frames(2);
    EXPECT_THAT(pane_address(app(), pane()), EndsWith("far.md"));
    EXPECT_NEAR(pane().scroll_y, followed_at, 0.5);
}

TEST_F(Navigation, ATrailMovesTheRightPageLeftAndStepsBack)
{
    write("last.md", "Last.\n");
    // Gives the file names in the left and right tiles, after frames have brought both up to date.
    const auto tiles = [&] {
        run_frames();
        return path_title(path_of(app(), app().panes[0])) + '|' + path_title(path_of(app(), app().panes[1]));
    };
    open_link_in_trail(app(), kMainView, "next.md");
    EXPECT_EQ(tiles(), "notes.md|next.md");
    // Following from the right tile moves its page to the left and opens the new one on the right,
    // so notes.md drops out of sight. One step back must restore both tiles together.
    ASSERT_TRUE(follow_link_split(app(), kSplitView, "last.md"));
    EXPECT_EQ(tiles(), "next.md|last.md");
    ASSERT_TRUE(nav_step(app(), -1));
    EXPECT_EQ(tiles(), "notes.md|next.md");
    ASSERT_TRUE(nav_step(app(), 1));
    EXPECT_EQ(tiles(), "next.md|last.md");
}

TEST_F(Navigation, BookmarksOutliveARestartAndSpareThoseOfAnotherInstance)
{
    const Bookmark own = bookmark_for_view(app(), pane(), false);
    add_bookmark(app(), own);
    const std::string file = text_file_path("bookmarks");
    // Writes to the file behind the app's back, as another instance would, after the app has saved
    // its own bookmark.
    std::ofstream(file, std::ios::app) << "about:\n";
    // This saves the bookmarks again. The save has to take in the line added above; writing out
    // only what the app holds in memory would lose it.
    move_bookmark(app(), own.address, "reading/later");

    start();
    EXPECT_TRUE(is_bookmarked(app(), "about:"));
    ASSERT_TRUE(is_bookmarked(app(), own.address));
    EXPECT_EQ(find_bookmark(app(), own.address)->folder, "reading/later");
}

TEST_F(Navigation, TheHistoryPanelStepsThroughFiltersAndRemovesPages)
{
    navigate_to_url(app(), folder + "/next.md");
    navigate_to_url(app(), write("last.md", "Last.\n"));
    app().tool(WindowKind::History).open = true;
    const auto key = [&](SDL_Keycode code) {
        history_panel_key(app(), code, false, false);
        run_frames();
    };
    // The panel lists the latest page first, and each Down both selects the next line and opens
    // its page.
    for (const std::string_view page : {"Last.", "Next", "Start"}) {
        key(SDLK_DOWN);
        EXPECT_EQ(caret_text(), page);
    }

    // The filter ignores case, so "LAST" leaves only last.md. Home then selects that line and
    // Delete removes it, while next.md, hidden by the filter, stays in the history.
    app().history_panel.filter = "LAST";
    key(SDLK_HOME);
    key(SDLK_DELETE);
    EXPECT_THAT(app().status_text, StartsWith("Removed from history: "));
    EXPECT_THAT(app().history_panel.lines, testing::IsEmpty());
    EXPECT_THAT(app().session_visits, Contains(EndsWith("next.md")));
}

TEST_F(Navigation, VisitsGoToTheLogAndTheHistoryPanelShowsThem)
{
    test::ScopedDatabase<> db;
    const std::string notes = buffer().path;
    // The app is started again now that the database is in place, so that the start page itself is
    // logged as a visit and the link's visit can name it as its origin.
    start(notes);
    const VisitId first = view_nav(app(), kMainView).current_visit();
    ASSERT_NE(first, 0);
    press(SDLK_DOWN);
    activate_at_caret(app());
    run_frames();
    ASSERT_EQ(caret_text(), "Next");

    // The first entry is the newest visit, the one made by the link, and its from_visit leads back
    // to the start page.
    const VisitRecord& followed = db->visits.begin()->second;
    EXPECT_EQ(followed.kind, VisitKind::Link);
    EXPECT_EQ(followed.from_visit, first);
    EXPECT_EQ(followed.link_text, "next.md");
    EXPECT_THAT(followed.address, EndsWith("/next.md"));
    EXPECT_NE(followed.observation, 0) << "a local file is observed";

    app().tool(WindowKind::History).open = true;
    run_frames();
    EXPECT_TRUE(app().history_panel.from_log);
    EXPECT_EQ(app().history_panel.visits.size(), 2U);

    nav_step(app(), -1);
    run_frames();
    EXPECT_EQ(db->visits.size(), 2U) << "a step back records nothing";
}

TEST_F(Navigation, TheAuthorMenuHighlightsAndStepsThroughAnAuthorsPassages)
{
    navigate_to_url(app(), write("thread.md", ":::thread\n:::message id=a from=wren\nOne.\n:::\n"
                                              ":::message id=b from=alder\nTwo.\n:::\n"
                                              ":::message id=c from=wren\nThree.\n:::\n:::\n"));
    run_frames();
    collect_context_authors(app(), pane(), pane().sel.active, kNoNode);
    ASSERT_FALSE(app().author_menu.agents.empty());
    const std::string name = app().author_menu.agents.front().name;

    // The number before the colon is the author's index in the menu just collected, and the word
    // after it is the action.
    context_author_action(app(), "0:highlight");
    EXPECT_EQ(app().status_text, "Highlighting " + name + ": 2 passages");
    EXPECT_EQ(author_ranges(app(), pane()).size(), 2U);
    // The caret goes from wren's first message to wren's second, passing over the one from alder
    // between them.
    context_author_action(app(), "0:next");
    EXPECT_EQ(caret_text(), "Three.");
    // The caret has moved, so the menu is collected anew for its new place before the next step.
    collect_context_authors(app(), pane(), pane().sel.active, kNoNode);
    context_author_action(app(), "0:next");
    EXPECT_EQ(caret_text(), "One.") << "wraps to the first";
    // An index past the list, one that is no number, and an action with no colon must all do
    // nothing.
    for (const std::string_view ignored : {"5:open", "x:open", "open"})
        context_author_action(app(), ignored);
    context_author_action(app(), "0:highlight");
    EXPECT_EQ(app().status_text, "Author highlight off");
}

TEST_F(Navigation, CompletesWhatWasTyped)
{
    // Outer spaces are trimmed, and a bare host gets https, even with a port, whose colon does not
    // make "localhost" a scheme. In "/a/../b c#x" the ".." cancels "a", the space becomes "%20"
    // and "#x" stays a fragment. A plain file name is not taken for a host.
    const std::pair<const char*, const char*> cases[] = {
        {" example.org/a ", "https://example.org/a"},
        {"localhost:8080", "https://localhost:8080"},
        {"mailto:a@b.org", "mailto:a@b.org"},
        {"/a/../b c#x", "file:///b%20c#x"},
        {"welcome.md", "welcome.md"},
    };
    for (const auto& [typed, address] : cases)
        EXPECT_EQ(complete_location(app(), typed), address);
}

}  // namespace

}  // namespace quorvel::app
