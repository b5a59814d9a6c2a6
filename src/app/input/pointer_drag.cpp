/*
 * Routes each pointer motion either to a drag under way or to the hover record, and settles the
 * drag when the left button goes up. Shared state lives in App: a press handler elsewhere sets a
 * drag flag and the starting values, and `continue_drag` picks the handler by flag. Image and
 * column drags measure from those starting values, not from the last motion, so rounding does not
 * build up and a return to the start can restore the document. A block drag only notes a target
 * until the release moves the block. Every release ends in `cancel_pointer_drags`.
 */
#include "app/input/pointer_drag.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "app/drawing/pane_scrollbar.h"
#include "app/gallery/gallery_view.h"
#include "app/hypertext/context_panel.h"
#include "app/input/cursor_and_blink.h"
#include "app/input/focused_edit.h"
#include "app/input/navigation_keys.h"
#include "app/input/pointer_hover.h"
#include "app/input/view_targets.h"
#include "app/reading/page_bar.h"
#include "app/reading/sheet_input.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/speech/speech_panel.h"
#include "app/views/central_area.h"
#include "app/views/edit_permission.h"
#include "app/views/scrolling.h"
#include "app/views/view_slots.h"
#include "app/windows/dock_layout.h"
#include "app/windows/window_hit_test.h"
#include "app/windows/window_pointer.h"
#include "editing/block_editing.h"
#include "ui/core/chrome_metrics.h"

namespace quorvel::app {
namespace {

constexpr int kMinTileSize = 64;
constexpr float kMinImageScale = 0.15f;
constexpr float kMaxImageScale = 3;
constexpr float kMinColumnWeight = 0.2f;
constexpr int kClickTolerance = 4;

// Turns the pointer's place into the first tile's share of the room between the docks, less the
// gutter. With a start of 0, no grab offset, a length of 1010 and a gutter of 10, position 300
// gives 0.3.
void drag_divider(App& app, int x, int y)
{
    if (!app.split)
        return;
    const WorkArea area = soft_client_bounds(app);
    const bool stacked = app.tile_axis == TileAxis::Rows;
    const int start = stacked ? area.top + dock_band_h(app, Dock::Top) : dock_column_w(app, Dock::Left);
    const int length =
        stacked ? area.bottom - static_cast<int>(app.keyboard_h) - dock_band_h(app, Dock::Bottom) - start
                : std::max(app.window_w - dock_column_w(app, Dock::Right) - start, kMinTileSize);
    const auto room = static_cast<float>(std::max(length - tile_gutter_size(app), 1));
    const auto position = static_cast<float>((stacked ? y : x) - app.divider_grab - start);
    // The cap of one half keeps the clamp's bounds in order: with a least size of 64 in a room of
    // 100, 0.64 would exceed 1 - 0.64, which `std::clamp` does not allow.
    const float least = std::min(static_cast<float>(scaled(kMinTileSize, app.ui_scale)) / room, 0.5f);
    app.split_ratio = std::clamp(position / room, least, 1 - least);
    app.relayout = true;
}

/// A drag back to where it began leaves the document as it began, which then takes no undo step.
void return_to_start(App& app, Document& doc)
{
    const Document& start = app.drag_edit->start.doc;
    std::vector<NodeId> changed;
    // The ids are gathered first because the edits below change the very nodes that this walk
    // compares. Node ids count from 1, the indices from 0.
    doc.nodes.differences(start.nodes, [&](std::size_t index) {
        changed.push_back(index + 1);
        return true;
    });
    for (const NodeId id : changed)
        if (doc.has(id) && start.has(id) && doc.get(id) != start.get(id)) {
            doc.edit(id) = Node(start.get(id));
            note_drag_change(app, id);
        }
    // The restored nodes have lost the seeded weights too, so a drag that moves off again has to
    // write them anew.
    app.column_seeded = false;
}

// An unchanged scale returns early, so it neither counts as a change of the drag nor asks for a
// layout.
void set_scale(App& app, Document& doc, NodeId node, float scale)
{
    if (doc.get(node).scale() == scale)
        return;
    doc.edit(node).set_scale(scale);
    note_drag_change(app, node);
    app.relayout = true;
}

/// The document that the drag changes; none where it changes nothing, as when it has come back to where it
/// began.
Document* document_to_change(App& app, float start_x)
{
    Document* const doc = browsing(app) ? nullptr : drag_edit_document(app);
    if (doc && app.pointer_x == start_x) {
        return_to_start(app, *doc);
        app.relayout = true;
        return nullptr;
    }
    return doc;
}

void drag_image(App& app)
{
    Document* const doc = document_to_change(app, app.image_start_x);
    if (!doc)
        return;
    const float width = app.image_start_w + app.pointer_x - app.image_start_x;
    // An image 400 wide at scale 1, dragged 100 to the right, gets 500 * 1 / 400 = 1.25.
    const float scale = width * app.image_start_scale / app.image_start_w;
    set_scale(app, *doc, app.image_node, std::clamp(scale, kMinImageScale, kMaxImageScale));
}

void drag_column(App& app)
{
    Document* const doc = document_to_change(app, app.column_start_x);
    if (!doc)
        return;
    // The seeds go in once, at the first motion that changes something, and before the two dragged
    // columns, whose new weights must win over their seeds.
    if (!std::exchange(app.column_seeded, true))
        for (const auto& [cell, weight] : app.column_seeds)
            set_scale(app, *doc, cell, weight);
    // The two weights keep their sum, so the other columns are not affected. With weights 1 and 1
    // over a span of 400, a move of 100 gives 1.5 and 0.5.
    const float sum = app.column_left_weight + app.column_right_weight;
    const float wanted =
        app.column_left_weight + (app.pointer_x - app.column_start_x) / app.column_span_w * sum;
    // The outer `min` decides when the sum is too small for both least weights: a sum of 0.3 gives
    // 0.1 on the left and 0.2 on the right.
    const float left = std::min(std::max(wanted, kMinColumnWeight), sum - kMinColumnWeight);
    set_scale(app, *doc, app.column_left, left);
    set_scale(app, *doc, app.column_right, sum - left);
}

void drag_block(App& app, const ViewPoint& at)
{
    const Document& doc = doc_of(app, at.pane);
    const auto target = std::ranges::find_if(at.layout.boxes, [&](const LayoutBox& box) {
        return box.node != app.block_node && at.level_with(box) && !only_arranges(doc.get(box.node).kind);
    });
    if (target == at.layout.boxes.end()) {
        // Without a target `drop_block` does nothing, so a release here leaves the block where it
        // was.
        app.drop_target = kNoNode;
        app.drop_y = -1;
        return;
    }
    app.drop_target = target->node;
    // The upper half of a box means before it, the lower half after it. For a box at 100 with
    // height 40, 115 marks the line at 100 and 130 the one at 140.
    app.drop_before = at.doc_y < target->y + target->h / 2;
    app.drop_y = app.drop_before ? target->y : target->y + target->h;
}

// Only the active end moves and the anchor stays. Where no caret is found, the selection keeps its
// last extent.
void drag_selection(const ViewPoint& at)
{
    if (const auto caret = caret_under(at)) {
        at.pane.sel.active = *caret;
        at.pane.goal_x = at.x;
    }
}

// Selecting text is the fallback when no flag is set. Block and selection drags stay in the
// focused view, even when the pointer is over another.
void continue_drag(App& app, int x, int y)
{
    if (app.pane_thumb_drag)
        move_pane_thumb(app, app.panes[app.pane_thumb_slot], app.pointer_y - app.pane_thumb_grab);
    else if (app.overview_drag)
        scroll_diff_overview(app, x, y);
    else if (app.divider_drag)
        drag_divider(app, x, y);
    else if (app.image_drag)
        drag_image(app);
    else if (app.column_drag)
        drag_column(app);
    else if (app.block_drag)
        drag_block(app, {app, app.focus, x, y});
    else
        drag_selection({app, app.focus, x, y});
}

void hover_at(App& app, int x, int y)
{
    // The status line lies outside every view, so nothing in one stays hovered from there.
    if (y >= app.window_h - status_bar_h)
        app.hover = {};
    else if (!over_float_chrome(app, x, y))
        update_hover(app, x, y);
    else if (float_at(app, x, y)->kind != WindowKind::Document)
        clear_interaction_hover(app);
}

// The gallery and then the sheet get the motion first; hover is looked for only when both decline
// it.
void notice_what_is_under(App& app, int x, int y)
{
    if (!gallery_pointer_motion(app, x, y) && !sheet_pointer_motion(app, x, y))
        hover_at(app, x, y);
}

void finish_quote_click(App& app, int x, int y)
{
    // Taking the press out of App at once means that it can count for one release only, even when
    // the checks below reject it.
    const QuotePress press = std::exchange(app.quote_press, {});
    if (press.link < 0 || !view_live(app, press.view))
        return;
    const Pane& pane = app.panes[press.view];
    const bool in_place =
        std::abs(x - press.x) <= kClickTolerance && std::abs(y - press.y) <= kClickTolerance;
    // A press that selected text, or whose view now shows another buffer, is no click on the
    // quote. A release up to 4 pixels away on each axis still is one.
    if (in_place && pane.buffer == press.buffer && pane.sel.empty())
        show_quote_in_context(app, press.view, static_cast<std::size_t>(press.link));
}

void drop_block(App& app)
{
    if (!app.block_drag || app.drop_target == kNoNode)
        return;
    edit_focused(app, [&app](Document& doc, Selection& selection) {
        const DropSide side = app.drop_before ? DropSide::Before : DropSide::After;
        if (!relocate_block(doc, app.block_node, app.drop_target, side))
            return false;
        selection = selection_at({app.block_node});
        return true;
    });
}

}  // namespace

void pointer_motion(App& app, int x, int y, bool chrome_wants_mouse)
{
    // The position is stored before anything else, since the image, column and thumb drags read it
    // from App rather than from arguments.
    app.pointer_x = static_cast<float>(x);
    app.pointer_y = static_cast<float>(y);
    app.pointer_outside = false;
    if (dock_split_motion(app, x, y) || float_motion(app, x, y) ||
        (app.page_drag != kNoView && page_pointer_drag(app, x, y)))
        return;
    // A drag of the diff overview goes on over the chrome. Other drags that reach this point pause
    // there without being cancelled.
    if (chrome_wants_mouse && !app.overview_drag) {
        // Over a menu or a dialog nothing of the page lies under the pointer, and a tooltip kept from before
        // would be drawn where the menu was once it closes.
        if (!app.dragging())
            clear_interaction_hover(app);
        return;
    }

    if (app.dragging())
        continue_drag(app, x, y);
    else
        notice_what_is_under(app, x, y);
}

void refresh_hover(App& app, bool chrome_wants_mouse)
{
    // An equal ground means that the view has not changed under the pointer, so the search is
    // skipped. The test for `kNoView` must come first, because `hover_ground` indexes the panes
    // with the view.
    const HoverGround& ground = app.hover.ground;
    if (ground.view == kNoView || app.pointer_outside || app.dragging() || chrome_wants_mouse ||
        hover_ground(app, ground.view) == ground)
        return;
    notice_what_is_under(app, static_cast<int>(app.pointer_x), static_cast<int>(app.pointer_y));
}

// The block is dropped before `cancel_pointer_drags` resets the drag state that the drop depends
// on.
void pointer_left_up(App& app, int x, int y)
{
    release_speech_seek(app, x);
    finish_quote_click(app, x, y);
    gallery_pointer_up(app);
    sheet_pointer_up(app, x, y);
    float_release(app, x, y);
    drop_block(app);
    cancel_pointer_drags(app);
}

void move_pane_thumb(App& app, Pane& pane, float top)
{
    // With the view at 100 and a travel of 400, a top of 300 is a share of 0.5, or 1000 of a
    // greatest scroll of 2000. A thumb without travel scrolls to 0 instead of dividing by zero.
    const float travel = pane_scrollbar_thumb(app, pane).range;
    const float share = travel > 0 ? (top - static_cast<float>(pane.view_y)) / travel : 0;
    scroll_view_to(app, pane, std::clamp(share, 0.0f, 1.0f) * pane_max_scroll(app, pane));
}

void cancel_pointer_drags(App& app)
{
    finish_drag_edit(app);
    // The assignment through the base resets the `PointerDrags` part of App and leaves its other
    // fields alone.
    static_cast<PointerDrags&>(app) = {};
    dock_split_release(app);
    page_pointer_up(app);
    let_go_of_windows(app);
}

void pointer_leave(App& app)
{
    // Keeps `refresh_hover` from searching at the meaningless position until the next motion
    // clears the flag.
    app.pointer_outside = true;
    app.pointer_x = app.pointer_y = kPointerGone;
    app.hover = {};
}

}  // namespace quorvel::app
