/*
 * Checks how tool windows float, dock, resize and scale, and how presses, tabs, links and hover
 * help act on what is drawn. Two plain tests feed numbers straight to the dock arithmetic; the
 * others share a fixture that holds a whole app. There a test starts a document, changes windows
 * or sends pointer calls, and lets frames run so that rectangles and glyph positions are current
 * before it reads them. Pointer positions come from that drawn state, so they go stale if the
 * layout changes without a frame in between.
 */
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "app/app_fixture.h"
#include "app/input/context_click.h"
#include "app/input/link_click.h"
#include "app/input/pointer_drag.h"
#include "app/input/pointer_press.h"
#include "app/shell/document_buffers.h"
#include "app/views/view_slots.h"
#include "app/windows/dock_layout.h"
#include "app/windows/document_windows.h"
#include "app/windows/hover_help.h"
#include "app/windows/vertical_tabs.h"
#include "app/windows/window_hit_test.h"
#include "app/windows/window_stack.h"
#include "editing/selecting.h"
#include "ui/core/chrome_metrics.h"

namespace quorvel::app {
namespace {

TEST(DockGeometry, SlicesByShareAroundShadedWindows)
{
    // The shaded window takes its 224 first, and the remaining 776 are split 1 to 3 between the
    // other two, as 194 and 582. The result lists edges, not sizes: 0, 194, 194 + 224 = 418 and
    // 418 + 582 = 1000.
    const DockShare one_shaded[] = {{1, false}, {1, true}, {3, false}};
    EXPECT_EQ(dock_slices_shaded(one_shaded, 1000, 224), (std::vector{0, 194, 418, 1000}));

    // A share that is zero, negative or not a number weighs as much as the valid 1 here, so the
    // four windows get 400 / 4 = 100 apiece.
    const DockShare damaged[] = {{0}, {-2}, {std::numeric_limits<float>::quiet_NaN()}, {1}};
    EXPECT_EQ(dock_slices_shaded(damaged, 400, 0), (std::vector{0, 100, 200, 300, 400}));
}

TEST(DockGeometry, DocksShrinkInProportionButKeepTheirMinimum)
{
    // Two docks that want 600 apiece compete for 944, so this one gets 944 * 600 / 1200 = 472. The
    // minimum wins over a smaller wish and even over a smaller room: 160 comes back when just 20
    // are free.
    EXPECT_EQ(fitted_dock_size({.wanted = 600, .minimum = 160, .room = 944, .opposite = 600}), 472);
    EXPECT_EQ(fitted_dock_size({.wanted = 100, .minimum = 160, .room = 944}), 160);
    EXPECT_EQ(fitted_dock_size({.wanted = 300, .minimum = 160, .room = 20}), 160);
}

class Windows : public AppFixture {
protected:
    FloatWindow& open_floating(WindowKind kind)
    {
        FloatWindow& window = app().tool(kind);
        window.open = true;
        window.dock = Dock::Floating;
        // The window spans x 200 to 500 and y 200 to 400, and fixed points in the tests below are
        // chosen against these edges.
        window.geom = {200, 200, 300, 200};
        run_frames();
        return window;
    }

    void drag(SDL_Point from, SDL_Point to)
    {
        pointer_left_down(app(), from.x, from.y, false);
        // A single motion jumps straight to the target, so a drag has to give its result from the
        // end point without small steps on the way.
        pointer_motion(app(), to.x, to.y, false);
        pointer_left_up(app(), to.x, to.y);
        run_frames();
    }

    void tap(SDL_Point at) { drag(at, at); }

    /// A point on the first glyph that draws this character in the focused view.
    SDL_Point on_glyph(char32_t character)
    {
        run_frames();
        const Pane& pane = focused_pane(app());
        for (const PositionedGlyph& glyph : pane.layout.glyphs)
            if (glyph.code_point == character)
                return {pane.view_x + static_cast<int>(glyph.x) + 2,
                        pane.view_y + static_cast<int>(glyph.y) - 4};
        // The failure is recorded but does not stop the test, which goes on with the point (0, 0).
        ADD_FAILURE() << "no such glyph";
        return {};
    }

    std::string selected() { return selected_text(buffer().doc, focused_pane(app()).sel); }
};

TEST_F(Windows, FloatingFrameResizesButNotAtTheTitleButtons)
{
    start_with("text");
    FloatWindow& window = open_floating(WindowKind::Backlinks);
    // The frame can be gripped a little to either side of its edge: 196 lies 4 outside the left
    // edge and 394 lies 6 inside the bottom, but 507 is 7 past the right edge and too far. At y
    // 210 the title buttons win inside the window, so 499 gives no edge while 501, just outside,
    // does. A corner reports both of its edges together.
    const struct {
        int x, y;
        unsigned edges;
    } cases[] = {{196, 250, kEdgeLeft},   {499, 250, kEdgeRight}, {499, 210, 0},
                 {501, 210, kEdgeRight},  {507, 250, 0},          {200, 200, kEdgeLeft | kEdgeTop},
                 {300, 394, kEdgeBottom}, {300, 250, 0}};
    for (const auto& [x, y, edges] : cases)
        EXPECT_EQ(float_resize_at(app(), x, y), edges) << x << ", " << y;
    EXPECT_EQ(hover_help_key_at(app(), 196, 250), "@float-resize");
    EXPECT_EQ(hover_help_key_at(app(), 210, 210), "@float-close");

    // The left edge is pulled far beyond the right one. The width stops at 200 and the right edge
    // stays at 500, so x ends at 300 instead of following the pointer.
    drag({198, 250}, {900, 250});
    EXPECT_EQ(window.geom, (Rect{300, 200, 200, 200}));
}

TEST_F(Windows, DockingTakesRoomFromTheTilesAndRemembersTheFloatingRectangle)
{
    start_with("text");
    FloatWindow& window = open_floating(WindowKind::Backlinks);
    // The window is taken by its title, 12 below its top, and dropped 10 from the left side of the
    // app, which docks it. Its column is then 280 wide plus the gap, no longer the floating 300.
    drag({300, 212}, {10, 300});
    ASSERT_EQ(window.dock, Dock::Left);
    EXPECT_EQ(dock_column_w(app(), Dock::Left), 280 + dock_gap);
    EXPECT_GE(app().panes[kMainView].view_x, window.geom.right());

    toggle_maximize(app(), window);
    EXPECT_EQ(window.geom.w, app().window_w);
    toggle_maximize(app(), window);
    EXPECT_EQ(window.dock, Dock::Left);

    // Hiding the side also gives the keyboard back to the document, so that keys do not go to a
    // window that is out of sight.
    set_dock_hidden(app(), Dock::Left, true);
    EXPECT_EQ(dock_column_w(app(), Dock::Left), 0);
    EXPECT_EQ(app().key_focus, KeyFocus::Document);

    // The width is that from before the drag, 300 and not the docked 280, although the window was
    // docked, maximized and hidden in between.
    undock_window(app(), window);
    EXPECT_EQ(window.geom.w, 300);
}

TEST_F(Windows, AtALargerScaleDocksKeepRoomForTheirWordsAndFloatingWindowsStayInside)
{
    ui_scale = 2;
    start_with("text");
    FloatWindow& outline = app().tool(WindowKind::Outline);
    outline.open = true;
    run_frames();
    ASSERT_EQ(outline.dock, Dock::Left);
    // A width of 10 is far too small, so the column stops at its minimum, which grows with the
    // scale and is doubled here.
    dock_resize_side(app(), Dock::Left, 10);
    run_frames();
    EXPECT_EQ(outline.geom.w, 2 * kMinColumnWidth);

    // Left and right are held against the app window, but top and bottom against this work area,
    // which may be smaller than the window.
    const WorkArea area = soft_client_bounds(app());
    for (const WindowKind kind : {WindowKind::Subscriptions, WindowKind::StyleManager, WindowKind::Help}) {
        FloatWindow& window = app().tool(kind);
        ASSERT_EQ(window.dock, Dock::Floating);
        window.open = true;
        run_frames();
        EXPECT_GE(window.geom.x, 0) << window_traits(kind).name;
        EXPECT_LE(window.geom.right(), app().window_w) << window_traits(kind).name;
        EXPECT_GE(window.geom.y, area.top) << window_traits(kind).name;
        EXPECT_LE(window.geom.bottom(), area.bottom) << window_traits(kind).name;
    }
}

TEST_F(Windows, AtALargerScaleTwoDockedColumnsLeaveTheDocumentRoom)
{
    ui_scale = 2;
    start_with("text");
    for (const WindowKind kind : {WindowKind::Outline, WindowKind::Sitemap}) {
        // The windows open one after the other with frames in between, so the second column is
        // laid out with the first already in place.
        app().tool(kind).open = true;
        run_frames();
    }
    ASSERT_EQ(app().tool(WindowKind::Outline).dock, Dock::Left);
    ASSERT_EQ(app().tool(WindowKind::Sitemap).dock, Dock::Right);
    const int left = app().tool(WindowKind::Outline).geom.right();
    const int right = app().tool(WindowKind::Sitemap).geom.x;
    EXPECT_GE(right - left, app().window_w / 4);
    const Pane& pane = app().panes[kMainView];
    EXPECT_GE(pane.view_x, left);
    EXPECT_LE(pane.view_x + pane.view_w, right);
}

TEST_F(Windows, ClosingTheOnlyWindowOfUnsavedEditsGivesThemATab)
{
    start_with("text");
    const BufferId id = add_untitled_buffer(app());
    ASSERT_TRUE(new_doc_window(app(), id));
    // Without unsaved edits there would be nothing to rescue. Closing the window must leave the
    // buffer reachable as the last tab.
    buf(app(), id).dirty = true;
    close_doc_window(app(), 0);
    EXPECT_EQ(app().tabs.back(), id);
}

TEST_F(Windows, VerticalTabsNestUnderTheirOpenerAndAreHitWhereTheyAreDrawn)
{
    start_with("text");
    const BufferId first = buffer().id;
    const BufferId child = add_untitled_buffer(app());
    const BufferId grandchild = add_untitled_buffer(app());
    buf(app(), child).parent = first;
    buf(app(), grandchild).parent = child;
    // The grandchild stands before its parent in the tab order on purpose. Rows hold a tab index
    // and a depth, and follow the tree: tab 0 at depth 0, then the child, tab 2, at depth 1, then
    // the grandchild, tab 1, at depth 2.
    app().tabs = {first, grandchild, child};
    EXPECT_EQ(vertical_tab_rows(app()), (std::vector<TabRow>{{0, 0}, {2, 1}, {1, 2}}));

    const Rect client = float_client_rect(app(), open_floating(WindowKind::VerticalTabs));
    // This is the last pixel of the second row. Counting in tab order instead of row order would
    // pick the grandchild, and a row one pixel too short would do the same.
    tap({client.x + 20, client.y + 2 * vertical_tab_height(app()) - 1});
    EXPECT_EQ(buffer().id, child);
}

TEST_F(Windows, PressesSelectAWordThenTheBlockAndARightPressKeepsThat)
{
    start_with("one quiz two");
    const SDL_Point at = on_glyph('u');
    // Repeated presses on one spot widen the selection: the first leaves it empty, the second
    // takes the word, the third the whole block.
    for (const char* expected : {"", "quiz", "one quiz two"}) {
        pointer_left_down(app(), at.x, at.y, false);
        pointer_left_up(app(), at.x, at.y);
        EXPECT_EQ(selected(), expected);
    }
    pointer_right_down(app(), at.x, at.y, false);
    EXPECT_EQ(selected(), "one quiz two");
}

TEST_F(Windows, HoverHelpExplainsWhatIsUnderThePointerAnywhereOnThePage)
{
    // Both words lie where ImGui keeps the window that it begins on its own in every frame.
    start_with("[jump](#end) and plain words\n\n# End\n");
    toggle_hover_help(app());
    // The link comes up twice, so the key has to change back after plain text and cannot stick to
    // its first or last value.
    const std::pair<char32_t, const char*> cases[] = {
        {'u', "@link"}, {'w', "@document-edit"}, {'u', "@link"}};
    for (const auto& [glyph, key] : cases) {
        const SDL_Point at = on_glyph(glyph);
        move_mouse(static_cast<float>(at.x), static_cast<float>(at.y));
        EXPECT_EQ(app().hover_help.key, key) << at.x << ", " << at.y;
    }
}

TEST_F(Windows, ClickFollowsAnAnchorAndReportsALinkThatTheSystemRefuses)
{
    start_with("[jump](#end)\n\n# End\n");
    tap(on_glyph('u'));
    EXPECT_EQ(app().status_text, "Followed #end");

    // A missing anchor gives false, while the script address gives true although nothing is
    // opened. The refusal therefore shows in the status text, which must not claim an opening.
    EXPECT_FALSE(follow_link(app(), {.href = "#nowhere", .rel = {}}));
    EXPECT_TRUE(follow_link(app(), {.href = "javascript:alert(1)", .rel = {}}));
    EXPECT_FALSE(app().status_text.starts_with("Opening"));
}

}  // namespace
}  // namespace quorvel::app
