#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/commands/command_dispatch.h"
#include "app/hypertext/split_links.h"
#include "app/shell/document_buffers.h"
#include "app/shell/tabs_and_titles.h"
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
        std::ofstream(parent_dir(buffer().path) + "/next.md") << "# Next\n\nFirst.\n";
        open_link_in_trail(app(), kMainView, "next.md");
        run_frames(2);
    }

    /// A link half followed, and a position waiting for each tile's page.
    void leave_history_in_flight()
    {
        ASSERT_FALSE(app().split_levels.empty());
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
            app().focus = kSplitView;
            pop_out_focused(app());
            pop_in_soft(app(), app().soft_windows.size() - 1);
        },
        // Carried out alone: the next frame seeds a new history from the swapped tiles.
        [&] { execute_command(app(), UiCommand::SwapPanes); },
    };
    for (std::size_t turn = 0; turn < std::size(turns); ++turn) {
        SCOPED_TRACE(turn);
        start_trail();
        leave_history_in_flight();
        turns[turn]();
        expect_forgotten();
    }
}

}  // namespace
}  // namespace quorvel::app
