/*
 * Finishes a frame: chooses the mouse cursor, lets the chrome draw, adds the touch and stick marks
 * on top and presents the result. The cursor comes from the first that has a claim: a drag under
 * way, the chrome, the windows and gutters, the sheet, and last the page content under the
 * pointer. An empty optional means that the next is to be asked. Marks drawn after the chrome are
 * noted in `window_copies` before presenting, because that is where the parts to send are taken
 * from.
 */
#include <algorithm>
#include <optional>

#include "app/drawing/pane_drawing.h"
#include "app/drawing/pane_picture.h"
#include "app/drawing/ui_scale.h"
#include "app/input/cursor_and_blink.h"
#include "app/input/gamepad.h"
#include "app/input/touch.h"
#include "app/reading/sheet_input.h"
#include "app/shell/app.h"
#include "app/views/central_area.h"
#include "app/windows/dock_geometry.h"
#include "app/windows/dock_layout.h"
#include "app/windows/window_hit_test.h"
#include "app/windows/window_pointer.h"
#include "app/windows/window_stack.h"
#include "layout/drawing/window_copies.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

using enum SystemCursor;

// The edges are bits that may be combined: top with left gives `ResizeNorthWest`, top alone
// `ResizeNorthSouth`. Without top or bottom the answer is sideways, even for no edge at all, so
// callers test for zero first.
SystemCursor edge_cursor(unsigned edges)
{
    const bool left = edges & kEdgeLeft;
    const bool sideways = left || (edges & kEdgeRight);
    if (edges & kEdgeTop)
        return !sideways ? ResizeNorthSouth : left ? ResizeNorthWest : ResizeNorthEast;
    if (edges & kEdgeBottom)
        return !sideways ? ResizeNorthSouth : left ? ResizeSouthWest : ResizeSouthEast;
    return ResizeEastWest;
}

SystemCursor divider_cursor(const App& app)
{
    return app.tile_axis == TileAxis::Rows ? ResizeNorthSouth : ResizeEastWest;
}

// Asked before anything under the pointer, so that a drag keeps its shape wherever the pointer
// strays.
std::optional<SystemCursor> drag_cursor(App& app)
{
    if (app.divider_drag)
        return divider_cursor(app);
    if (app.overview_drag)
        return Pointer;
    for (const FloatWindow* window : float_stack(app, false)) {
        if (window->moving)
            return Move;
        if (window->resize_edges != 0)
            return edge_cursor(window->resize_edges);
    }
    // Windows docked at the top or bottom stand side by side, so the split between them moves
    // sideways; at the left or right it moves up and down.
    if (const Dock dock = app.split_drag.dock; dock != Dock::Floating)
        return dock == Dock::Top || dock == Dock::Bottom ? ResizeEastWest : ResizeNorthSouth;
    return std::nullopt;
}

/// For the windows, and the gutters between them and between the tiles.
std::optional<SystemCursor> frame_cursor(App& app, int x, int y)
{
    if (const DockSplit split = dock_split_at(app, x, y); split != DockSplit::None)
        return split == DockSplit::SideBySide ? ResizeEastWest : ResizeNorthSouth;
    if (const unsigned edges = float_resize_at(app, x, y); edges != 0)
        return edge_cursor(edges);
    if (context_link_at(app, x, y))
        return Pointer;
    // Returns in either case, so that a gutter beneath a window is not noticed. Over the window's
    // content the answer is empty, which leaves the choice to the sheet or the page.
    if (float_at(app, x, y))
        return over_float_chrome(app, x, y) ? std::optional(Default) : std::nullopt;
    if (const GutterPart part = gutter_part_at(app, x, y); part != GutterPart::None)
        return part == GutterPart::Divider ? divider_cursor(app) : Pointer;
    return std::nullopt;
}

// Handles come before links, so that the resize handle of a linked image shows its own shape.
SystemCursor hover_cursor(const HoverState& hover)
{
    if (hover.column_border)
        return ResizeEastWest;
    if (hover.image_handle)
        return ResizeSouthEast;
    if (hover.handle_block != kNoNode)
        return Move;
    const NodeId blocks[] = {hover.stretch_node, hover.fold_node, hover.image, hover.task_node,
                             hover.include_node};
    const bool clickable = !hover.link_href.empty() || !hover.bookmark_key.empty() ||
                           !hover.annotation_key.empty() || hover.quote >= 0 || hover.reader_notice ||
                           std::ranges::any_of(blocks, [](NodeId node) { return node != kNoNode; });
    return clickable ? Pointer : Default;
}

void update_cursor(App& app)
{
    const auto x = static_cast<int>(app.pointer_x);
    const auto y = static_cast<int>(app.pointer_y);
    std::optional<SystemCursor> shape = drag_cursor(app);
    // Where the chrome has the pointer, the cursor is left as it is, unless a drag has already
    // settled the shape.
    if (!shape && app.ui->captures_point(app.pointer_x, app.pointer_y, float_layer_at(app, x, y)))
        return;
    if (!shape)
        shape = frame_cursor(app, x, y);
    SDL_Cursor* sheet_cursor = shape ? nullptr : sheet_cursor_at(app, x, y);
    set_cursor(app,
               sheet_cursor ? sheet_cursor : system_cursor(app, shape.value_or(hover_cursor(app.hover))));
}

}  // namespace

void present_frame(App& app)
{
    update_cursor(app);
    app.ui->end_frame(app.sdl_renderer, &app.window_copies);
    if (draw_touch_hold(app))
        note_drawn_anywhere(app.window_copies);
    if (stick_cursor_visible(app)) {
        draw_stick_cursor(app.sdl_renderer, static_cast<int>(app.stick_x), static_cast<int>(app.stick_y),
                          app.pad_left_held || app.pad_right_held);
        note_drawn_anywhere(app.window_copies);
    }
    app.renderer.present(parts_unsent(app.window_copies));
    // From here on the frame has been handed over, so this work does not hold it back, and a new
    // scale counts from the next frame.
    paint_late_pictures(app);
    paint_pages_ahead(app);
    apply_ui_scale(app);
}

}  // namespace quorvel::app
