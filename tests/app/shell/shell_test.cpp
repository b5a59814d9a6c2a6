/*
 * Starts the program in a test fixture, acts on it through files, keys, commands or plain writes
 * to its state, and reads back the markup, notices, tab labels, title or saved session. A later
 * start within one test is a new run, and what the earlier run left on disk is what it finds. The
 * tests of the loop's rest call no frame: they set the time fields themselves and pass the current
 * time in, so each figure follows from the numbers beside it. The tests of the renderer choice and
 * of start arguments need no running program.
 */
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include "app/app_fixture.h"
#include "app/held_clock.h"
#include "app/input/event_dispatch.h"
#include "app/shell/document_buffers.h"
#include "app/shell/frame_loop.h"
#include "app/shell/frame_pacing.h"
#include "app/shell/session.h"
#include "app/shell/start_documents.h"
#include "app/shell/tabs_and_titles.h"
#include "app/shell/window_renderer.h"
#include "app/views/edit_permission.h"
#include "app/views/view_slots.h"
#include "foundation/temporary_siblings.h"
#include "foundation/user_dirs.h"
#include "foundation/utf8.h"
#include "import/shown_part.h"
#include "support/ended_process.h"
#include "support/software_canvas.h"
#include "support/temp_dir.h"
#include "support/time_budget.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// All helpers but long_file read the running program, so a test must start it before calling them.
class Shell : public AppFixture {
protected:
    /// The text that the focused view shows of no node, where it shows nothing else of none.
    std::string shown_notices()
    {
        std::string text;
        // Text that the program adds to a page, such as a notice, belongs to no node of the
        // document, so its glyphs can be told apart here and never turn up in markup(). The code
        // points are joined in layout order.
        for (const PositionedGlyph& glyph : focused_pane(app()).layout.glyphs)
            if (glyph.node == kNoNode)
                utf8_append(text, glyph.code_point);
        return text;
    }

    // The new tab gets a copy of the focused document under the given path, so a bare name such as
    // "b" will do where only the order of tabs matters.
    BufferId open_tab(const std::string& path, BufferId opener = kNoBuffer)
    {
        const BufferId id = add_buffer(app(), Document(buffer().doc), path);
        insert_tab(app(), id, opener);
        return id;
    }

    // In the order of the tab bar, so one comparison checks both the names and the places.
    std::vector<std::string> labels()
    {
        std::vector<std::string> shown;
        for (const BufferId id : app().tabs)
            shown.push_back(buffer_tab_label(app(), id));
        return shown;
    }

    // Two hundred paragraphs make a page tall enough for the scroll offsets of 300 and 500 that
    // the tests set; on a short page they could not be kept.
    std::string long_file(std::string_view name)
    {
        std::string text;
        for (int line = 0; line < 200; ++line)
            text += "A paragraph.\n\n";
        return dirs.write(name, text);
    }
};

// A kill between a sibling's link and its rename leaves it whole beside its target; the next start removes
// it from the program's folders, and only it: not a file of the name that earlier versions gave their
// siblings, which a person's may have, nor one of a writer that may run on another machine.
TEST_F(Shell, AStartRemovesTheSiblingsThatAKilledRunLeftInItsOwnFolders)
{
    // The siblings to be removed carry this machine's mark and the number of a process that has
    // ended, which together show that nobody will finish them.
    const SiblingWriter killed{this_machine(), test::ended_process()};
    const std::string history = user_path(DirKind::State, "minibuf-url.history");
    // One for each kind of folder, two of them in a subfolder, so a removal that looked only at
    // the top of a folder would fail here.
    const std::vector<std::string> left = {
        dirs.write(temporary_sibling_name(history, killed, 2), "whole"),
        dirs.write(temporary_sibling_name(user_path(DirKind::UserData, "styles/mine-2.qss"), killed, 6),
                   "whole"),
        dirs.write(temporary_sibling_name(user_path(DirKind::Config, "view.conf"), killed, 0), "whole"),
        dirs.write(temporary_sibling_name(user_path(DirKind::Cache, "import/a1/book.md"), killed, 0),
                   "whole"),
    };
    // The last one has the same process number as those removed and differs only in its machine: a
    // number that is free here may still be in use there.
    const std::vector<std::string> kept = {
        dirs.write(history + ".tmp." + std::to_string(killed.process) + ".2", "an earlier version's"),
        dirs.write(user_path(DirKind::State, "minutes.tmp.2019.5"), "a person's"),
        dirs.write(temporary_sibling_name(history, {"0123456789abcdef", killed.process}, 2), "elsewhere"),
    };
    // The files are in place before the start, since it is the start that sets off the removal.
    start();
    // The removal may still be under way when start returns, so the test draws frames until the
    // last of these files is gone.
    EXPECT_TRUE(run_frames_until([&] {
        return std::ranges::none_of(left, [](const std::string& path) { return fs::exists(path); });
    }));
    // Looked at only after the wait, because before the removal has run every file still exists
    // and the check would prove nothing.
    for (const std::string& path : kept)
        EXPECT_TRUE(fs::exists(path)) << path;
}

TEST_F(Shell, TwoFilesOpenSideBySide)
{
    // Each path gets a view and a document of its own; the title names the first file and counts
    // the other.
    App& program = start(dirs.write("a.md", "one"), dirs.write("b.md", "two"));
    EXPECT_THAT(live_views(program), ElementsAre(kMainView, kSplitView));
    EXPECT_FALSE(shared_doc(program));
    EXPECT_STREQ(SDL_GetWindowTitle(program.window), "quorvel — a.md (+1 more)");
}

TEST_F(Shell, WhatCannotBeEditedGivesAReadOnlyPage)
{
    // The length 3 is given because a string made from the bare literal would end at its zero
    // byte, leaving "a", which is plain text.
    const std::pair<std::string, std::string> cases[] = {
        {dirs.write("blob.bin", std::string("a\0b", 3)), "is binary data"},
        {dirs.write("broken.xml", "<doc><p>"), "# XML import failed"},
        {dirs.make_dir("folder"), "empty"},
        {"/dev/null", "# Cannot open null"},
        {"datadir:none.md", "# Bundled page unavailable"},
    };
    for (const auto& [path, text] : cases) {
        EXPECT_TRUE(browsing(start(path))) << path;
        EXPECT_THAT(markup(), HasSubstr(text));
    }
    // The contrast to the cases above: a path where no file exists yet gives an empty page that
    // can be edited.
    EXPECT_FALSE(browsing(start(dirs.path("new.md"))));
    EXPECT_THAT(markup(), HasSubstr("# Untitled"));
}

// A file that fails to import is tried once, and the console says so once, whatever it was.
TEST_F(Shell, AFailedImportIsReportedOnceWithItsPage)
{
    for (const char* name : {"broken.epub", "broken.docx", "broken.odt"}) {
        const std::string path = dirs.write(name, "not an archive");
        // The capture begins before the start and ends right after it, so only what this one
        // import printed is counted.
        testing::internal::CaptureStderr();
        start(path);
        const std::string console = testing::internal::GetCapturedStderr();
        std::size_t reports = 0;
        // Each search resumes one character past the last hit, so a second report would raise the
        // count to 2.
        for (std::size_t at = console.find("Import failed: "); at != std::string::npos;
             at = console.find("Import failed: ", at + 1))
            ++reports;
        EXPECT_EQ(reports, 1u) << console;
        EXPECT_THAT(markup(), HasSubstr("# Import failed"));
    }
}

// The data directory is named only where it lacks the welcome page; otherwise the page leads there.
TEST_F(Shell, ThePageLeftWhenTheLastTabClosesLeadsToTheWelcomePage)
{
    start_with("text\n");
    // This closes the only tab; a fresh one takes its place, so the count stays at 1.
    command(UiCommand::CloseTab);
    ASSERT_EQ(app().tabs.size(), 1u);
    EXPECT_THAT(markup(), HasSubstr("# Untitled"));
    EXPECT_THAT(markup(), HasSubstr("(datadir:examples/welcome.md)"));
    EXPECT_THAT(markup(), Not(HasSubstr("--data-dir")));
}

TEST_F(Shell, AUtf8FileWithAStrayByteKeepsItsCharactersAndSaysSo)
{
    for (const std::string_view name : {"stray.md", "stray.html"}) {
        // C3 A9 and C3 A8 are é and è in UTF-8. A lone 96 cannot begin a character there, so that
        // one byte alone is read as Windows-1252, where it is an en dash.
        start(dirs.write(name, "<meta charset=\"utf-8\">\n\nCaf\xC3\xA9 cr\xC3\xA8me \x96 na\xC3\xAFve\n"));
        EXPECT_THAT(markup(), HasSubstr("Café crème – naïve")) << name;
        EXPECT_THAT(shown_notices(),
                    HasSubstr("UTF-8 but for 1 byte, which is shown as the Windows-1252 character"))
            << name;
        // The notice must stay out of the markup, which holds the document's own text.
        EXPECT_THAT(markup(), Not(HasSubstr("UTF-8 but for"))) << "the notice is none of the file's text";
    }
    // A file wholly in a legacy charset reads as it always has, without a note, as does one that says so.
    start(dirs.write("latin.md", "Caf\xE9 cr\xE8me\n"));
    // E9 followed by a space is no UTF-8 character, and no other part of the file is UTF-8 beyond
    // ASCII, so the whole file is taken as legacy text.
    EXPECT_THAT(markup(), HasSubstr("Café crème"));
    EXPECT_EQ(shown_notices(), "");
    start(dirs.write("declared.html", "<meta charset=\"windows-1252\"><p>Caf\xC3\xA9 \x96</p>\n"));
    // The declared charset wins over what the bytes look like: C3 A9 would be é in UTF-8, but here
    // it gives the two characters Ã and ©.
    EXPECT_THAT(markup(), HasSubstr("CafÃ© –"));
    EXPECT_EQ(shown_notices(), "");
}

// Whatever the file holds where what may be shown ends, it shows as much of it as may be shown, cut where the
// text is whole: after its last line where that keeps most of it, else between two characters.
TEST_F(Shell, AFileTooLargeToOpenShowsItsFirstPartAndSaysSo)
{
    // The text has to reach beyond the part that is shown; otherwise the cut would fall among the
    // zeros that follow, and none of the endings below could be met.
    constexpr std::size_t kPast = std::size_t{33} << 20;
    const auto repeated = [](std::string_view period, std::size_t bytes) {
        std::string text;
        // Whole periods are added, so the text may run past the asked size by less than one
        // period.
        while (text.size() < bytes)
            text += period;
        return text;
    };
    // The second text has its only line break after five characters, so cutting there would keep
    // almost nothing, and the cut falls inside a word instead. In the third, é, 😀 and ß take 2, 4
    // and 2 bytes, 8 a period, and the "x" shifts them all by one: a limit at a multiple of 8
    // comes 7 bytes into a period, halfway through ß, and the cut must step back to the end of 😀.
    const struct {
        std::string name;
        std::string text;
        std::string_view ends_with;  ///< What the part shown ends with.
    } cases[] = {
        {"lines", "# Log\n\n" + repeated("A whole line of the log.\n", kPast), "A whole line of the log."},
        {"one long line after a short one", "# Log\n" + repeated("word ", kPast), "word w"},
        {"characters of several bytes across the end", "x" + repeated("é😀ß", kPast), "😀"},
    };
    for (const auto& [name, text, ends_with] : cases) {
        SCOPED_TRACE(name);
        const std::string path = dirs.write("huge.md", text);
        // The rest reads as zeros, and takes no room on the disk.
        std::filesystem::resize_file(path, std::uintmax_t{300} << 20);
        start(path);
        const std::string notices = shown_notices();
        EXPECT_THAT(notices, HasSubstr("Only the first "));
        EXPECT_THAT(notices, HasSubstr("of this 300.0 MiB file are shown"));
        // Half a character at the cut would count as a stray byte and bring up that other notice.
        EXPECT_THAT(notices, Not(HasSubstr("UTF-8 but for"))) << "no character is cut in two";
        const std::string shown = markup();
        // Compared as bytes: in the third case five bytes end inside 😀, which does no harm here.
        EXPECT_TRUE(shown.starts_with(text.substr(0, 5))) << shown.substr(0, 100);
        // This lower bound is what rules out a cut after the short first line of the second case.
        EXPECT_GE(shown.size(), kShownPartBytes / 2);
        EXPECT_LE(shown.size(), kShownPartBytes + 100);
        EXPECT_TRUE(is_valid_utf8(shown));
        EXPECT_EQ(shown.find("Only the first"), std::string::npos);
        // Blanks and line ends at the end of the markup are dropped first, so that the comparison
        // meets the last visible character.
        const std::string_view last = std::string_view(shown).substr(0, shown.find_last_not_of(" \n") + 1);
        EXPECT_TRUE(last.ends_with(ends_with)) << last.substr(last.size() - 40);
    }
}

TEST_F(Shell, APlaceholderRefusesEditsAndALockHoldsForItsPath)
{
    App& program = start_with("text");
    // The lock is kept for the path, not for the buffer: once the buffer's path changes below, the
    // same page can be edited again.
    set_pane_locked(program, focused_pane(program), true);
    EXPECT_THAT(no_edit_notice(program), HasSubstr("Locked"));
    EXPECT_TRUE(browsing(program));
    buffer().path = dirs.path("other.md");
    EXPECT_FALSE(browsing(program));
    // This mark belongs to the buffer itself, so it holds under the new path too, and the notice
    // gives it as the reason.
    buffer().read_only = true;
    EXPECT_TRUE(browsing(program));
    EXPECT_THAT(no_edit_notice(program), HasSubstr("Read-only"));
}

TEST_F(Shell, TabsStayWithTheirOpenerAndComeBackWhereTheyWere)
{
    const BufferId root = start_with("text", "a").tabs.front();
    open_tab("b");
    const BufferId first = open_tab("a1", root);
    open_tab("a2", root);
    const BufferId grandchild = open_tab("a11", first);
    // A tab opened from another goes behind its opener and the tabs already opened from it: a2
    // follows a1, and a11 then goes behind a1 but ahead of a2. b has no opener and stays last.
    EXPECT_THAT(labels(), ElementsAre("a", "a1", "a11", "a2", "b"));

    // The closed tab's child passes to the closed tab's own parent, so a11 now hangs from a and no
    // parent refers to a tab that is gone.
    close_tab(app(), first);
    EXPECT_EQ(buf(app(), grandchild).parent, root);
    ASSERT_TRUE(restore_closed_tab(app()));
    EXPECT_THAT(labels(), ElementsAre("a", "a1", "a11", "a2", "b"));
    // The tab returns under its old id and in its old place, ahead of a11.
    EXPECT_EQ(buffer().id, first);
    // Only one tab was closed, so there is nothing left to bring back.
    EXPECT_FALSE(restore_closed_tab(app()));
}

TEST_F(Shell, TheLastTabIsReplacedAndTenClosedOnesAreKept)
{
    start_with("text");
    // Each round closes the only tab and gets a new one, which makes 12 closed tabs, two more than
    // are kept.
    for (int closed = 0; closed < 12; ++closed)
        close_tab(app(), buffer().id);
    EXPECT_THAT(labels(), ElementsAre("untitled"));
    EXPECT_EQ(app().closed_tabs.size(), 10u);
}

TEST_F(Shell, TheSessionBringsBackTabsAndBothScrollOffsets)
{
    App& before = start(long_file("a.md"), long_file("b.md"));
    // The opener is b.md, the last tab so far, which gives the session a parent to bring back as
    // well.
    open_tab(long_file("c.md"), before.tabs.back());
    before.panes[kMainView].scroll_y = 300;
    before.panes[kSplitView].scroll_y = 500;
    before.tool(WindowKind::Downloads).open = true;

    // A start without paths takes its tabs from the session of the run before; that run's state is
    // not read past this point.
    App& after = start();
    ASSERT_THAT(labels(), ElementsAre("a.md", "b.md", "c.md"));
    // The tie between c.md and its opener must survive, not just the order of the tabs.
    EXPECT_EQ(tab_root(after, after.tabs[2]), after.tabs[1]);
    EXPECT_NEAR(after.panes[kMainView].scroll_y, 300, 1);
    EXPECT_NEAR(after.panes[kSplitView].scroll_y, 500, 1);
    EXPECT_TRUE(after.tool(WindowKind::Downloads).open);
}

// Asked to end at rest with many bookmarks, the program saves what it must and leaves the lists, which their
// file already holds, to the end of the process: the file stays byte for byte, and the session brings back
// what was shown, beside every bookmark.
TEST_F(Shell, AnEndAtRestWithManyBookmarksIsPromptAndLeavesTheirFileAndTheSessionWhole)
{
    constexpr std::size_t kStored = 20'000;
    std::string stored = "# bookmarks\n";
    for (std::size_t at = 0; at < kStored; ++at) {
        std::string folder;
        // Each run of 20 bookmarks shares a folder twelve levels deep, and each level halves the
        // number below it. For bookmark 19'999 the number is 999, so the path ends in "Shelf
        // 249/Shelf 499/Shelf 999" and begins with two levels of "Shelf 0". Folders thus share
        // their upper levels, as in a real tree.
        for (std::size_t level = 0; level < 12; ++level)
            folder += (level == 0 ? "Shelf " : "/Shelf ") + std::to_string((at / 20) >> (11 - level));
        stored += "https://example.org/page/" + std::to_string(at) + "\ttitle=Page " + std::to_string(at) +
                  "\tfolder=" + folder + "\n";
    }
    dirs.write("state/bookmarks", stored);
    App& before = start(long_file("a.md"), long_file("b.md"));
    open_tab(long_file("c.md"), before.tabs.back());
    before.panes[kMainView].scroll_y = 300;
    before.tool(WindowKind::Bookmarks).open = true;
    run_frames(3);
    ASSERT_EQ(before.bookmarks.size(), kStored);

    // The time runs from before the signal until stop returns, so work put off to the very end
    // counts too.
    const test::Stopwatch asked;
    // The signal goes to the test's own process, so the program must have its handler in place; by
    // default SIGTERM would end the whole test run.
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_TRUE(run_frames_until([&] { return !app().running; }));
    stop();
    EXPECT_TRUE(test::ended_within(asked, test::time_budget(std::chrono::milliseconds(300))));
    // Read after the program has ended, so a late write that changed so much as the order or the
    // spelling of a field would show.
    EXPECT_EQ(dirs.read("state/bookmarks"), stored);

    App& after = start();
    ASSERT_THAT(labels(), ElementsAre("a.md", "b.md", "c.md"));
    EXPECT_NEAR(after.panes[kMainView].scroll_y, 300, 1);
    EXPECT_TRUE(after.tool(WindowKind::Bookmarks).open);
    ASSERT_EQ(after.bookmarks.size(), kStored);
    EXPECT_EQ(after.bookmarks.back().address, "https://example.org/page/" + std::to_string(kStored - 1));
}

TEST_F(Shell, TheSessionIsWrittenInTheFrameAfterAKeyOrTheWheelNotInTheOneThatAnswersIt)
{
    SDL_Event key{};
    key.key = {.type = SDL_EVENT_KEY_DOWN, .key = SDLK_DOWN, .down = true};
    SDL_Event wheel{};
    wheel.wheel = {.type = SDL_EVENT_MOUSE_WHEEL, .y = -1, .mouse_x = 200, .mouse_y = 300};
    // Each input gets a new program and a new clock, so the save after the key cannot hide a
    // missing one after the wheel.
    for (SDL_Event input : {key, wheel}) {
        test::HeldClock clock;
        App& program = start(long_file("a.md"));
        // Gives the line without its line feeds, such as "scroll0=300", or nothing where there is
        // none. The line feed in the search keeps a longer key that ends in the same letters from
        // matching.
        const auto saved_scroll = [&] {
            const std::string& text = program.saved_session_text;
            const std::size_t at = text.find("\nscroll0=");
            return at == std::string::npos ? std::string()
                                           : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
        };
        // The first save sets the state to compare with; without it, an unchanged text later would
        // say nothing.
        clock.advance(2000);
        autosave_session(program);
        ASSERT_EQ(saved_scroll(), "scroll0=0");

        // Time passes again so that a save is due: if the text stays the same, it is the input
        // that held the save back, not the clock.
        clock.advance(2000);
        // Set directly, so there is a change to save whatever the input itself does to the scroll
        // offset.
        program.panes[kMainView].scroll_y = 300;
        handle_event(program, input);
        autosave_session(program);
        EXPECT_EQ(saved_scroll(), "scroll0=0") << input.type;

        // The clock has not moved since the input, so the save was only put off by a frame and
        // waits for no further interval.
        run_frame(program);
        EXPECT_NE(saved_scroll(), "scroll0=0") << input.type << ": the next frame writes it";
    }
}

TEST_F(Shell, ADamagedSessionIsAppliedOnlyAsFarAsItIsSound)
{
    App& program = start_with("text");
    // The tab names itself as its parent, which would send a walk up the parents round for ever;
    // the ratio, the dock and the width lie outside what is allowed. Each is mended by itself: no
    // parent, 0.99, a floating window and 60.
    dirs.write("state/session.conf", "tab=" + buffer().path +
                                         "\ntabparent0=0\nsplit=1\nsplit_ratio=1.5\n"
                                         "help.dock=6 0 0\ndock_w0=10\n");
    restore_session(program);
    EXPECT_EQ(buffer().parent, kNoBuffer);
    EXPECT_EQ(program.split_ratio, 0.99f);
    EXPECT_EQ(program.tool(WindowKind::Help).dock, Dock::Floating);
    EXPECT_EQ(program.dock_sizes[0], 60);

    dirs.write("state/session.conf", "dock_w0=99\ndock_w1=abc\ntab-bar.visible=0\n");
    restore_session(program);
    // A sound width is taken as it stands, even with a line that holds no number right after it.
    EXPECT_EQ(program.dock_sizes[0], 99);
    EXPECT_TRUE(program.tab_bar_visible);
}

TEST_F(Shell, TheLoopRestsUntilTheNextThingDue)
{
    App& program = start_with("text");
    // A pending layout alone makes the answer 0, as the last check shows, so it is cleared before
    // the times are looked at.
    program.relayout = false;
    program.last_event = program.last_other_than_key = program.blink_start = program.status_until = 0;
    EXPECT_EQ(time_to_next_frame(program, 100), 0);
    // The figures, in milliseconds, fit a caret that changes 600 and 1000 into each second after
    // blink_start: 5100 is 100 into its second, so the next change is 500 away. The status that
    // ends at 5200 comes sooner and cuts the rest to 100.
    EXPECT_EQ(time_to_next_frame(program, 5100), 500);
    program.status_until = 5200;
    EXPECT_EQ(time_to_next_frame(program, 5100), 100);
    program.relayout = true;
    EXPECT_EQ(time_to_next_frame(program, 5100), 0);
}

// What may fall due a while after an event, a tooltip or a long press, follows the pointer; after keys
// typed into a view, the loop draws a few frames for the chrome and then rests until the caret blinks.
TEST_F(Shell, AfterKeysTheLoopRestsUntilTheCaretBlinksButAfterThePointerAWhileLonger)
{
    App& program = start_with("text");
    program.relayout = false;
    program.last_event = program.last_other_than_key = program.blink_start = program.status_until = 0;
    // Both events happen at 10'000, and only last_other_than_key tells them apart. At 10'400 the
    // key leaves the caret's change at 10'600 as the next thing due, 200 away, while the pointer
    // keeps the loop waking every 50. By 11'600 that while is over, and both wait 400 for the
    // caret.
    const struct {
        const char* event;
        Ticks other_than_key;
        int at_100;
        int at_400;
        int at_1600;
    } cases[] = {
        {"a key", 0, 0, 200, 400},
        {"the pointer", 10'000, 0, 50, 400},
    };
    for (const auto& each : cases) {
        program.last_event = 10'000;
        program.last_other_than_key = each.other_than_key;
        program.blink_start = 10'000;
        EXPECT_EQ(time_to_next_frame(program, 10'100), each.at_100) << each.event;
        EXPECT_EQ(time_to_next_frame(program, 10'400), each.at_400) << each.event;
        EXPECT_EQ(time_to_next_frame(program, 11'600), each.at_1600) << each.event;
    }
}

TEST_F(Shell, AViewWithoutACaretRestsUntilSomethingIsDueOrAnotherThreadMayAnswer)
{
    App& program = start(dirs.make_dir("folder"));
    ASSERT_TRUE(browsing(program));
    program.relayout = false;
    program.last_event = program.last_other_than_key = program.blink_start = program.status_until = 0;
    const int one_hour = 3'600'000;
    // Without a caret there is no blink to wake for, so with nothing else due the rest has no near
    // end.
    EXPECT_GT(time_to_next_frame(program, 5100), one_hour);
    program.status_until = 5200;
    EXPECT_EQ(time_to_next_frame(program, 5100), 100);
    program.status_until = 0;

    buffer().autosave_due = 9000;
    EXPECT_EQ(time_to_next_frame(program, 5100), 5000);
    buffer().autosave_due = 0;
    // A picture waiting to be fetched is answered on another thread, so the loop looks again every
    // 50 instead of resting without end.
    program.image_fetch->queue.push_back("picture.png");
    EXPECT_EQ(time_to_next_frame(program, 5100), 50);
}

TEST_F(Shell, TheLoopDoesNotRestWhileTheChromeStillHoldsKeys)
{
    App& program = start_with("text");
    program.relayout = false;
    program.last_event = program.last_other_than_key = program.blink_start = program.status_until = 0;
    SDL_Event typed{};
    typed.text = {.type = SDL_EVENT_TEXT_INPUT, .text = "x"};
    // Handed straight to the chrome, so last_event stays 0. The same times gave a rest of 500
    // above; the 0 can only come from the text still held.
    program.ui->process_event(typed);
    EXPECT_EQ(time_to_next_frame(program, 5100), 0);
}

TEST(WindowRenderer, OnlyAGlDrawnOnTheProcessorGivesWayToTheSoftwareRenderer)
{
    for (const char* processor : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer",
                                  "Mesa X11 swrast", "GDI Generic"})
        EXPECT_TRUE(is_processor_gl(processor)) << processor;
    // An empty name counts as a card, so an unknown GL is kept. "Mesa" stands in both lists and
    // cannot decide by itself.
    for (const char* card : {"", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "AMD Radeon RX 6600 (radeonsi)",
                             "NVIDIA GeForce RTX 3060/PCIe/SSE2", "Apple M1"})
        EXPECT_FALSE(is_processor_gl(card)) << card;
}

TEST(WindowRenderer, ACardIsSeenByItsRenderNodeOrItsDriversOwnDevice)
{
    const test::TempDir devices;
    // The folders lie in a temporary directory, so the devices of the machine that runs the test
    // play no part.
    const DeviceFolders folders{devices.path("dri"), devices.path("nvidiactl")};
    EXPECT_FALSE(offers_graphics_card(folders));
    // A display without a card, such as the firmware's, has a card entry but no render node.
    devices.write("dri/card0", "");
    EXPECT_FALSE(offers_graphics_card(folders));
    devices.write("dri/renderD128", "");
    EXPECT_TRUE(offers_graphics_card(folders));
    // No render node is needed here: the folder "none" does not exist, and the driver's own device
    // is enough.
    EXPECT_TRUE(offers_graphics_card({devices.path("none"), devices.write("nvidiactl", "")}));
}

TEST(WindowRenderer, TheSoftwareRendererNamedInTheSettingShowsTheWindowsPixelsAsTheyAre)
{
    const test::DummyVideo video;
    // Cleared first, so that the "0" found at the end was set while the renderer was made.
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // Declared before the renderer and so destroyed after it, as a renderer must not outlive its
    // window.
    const std::unique_ptr<SDL_Window, decltype(&SDL_DestroyWindow)> window(
        SDL_CreateWindow("renderer", 64, 48, 0), SDL_DestroyWindow);
    ASSERT_NE(window, nullptr);
    const RendererHandle renderer = create_window_renderer(window.get());
    ASSERT_NE(renderer, nullptr);
    EXPECT_STREQ(SDL_GetRendererName(renderer.get()), SDL_SOFTWARE_RENDERER);
    // Otherwise SDL hands the pixels to a GL, whose threads, on the processor, wake at every frame.
    const char* const accelerated = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    EXPECT_STREQ(accelerated ? accelerated : "(unset)", "0");
    // Hints hold for the whole process, and later tests would otherwise inherit them.
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
}

TEST(StartArgument, FileAddressesBecomePaths)
{
    EXPECT_EQ(start_argument_path("file:///a%20b.md"), "/a b.md");
    // The host "localhost" is dropped, while the part after # stays, as it names a place in the
    // file.
    EXPECT_EQ(start_argument_path("file://localhost/a.md#line:3"), "/a.md#line:3");
    // Left as they are: an address without a rooted path, one whose escape breaks off, and a plain
    // path, in which %20 may be part of the file's real name.
    for (const char* kept : {"file:a.md", "file:///a%2", "a%20b.md"})
        EXPECT_EQ(start_argument_path(kept), kept);
}

}  // namespace
}  // namespace quorvel::app
