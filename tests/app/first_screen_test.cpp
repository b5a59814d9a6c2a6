#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <malloc.h>

#include "app/app_fixture.h"
#include "app/commands/command_steps.h"
#include "app/input/navigation_keys.h"
#include "app/library/bookmark_commands.h"
#include "app/shell/frame_loop.h"
#include "app/views/scrolling.h"
#include "app/views/view_layout.h"
#include "app/views/view_slots.h"
#include "document/text_queries.h"
#include "foundation/atomic_file.h"
#include "foundation/files.h"
#include "foundation/threads.h"
#include "layout/engine/stop_check.h"
#include "store/bookmarks_file.h"
#include "store/store_keys.h"
#include "support/hanging_files.h"
#include "support/time_budget.h"

namespace quorvel::app {
namespace {

/// Short paragraphs, far more than a screen holds, the last of them told apart.
std::string many_paragraphs(int count = 20'000)
{
    std::string text;
    for (int paragraph = 0; paragraph < count; ++paragraph)
        text += "Paragraph " + std::to_string(paragraph) + ".\n\n";
    return text + "The last words.\n";
}

class FirstScreen : public AppFixture {
protected:
    Pane& pane() { return focused_pane(app()); }

    bool boxes_hold(NodeId node)
    {
        for (const LayoutBox& box : pane().layout.boxes)
            if (box.node == node)
                return true;
        return false;
    }

    bool glyphs_show(NodeId node)
    {
        return std::ranges::any_of(pane().layout.glyphs,
                                   [&](const PositionedGlyph& glyph) { return glyph.node == node; });
    }
};

// The first frame of a long document sets what is in sight and guesses at the rest, which the next frame
// steps over block by block before any key of it is taken.
TEST_F(FirstScreen, OfALongDocumentIsShownBeforeTheRestIsSteppedOver)
{
    start_first_frame(dirs.write("long.md", many_paragraphs()));
    const NodeId last = buffer().doc.get(buffer().doc.root).children.back();
    ASSERT_FALSE(pane().layout.glyphs.empty());
    EXPECT_TRUE(pane().layout.rough);
    EXPECT_FALSE(boxes_hold(last));
    const double guessed = pane().layout.height;

    press(SDLK_END, SDL_KMOD_CTRL);
    run_frames(2);
    EXPECT_FALSE(pane().layout.rough);
    EXPECT_TRUE(boxes_hold(last));
    EXPECT_NEAR(pane().layout.height, guessed, 0.1 * guessed);
    EXPECT_EQ(pane().scroll_y, pane_max_scroll(app(), pane()));
    EXPECT_TRUE(glyphs_show(last));
}

// Files on a stalled mount may never answer. A page that names them shows its first screen without them,
// and the program ends at once when asked, although their threads still wait.
TEST_F(FirstScreen, OfAPageThatNamesFilesThatDoNotAnswerIsShownAndTheProgramEndsWhenAsked)
{
    const test::HangingFiles hanging(
        {dirs.write("stalled.bmp", "BM"), dirs.write("stalled.md", "# Elsewhere\n"), dirs.write("kmsg", "")});
    const std::string page = "# Page\n\n![a](stalled.bmp)\n\n:::include stalled.md\n\nThe last words.\n";
    for (const std::string& path : {dirs.write("page.md", page), dirs.path("kmsg")}) {
        start_first_frame(path);
        NodeId last = buffer().doc.root;
        while (!buffer().doc.get(last).children.empty())
            last = buffer().doc.get(last).children.back();
        EXPECT_TRUE(glyphs_show(last)) << path;

        const test::Stopwatch asked;
        ASSERT_EQ(std::raise(SIGTERM), 0);
        EXPECT_TRUE(run_frames_until([&] { return !app().running; })) << path;
        stop();
        EXPECT_TRUE(test::ended_within(asked, test::time_budget(std::chrono::milliseconds(300)))) << path;
    }
    EXPECT_GE(hanging.waits_begun(), 3);
}

// Releases hanging files once the test is done with them, or after a fallback where the program under test
// itself waited for them, so that such a program fails rather than hangs.
class ReleaseOnceDone {
public:
    explicit ReleaseOnceDone(test::HangingFiles& hanging)
        : thread_([this, &hanging] {
              const auto fallback = std::chrono::steady_clock::now() + std::chrono::seconds(20);
              while (!done_ && std::chrono::steady_clock::now() < fallback)
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              hanging.release();
          })
    {
    }
    ReleaseOnceDone(const ReleaseOnceDone&) = delete;
    ReleaseOnceDone& operator=(const ReleaseOnceDone&) = delete;
    ~ReleaseOnceDone() { done(); }

    void done()
    {
        done_ = true;
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::atomic<bool> done_ = false;
    std::thread thread_;
};

// The bookmarks file is read beside the first screen, however long it takes. Until its lists are in, the
// first screen stands without them, and whatever changes or shows the whole list waits for them, so that
// nothing of the file is lost: a change made then is written over all of them, and an end asked for then
// leaves the file as it was.
TEST_F(FirstScreen, ComesBeforeTheBookmarksAreReadAndWhatChangesThemWaitsForThem)
{
    constexpr int kStored = 2'000;
    std::string stored = "# bookmarks\n";
    for (int at = 0; at < kStored; ++at)
        stored += "https://example.org/" + std::to_string(at) + "\ttitle=Page " + std::to_string(at) +
                  "\tfolder=Shelf " + std::to_string(at % 7) + "/Row " + std::to_string(at % 3) + "\n";
    const std::string file = text_file_path("bookmarks");
    const std::string page = dirs.write("page.md", "# Page\n\nThe last words.\n");
    bookmarks_read_beside = true;

    const auto first_screen_while_reading = [&](test::HangingFiles& hanging) {
        write_file_atomic(file, stored);
        ReleaseOnceDone releaser(hanging);
        start_first_frame(page);
        const bool shown_without = app().bookmarks.empty() && app().bookmarks_reading.pending();
        NodeId last = buffer().doc.root;
        while (!buffer().doc.get(last).children.empty())
            last = buffer().doc.get(last).children.back();
        EXPECT_TRUE(glyphs_show(last));
        releaser.done();
        return shown_without;
    };

    {
        test::HangingFiles hanging({file});
        EXPECT_TRUE(first_screen_while_reading(hanging));
        // A bookmark added meanwhile waits for the list and joins it.
        add_bookmark(app(), Bookmark{.address = "https://example.org/new", .folder = "Shelf 3/New"});
        ASSERT_EQ(app().bookmarks.size(), std::size_t{kStored + 1});
        EXPECT_TRUE(is_bookmarked(app(), "https://example.org/0"));
        EXPECT_EQ(stored_bookmarks().size(), std::size_t{kStored + 1});
    }
    {
        test::HangingFiles hanging({file});
        EXPECT_TRUE(first_screen_while_reading(hanging));
        // The panel shows the whole list from its first frame.
        toggle_tool_window(app(), WindowKind::Bookmarks);
        run_frames();
        EXPECT_EQ(app().bookmarks.size(), std::size_t{kStored});
        EXPECT_EQ(app().bookmark_folders.size(), std::size_t{7 + 7 * 3});
    }
    {
        // Nothing waited for, the frames take the lists in by themselves.
        test::HangingFiles hanging({file});
        EXPECT_TRUE(first_screen_while_reading(hanging));
        EXPECT_TRUE(run_frames_until([&] { return !app().bookmarks_reading.pending(); }));
        EXPECT_EQ(app().bookmarks.size(), std::size_t{kStored});
    }
    {
        // Asked to end while the file does not answer, the program ends at once and the file stays whole.
        test::HangingFiles hanging({file});
        write_file_atomic(file, stored);
        ReleaseOnceDone releaser(hanging);
        start_first_frame(page);
        EXPECT_TRUE(app().bookmarks_reading.pending());
        const test::Stopwatch asked;
        ASSERT_EQ(std::raise(SIGTERM), 0);
        command(UiCommand::CreateBookmarkFolder, "Made meanwhile");
        EXPECT_TRUE(run_frames_until([&] { return !app().running; }));
        stop();
        EXPECT_TRUE(test::ended_within(asked, test::time_budget(std::chrono::milliseconds(300))));
        releaser.done();
        EXPECT_EQ(read_file(file).bytes, stored);
    }
}

// What a text takes to be read as a document depends on what it holds: a megabyte of inline formulas,
// links or headings is read many times more slowly than one of prose. A request to end that comes while such
// a text is read is answered at once, with a blank page, and the same text read in peace is all there.
TEST_F(FirstScreen, OfADenseTextEndsWhenAskedWhileItIsRead)
{
    const std::pair<const char*, std::string (*)(int)> kinds[] = {
        {"formulas", [](int at) { return "$x_{" + std::to_string(at) + "}$ "; }},
        {"links", [](int at) { return "[link](#to" + std::to_string(at) + ") "; }},
        {"headings", [](int at) { return "# Heading " + std::to_string(at) + "\n\n"; }},
    };
    for (const auto& [name, piece] : kinds) {
        std::string text;
        for (int at = 0; text.size() < 4'500'000; ++at)
            text += piece(at);
        const std::string path = dirs.write(std::string(name) + ".md", text + "\n\nThe last words.\n");
        const auto last_words = [&] {
            const Document& doc = buffer().doc;
            NodeId last = doc.root;
            while (!doc.get(last).children.empty())
                last = doc.get(last).children.back();
            return plain_text(doc, last);
        };
        for (const bool asked : {false, true}) {
            if (asked) {
                ASSERT_EQ(std::raise(SIGTERM), 0);
            }
            const test::Stopwatch started;
            start_before_first_frame(path);
            EXPECT_EQ(last_words() == "The last words.", !asked) << name;
            if (!asked)
                continue;
            EXPECT_TRUE(run_frames_until([&] { return !app().running; })) << name;
            stop();
            EXPECT_TRUE(test::ended_within(started, test::time_budget(std::chrono::milliseconds(300))))
                << name;
            SDL_FlushEvent(SDL_EVENT_QUIT);
        }
    }
}

// A long table's first layout reads every cell of it, most of them found alike with one measured before and
// so not laid out. It asks whether to end as often while it reads those as while it lays blocks out: a
// request to end that comes at any moment of it waits for no more than a request that comes while the text is
// read. The asks are counted, not timed, so that a busy machine does not move the figure.
TEST_F(FirstScreen, OfALongTableAsksWhetherToEndAsOftenWhileItsFirstLayoutReadsTheCells)
{
    constexpr int kRows = 600'000;
    constexpr int kColumns = 5;
    std::string text = "|n|a|b|c|d|\n|-|-|-|-|-|\n";
    for (int row = 0; row < kRows; ++row)
        text += "|" + std::to_string(row % 10) + "|ab|cd|" + std::to_string(row % 7) + "|x|\n";
    start_before_first_frame(dirs.write("table.md", text));
    int asks = 0;
    app().layout.set_stop_asked([&] {
        ++asks;
        return ending_asked();
    });
    layout_panes(app());
    ASSERT_FALSE(pane().layout.glyphs.empty());
    EXPECT_GE(asks, kRows * kColumns / static_cast<int>(flow::StopCheck::kBlocksBetweenAsks));
    // Asked to end now, the next layout gives up at its first ask.
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_TRUE(run_frames_until([&] { return !app().running; }));
    stop();
    SDL_FlushEvent(SDL_EVENT_QUIT);
}

// The layout after the first screen of many short paragraphs steps over nearly all of them on their
// estimates, a run of them at a time, and lays out few: it asks whether to end as it steps, so that a request
// to end that comes meanwhile waits for no more than a few thousand runs. The asks are counted, not timed.
TEST_F(FirstScreen, OfManyParagraphsAsksWhetherToEndWhileTheRestIsSteppedOver)
{
    constexpr int kParagraphs = 400'000;
    // Stepped over in runs of no more than 128 blocks, each counted as a block laid out.
    constexpr int kLongestRun = 128;
    start_first_frame(dirs.write("long.md", many_paragraphs(kParagraphs)));
    ASSERT_TRUE(pane().layout.rough);
    int asks = 0;
    app().layout.set_stop_asked([&] {
        ++asks;
        return ending_asked();
    });
    ASSERT_TRUE(run_frames_until([&] { return !pane().layout.rough; }));
    EXPECT_GE(asks, kParagraphs / kLongestRun / static_cast<int>(flow::StopCheck::kBlocksBetweenAsks))
        << asks;
}

/// The bytes the allocator has handed out and not had back.
std::size_t room_in_use()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The end leaves the documents and the views' layouts of them to the system, which takes their room back at
// once: freed node by node, a long document held the end up for a third of a second. The room the end gives
// back is counted, not timed; under an allocator that keeps no such count, as a sanitizer's, there is
// nothing to count.
TEST_F(FirstScreen, EndGivesBackNoneOfTheRoomOfTheDocument)
{
    constexpr std::size_t kMuchRoom = std::size_t{16} << 20;
    // An end gives back what the one before left, so that one held a short document only.
    start_with("A line.\n");
    stop();
    const std::size_t before = room_in_use();
    start_first_frame(dirs.write("long.md", many_paragraphs(300'000)));
    ASSERT_TRUE(run_frames_until([&] { return !pane().layout.rough && buffer().first_counts == nullptr; }));
    const std::size_t open = room_in_use();
    if (open < before + kMuchRoom)
        GTEST_SKIP() << "the allocator does not count the room it hands out";
    stop();
    // What else the program held, its fonts and their glyphs and the chrome, is given back as before: about a
    // quarter of the whole here, against nearly all of it where the end frees the document.
    const std::size_t after = room_in_use();
    EXPECT_LT(open - std::min(open, after), (open - before) / 2) << before << " " << open << " " << after;
}

// A long document's first counts, of its text, its kinds of page and its outline, are made apart once it is
// read, and take longer than a person waits for the program to end: a request to end that comes while they
// are made ends them with the rest.
TEST_F(FirstScreen, OfALongTableEndsWhenAskedWhileItsFirstCountsAreMade)
{
    std::string text = "|n|a|b|c|d|\n|-|-|-|-|-|\n";
    for (int row = 0; row < 600'000; ++row)
        text += "|" + std::to_string(row % 10) + "|ab|cd|" + std::to_string(row % 7) + "|x|\n";
    start_before_first_frame(dirs.write("table.md", text));
    ASSERT_TRUE(run_frames_until([&] { return buffer().first_counts != nullptr; }));
    const test::Stopwatch asked;
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_TRUE(run_frames_until([&] { return !app().running; }));
    // What the end waits for once the program is done with its frames, before it lets the document go.
    end_started_threads();
    EXPECT_TRUE(test::ended_within(asked, test::time_budget(std::chrono::milliseconds(300))));
    stop();
    SDL_FlushEvent(SDL_EVENT_QUIT);
}

// A request to end that comes while a frame lays its views out makes the layouts give up, and the frame then
// draws nothing: nobody sees it, and the marks of a long outline on each scrollbar's track, counted afresh
// for it, would hold the end up. The request comes after the frame has taken its events, as a signal may: a
// marker queued before the frame tells when they are taken. No clock is read.
TEST_F(FirstScreen, DrawsNothingOnceAskedToEndDuringItsLayouts)
{
    std::string long_table = "|n|a|b|\n|-|-|-|\n";
    for (int row = 0; row < 20'000; ++row)
        long_table += "|" + std::to_string(row % 10) + "|ab|" + std::to_string(row % 7) + "|\n";
    std::string wide_table;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 5'000; ++column)
            wide_table += "|" + (row == 1 ? std::string("-") : std::to_string((row + column) % 10));
        wide_table += "|\n";
    }
    for (const auto& [name, text] : {std::pair{"long.md", long_table}, std::pair{"wide.md", wide_table}}) {
        start_before_first_frame(dirs.write(name, text));
        bool asked = false;
        app().layout.set_stop_asked([&] {
            if (!asked && !SDL_HasEvent(SDL_EVENT_USER))
                asked = std::raise(SIGTERM) == 0;
            return ending_asked();
        });
        // The window is shown as the first frame begins, which then lays the first screen out after it has
        // taken its events.
        SDL_Event shown{};
        shown.type = SDL_EVENT_WINDOW_SHOWN;
        shown.window.windowID = SDL_GetWindowID(app().window);
        SDL_Event marker{};
        marker.type = SDL_EVENT_USER;
        ASSERT_TRUE(SDL_PushEvent(&shown) && SDL_PushEvent(&marker));
        const std::uint64_t frames = app().window_copies.frame;
        run_frame(app());
        ASSERT_TRUE(asked) << name;
        EXPECT_TRUE(app().running) << name;
        EXPECT_EQ(app().window_copies.frame, frames) << name;
        EXPECT_TRUE(run_frames_until([&] { return !app().running; })) << name;
        EXPECT_EQ(app().window_copies.frame, frames) << name;
        stop();
        SDL_FlushEvent(SDL_EVENT_QUIT);
    }
}

// A key that comes before the first frame, as when a person presses it while the document is read, finds
// a layout of the first screen alone, which places nothing below it. The caret's place is found as after
// that frame, in a band around it, and the whole is never laid out.
TEST_F(FirstScreen, FindsACaretFarDownBeforeTheFirstFrameWithoutALayoutOfTheWhole)
{
    for (const int paragraphs : {2'000, 20'000}) {
        const std::string path = dirs.write("long.md", many_paragraphs(paragraphs));
        for (const double share : {1.0, 0.5, 0.9}) {
            start_before_first_frame(path);
            layout_panes(app());
            ASSERT_TRUE(pane().layout.rough);
            const auto& blocks = buffer().doc.get(buffer().doc.root).children;
            const NodeId goal =
                blocks[static_cast<std::size_t>(share * static_cast<double>(blocks.size() - 1))];
            pane().sel = {Caret{goal, 0, 0}, Caret{goal, 0, 0}};

            scroll_caret_into_view(app(), pane());
            EXPECT_TRUE(pane().layout.partial) << paragraphs << " at " << share;
            EXPECT_TRUE(boxes_hold(goal)) << paragraphs << " at " << share;
            run_frames(2);
            EXPECT_TRUE(glyphs_show(goal)) << paragraphs << " at " << share;
        }
    }
}

// A source file, a text file or a paragraph that is one long block shows its first screen before its lines
// are all broken, and the next frame breaks them all. Ctrl+End, pressed after that frame or before it, and a
// letter typed there land at the block's end.
TEST_F(FirstScreen, OfOneLongBlockIsShownBeforeItsLinesAreAllBroken)
{
    for (const std::string name : {"long.c", "long.txt", "long.md"}) {
        std::string text;
        for (int line = 0; text.size() < 1'500'000; ++line)
            text += name == "long.md" ? "word" + std::to_string(line) + " "
                                      : "char *s" + std::to_string(line) + " = \"open;\n";
        const std::string path = dirs.write(name, text + "the end");
        for (const bool before_first_frame : {false, true}) {
            if (before_first_frame) {
                start_before_first_frame(path);
            } else {
                start_first_frame(path);
                ASSERT_FALSE(pane().layout.glyphs.empty()) << name;
                EXPECT_TRUE(pane().layout.rough) << name;
            }
            press(SDLK_END, SDL_KMOD_CTRL);
            run_frames(2);
            EXPECT_FALSE(pane().layout.rough) << name;
            if (!before_first_frame) {
                EXPECT_EQ(pane().scroll_y, pane_max_scroll(app(), pane())) << name;
            }
            type("x");
            run_frames(2);
            const NodeId last = buffer().doc.get(buffer().doc.root).children.back();
            const auto& spans = buffer().doc.get(last).spans;
            ASSERT_FALSE(spans.empty()) << name;
            EXPECT_TRUE(spans.back().text.str().ends_with("the endx")) << name << " " << before_first_frame;
            // The letter is in sight.
            const double top = pane().scroll_y;
            EXPECT_TRUE(std::ranges::any_of(pane().layout.glyphs,
                                            [&](const PositionedGlyph& glyph) {
                                                return glyph.node == last && glyph.code_point == 'x' &&
                                                       glyph.y > top && glyph.y < top + pane().view_h;
                                            }))
                << name << " " << before_first_frame;
        }
    }
}

// A first screen drawn before the window system showed the window was never seen, and the window comes up
// empty: it is drawn once more, before the frame that lays out the rest.
TEST_F(FirstScreen, IsDrawnAgainWhereTheWindowIsShownAfterIt)
{
    for (const SDL_EventType shown : {SDL_EVENT_WINDOW_SHOWN, SDL_EVENT_WINDOW_EXPOSED}) {
        start_first_frame(dirs.write("long.md", many_paragraphs()));
        ASSERT_TRUE(pane().layout.rough);
        SDL_Event event{};
        event.type = shown;
        event.window.windowID = SDL_GetWindowID(app().window);
        send(event);
        EXPECT_TRUE(pane().layout.rough) << shown;
        EXPECT_FALSE(pane().layout.glyphs.empty()) << shown;
        run_frames();
        EXPECT_FALSE(pane().layout.rough) << shown;
    }
}

// A view of a document scrolled down, or one that the view has measured before, is not guessed at.
TEST_F(FirstScreen, IsGuessedOnlyAtTheTopOfADocumentNotMeasuredYet)
{
    start_with(many_paragraphs());
    EXPECT_FALSE(pane().layout.rough);
    scroll_view_to(app(), pane(), pane_max_scroll(app(), pane()) / 2);
    app().relayout = true;
    run_frames();
    EXPECT_FALSE(pane().layout.rough);
}

}  // namespace
}  // namespace quorvel::app
