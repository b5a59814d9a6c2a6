/*
 * Paints the marks that answer the pointer over one view: washes on the hovered block, image or
 * column border, the rules between columns, and the grip and landing place of a block drag. Node
 * ids and view numbers recorded in the app's state are looked up in the canvas's layout, turned
 * into window rectangles and filled there, and nothing is written back. A mark found for one view
 * must not appear in the other, so hover marks are checked against the canvas's view before they
 * are drawn.
 */
#include <algorithm>
#include <cmath>

#include "app/drawing/overlay_canvas.h"
#include "app/drawing/overlay_layers.h"
#include "app/shell/app.h"
#include "layout/boxes_level_with.h"
#include "layout/glyph_runs.h"

namespace quorvel::app {
namespace {

constexpr Rgba kHandleBlue{25, 90, 170};
constexpr int kGripStripWidth = 18;

/// The box of a block in the window, if it is this view that the block was found in.
std::optional<Rect> block_rect(const OverlayCanvas& canvas, NodeId node, int view)
{
    // The view is compared before the lookup, because two views may show the same document and the
    // same node would then be found in both. An empty answer also covers a node that has no box in
    // this layout.
    const std::optional<LayoutBox> box = view == canvas.view ? block_box(canvas.layout, node) : std::nullopt;
    return box ? std::optional(canvas.rect_of(*box)) : std::nullopt;
}

Rect rule_rect(const OverlayCanvas& canvas, const ColumnHandle& rule, int width)
{
    // Centred on the rule's x, so that rules of different widths share one axis: at x 100 a width
    // of 9 covers 96 to 104, and a width of 3 covers 99 to 101.
    return {canvas.x_of(rule.x) - width / 2, canvas.y_of(rule.y), width, static_cast<int>(rule.h)};
}

void draw_grip_dots(const OverlayCanvas& canvas, const Rect& block, int size, Rgba color)
{
    // The size is taken off as well, so the gap between dots and block stays 7 pixels at either
    // size: for a block at x 100, dots of 3 start at 90 and dots of 4 at 89.
    for (int offset : {-6, 0, 6})
        canvas.fill({block.x - 7 - size, block.y + block.h / 2 + offset, size, size}, color);
}

void draw_fold_toggle(const OverlayCanvas& canvas, const HoverState& hover)
{
    // A fold node of this view wins; the stretch node is only the fallback.
    NodeId node = hover.fold_view == canvas.view ? hover.fold_node : kNoNode;
    if (node == kNoNode && hover.stretch_view == canvas.view)
        node = hover.stretch_node;
    if (node == kNoNode)
        return;
    for (const LayoutBox& marker : canvas.layout.fold_markers)
        if (const Rect rect = canvas.rect_of(marker); marker.node == node)
            canvas.fill({rect.x - 2, rect.y, rect.w + 4, rect.h}, {40, 130, 90, 50});
}

void draw_image_frame(const OverlayCanvas& canvas, const HoverState& hover)
{
    const auto image = std::ranges::find(canvas.layout.images, hover.image, &PositionedImage::node);
    // An image that this layout does not hold gets no frame, nor does one whose thumb is not 0.
    if (image == canvas.layout.images.end() || image->thumb != 0)
        return;
    const Rect frame = canvas.rect_of(*image);
    canvas.framed(frame, {}, kHandleBlue.with_alpha(180));
    // Squares of any size end in the frame's bottom right corner, so the handle grows inwards when
    // it is hovered.
    const auto corner = [&](int size) {
        return Rect{frame.right() - size, frame.bottom() - size, size, size};
    };
    if (hover.image_handle)
        canvas.framed(corner(14), {15, 70, 200}, {255, 255, 255, 220});
    else
        canvas.fill(corner(10), kHandleBlue);
}

void draw_column_border(const OverlayCanvas& canvas)
{
    constexpr double kReach = 5;
    // The rules are held in layout coordinates, so the pointer is converted once. The signs
    // differ: with origin_x 40 and origin_y 1000, a pointer at (340, 200) becomes (300, 1200).
    const double x = canvas.app.pointer_x - canvas.origin_x;
    const double y = canvas.app.pointer_y + canvas.origin_y;
    for (const ColumnHandle& rule : canvas.layout.column_handles) {
        // A rule at x 300 answers from 295 to 305, and only the first one that matches is lit.
        if (std::abs(rule.x - x) <= kReach && Band{rule.y, rule.y + rule.h}.holds(y)) {
            canvas.fill(rule_rect(canvas, rule, 9), kHandleBlue.with_alpha(90));
            canvas.fill(rule_rect(canvas, rule, 3), kHandleBlue);
            return;
        }
    }
}

bool has_grip(NodeKind kind)
{
    // Containers are turned down, so that the grip belongs to a block inside them.
    return kind != NodeKind::Doc && kind != NodeKind::List && kind != NodeKind::Columns &&
           kind != NodeKind::Column;
}

void draw_idle_grip(const OverlayCanvas& canvas)
{
    const auto x = static_cast<int>(canvas.app.pointer_x);
    const auto y = static_cast<int>(canvas.app.pointer_y);
    if (!canvas.area.contains(x, y))
        return;
    // The boxes' rectangles are cut to whole pixels, so those a pixel either side of the pointer are tried.
    const double doc_y = static_cast<double>(y) + canvas.origin_y;
    const std::optional<LayoutBox> box =
        find_box_level_with(canvas.layout, doc_y - 1, doc_y + 1, [&](const LayoutBox& each) {
            // This test on whole pixels decides; the range given to the search only narrows it. A
            // block at x 100 answers in the 18 pixels to its left, from 82 on, and the document is
            // asked only about boxes that pass.
            const Rect rect = canvas.rect_of(each);
            return Rect{rect.x - kGripStripWidth, rect.y, kGripStripWidth, rect.h}.contains(x, y) &&
                   has_grip(canvas.doc.get(each.node).kind);
        });
    if (box)
        draw_grip_dots(canvas, canvas.rect_of(*box), 3, {160, 158, 150});
}

void draw_block_drag(const OverlayCanvas& canvas)
{
    const App& app = canvas.app;
    // Both nodes of a drag are looked up as the focused view's, so another view shows neither.
    if (const auto target = block_rect(canvas, app.drop_target, app.focus))
        canvas.framed({target->x - 4, target->y - 2, target->w + 8, target->h + 4}, {80, 120, 180, 36},
                      {60, 100, 170, 200});
    if (const auto dragged = block_rect(canvas, app.block_node, app.focus))
        canvas.fill(*dragged, {80, 140, 220, 60});
    // A negative drop_y means that there is no line to draw. The line is 3 pixels thick around its
    // y, 24 in from the left of the area and 16 from the right.
    if (app.drop_y >= 0)
        canvas.fill({canvas.area.x + 24, canvas.y_of(app.drop_y) - 1, canvas.area.w - 40, 3}, kHandleBlue);
}

}  // namespace

void draw_hover_feedback(const OverlayCanvas& canvas)
{
    constexpr int kTaskStripWidth = 26;
    const HoverState& hover = canvas.app.hover;
    draw_fold_toggle(canvas, hover);
    if (hover.image != kNoNode && hover.image_view == canvas.view)
        draw_image_frame(canvas, hover);
    if (hover.column_border && hover.column_view == canvas.view)
        draw_column_border(canvas);
    if (const auto task = block_rect(canvas, hover.task_node, hover.task_view))
        canvas.framed({task->x, task->y, kTaskStripWidth, task->h}, {40, 140, 80, 55}, {30, 120, 70, 220});
    if (const auto block = block_rect(canvas, hover.handle_block, hover.handle_view)) {
        // The same strip in which the idle grip answers, now filled and with larger dots.
        canvas.fill({block->x - kGripStripWidth, block->y, kGripStripWidth, block->h}, {80, 120, 180, 50});
        draw_grip_dots(canvas, *block, 4, {40, 90, 160});
    }
    if (const auto include = block_rect(canvas, hover.include_node, hover.include_view))
        canvas.framed(*include, {180, 120, 40, 40}, {180, 120, 40, 200});
}

void draw_column_rules(const OverlayCanvas& canvas)
{
    const App& app = canvas.app;
    for (const ColumnHandle& rule : canvas.layout.column_handles) {
        // Tested before the table check, so a table's rule, which is otherwise left out here,
        // still shows while it is dragged.
        if (app.column_drag && canvas.view == app.focus && rule.left == app.column_left)
            canvas.fill(rule_rect(canvas, rule, 3), kHandleBlue);
        else if (canvas.doc.get(rule.node).kind != NodeKind::Table)
            canvas.fill(rule_rect(canvas, rule, 3), {190, 188, 180});
    }
}

void draw_block_grip(const OverlayCanvas& canvas)
{
    // A drag replaces the idle grip, and a hovered bookmark suppresses it.
    if (canvas.app.block_drag)
        draw_block_drag(canvas);
    else if (canvas.app.hover.bookmark_key.empty())
        draw_idle_grip(canvas);
}

}  // namespace quorvel::app
