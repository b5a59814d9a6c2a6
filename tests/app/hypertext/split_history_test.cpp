/*
 * Checks the back and forward history of two tiles shown side by side, where a link followed in
 * one tile opens its page in the other. One test fills the history by hand and expects every part
 * of it to be cleared when a tile turns to another document. The other steps back and forth while
 * the tile widths change and expects each page to return to the text that was at its top.
 */
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/commands/command_dispatch.h"
#include "app/history/back_forward.h"
#include "app/hypertext/split_links.h"
#include "app/shell/command_line.h"
#include "app/shell/document_buffers.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/placement.h"
#include "app/views/view_layout.h"
#include "app/views/view_places.h"
#include "app/views/view_slots.h"
#include "app/windows/document_windows.h"
#include "markup/markup.h"

namespace quorvel::app {
namespace {

class SplitHistory : public AppFixture {
protected:
    /// Starts afresh with the right tile showing a page opened from the left one.
    void start_trail()
    {
        start_with("# Start\n\n[onward](next.md)\n");
        // The page goes beside the start document, where the relative link looks for it. The
        // temporary stream closes the file at the end of the statement, before the link is opened.
        std::ofstream(parent_dir(buffer().path) + "/next.md") << "# Next\n\nFirst.\n";
        open_link_in_trail(app(), kMainView, "next.md");
        run_frames(2);
    }

    /// A link half followed, and a position waiting for each tile's page.
    void leave_history_in_flight()
    {
        ASSERT_FALSE(app().split_levels.empty());
        // Set by hand so that expect_forgotten() can tell a field that was cleared from one that
        // never held anything.
        app().split_pending_href = "next.md";
        app().split_restore = {true, true};
    }

    void expect_forgotten()
    {
        const App& state = app();
        EXPECT_TRUE(state.split_levels.empty());
        EXPECT_EQ(state.split_level, -1);
        EXPECT_EQ(state.split_serial, 0u);
        EXPECT_TRUE(state.split_pending_href.empty());
        EXPECT_FALSE(state.split_restore[kMainView] || state.split_restore[kSplitView]);
        EXPECT_TRUE(state.split_trail.href.empty());
    }
};

TEST_F(SplitHistory, IsForgottenWholeWhenTheTilesTurnToOtherDocuments)
{
    const std::function<void()> turns[] = {
        [&] { select_view_tab(app(), kMainView, add_buffer(app(), parse_markup("# Other\n"), "")); },
        [&] {
            // Takes the right tile out into a window of its own and brings back the last window in
            // the list, which is the one just made.
            app().focus = kSplitView;
            pop_out_focused(app());
            pop_in_soft(app(), app().soft_windows.size() - 1);
        },
        // Carried out alone: the next frame seeds a new history from the swapped tiles.
        [&] { execute_command(app(), UiCommand::SwapPanes); },
    };
    // Each way of turning starts from a new trail, since the one before has wiped the history. The
    // trace names the failing way by its index.
    for (std::size_t turn = 0; turn < std::size(turns); ++turn) {
        SCOPED_TRACE(turn);
        start_trail();
        leave_history_in_flight();
        turns[turn]();
        expect_forgotten();
    }
}

TEST_F(SplitHistory, BringsEachTileBackToTheTextAtItsTopWhateverTheWidthsSince)
{
    const CliOptions window;
    const auto page = [](std::string_view name) {
        std::string text;
        for (int i = 0; i < 300; ++i)
            text += std::string(name) + " paragraph " + std::to_string(i) +
                    " has enough words in it to be broken anew whenever the tile narrows.\n\n";
        return text;
    };
    const auto split_at = [&](float ratio) {
        app().split_ratio = ratio;
        app().relayout = true;
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"the split moved", [&] { split_at(0.35f); }, [&] { split_at(0.6f); }},
        {"the outline docked", [&] { command(UiCommand::ToggleOutline); },
         [&] { command(UiCommand::ToggleOutline); }},
        {"the window narrowed", [&] { SDL_SetWindowSize(app().window, window.width * 3 / 4, window.height); },
         [&] { SDL_SetWindowSize(app().window, window.width, window.height); }},
    };
    // The anchor is read after the frames, so it describes the text as it settled at the top, not
    // the scroll position asked for.
    const auto scroll_tile = [&](int view, float y) {
        Pane& tile = view_pane(app(), view);
        tile.scroll_y = y;
        ensure_virtual_layout(app(), tile);
        run_frames(2);
        return view_anchor_at(app(), tile, 0, 0);
    };
    const auto expect_at = [&](int view, std::string_view name, const ViewAnchor& top,
                               std::string_view what) {
        run_frames(2);
        Pane& tile = view_pane(app(), view);
        ASSERT_EQ(path_title(path_of(app(), tile)), name) << what;
        const std::optional<float> y = caret_doc_y(app(), tile, top.caret);
        ASSERT_TRUE(y) << what << ", " << name;
        // Compares where the caret stands in the view, not scroll_y, which changes when lines
        // break anew. If the caret now lies at 8000 and its offset was -5, the tile must be
        // scrolled to 8005, give or take one.
        EXPECT_NEAR(*y - tile.scroll_y, top.offset, 1) << what << ", " << name;
    };
    for (const Case& each : cases) {
        start_with(page("Start"));
        std::ofstream(parent_dir(buffer().path) + "/next.md") << page("Next");
        std::ofstream(parent_dir(buffer().path) + "/last.md") << page("Last");
        open_link_in_trail(app(), kMainView, "next.md");
        run_frames(2);
        const ViewAnchor start = scroll_tile(kMainView, 6000);
        const ViewAnchor next = scroll_tile(kSplitView, 4000);

        // The page that a link in the right tile carries over to the left keeps its text at the top there.
        each.change();
        run_frames(2);
        // A link followed in the right tile moves that tile's page, next.md, to the left and opens
        // last.md on the right. The anchor taken on the right must therefore hold on the left.
        ASSERT_TRUE(follow_link_split(app(), kSplitView, "last.md")) << each.what;
        expect_at(kMainView, "next.md", next, each.what);
        const ViewAnchor last = scroll_tile(kSplitView, 3000);

        each.undo();
        run_frames(2);
        ASSERT_TRUE(nav_step(app(), -1)) << each.what;
        expect_at(kMainView, "notes.md", start, each.what);
        expect_at(kSplitView, "next.md", next, each.what);

        each.change();
        run_frames(2);
        ASSERT_TRUE(nav_step(app(), 1)) << each.what;
        expect_at(kMainView, "next.md", next, each.what);
        expect_at(kSplitView, "last.md", last, each.what);
        // The case ends with its change in force, so the window gets its full size back before
        // another case can start.
        SDL_SetWindowSize(app().window, window.width, window.height);
    }
}

}  // namespace
}  // namespace quorvel::app
