/*
 * Tells what lies under a point of a view, for pictures, column borders, links and blocks. A
 * ViewPoint turns window pixels into view and document coordinates once, and the questions then
 * share it. Box tests use doc_y, which includes the scrolling, while the layout's own hit tests
 * take y and the scroll offset separately.
 */
#include "app/input/view_targets.h"

#include <algorithm>
#include <cmath>

#include "app/shell/app.h"
#include "app/views/central_area.h"
#include "layout/boxes_level_with.h"

namespace quorvel::app {
namespace {

constexpr double kImageHandleSize = 12;
constexpr double kBlockHandleWidth = 18;
constexpr double kTaskBoxWidth = 26;

template <typename Predicate>
NodeId first_block(const Document& doc, const ViewPoint& at, Predicate matches)
{
    // Both ends of the searched span are doc_y, so only boxes that cross this one height are
    // offered to the predicate.
    const std::optional<LayoutBox> found = find_box_level_with(
        at.layout, at.doc_y, at.doc_y, [&](const LayoutBox& box) { return matches(box, doc.get(box.node)); });
    return found ? found->node : kNoNode;
}

}  // namespace

// Members are initialised in the order of their declaration, and some need earlier ones: layout
// needs pane, x needs window_x, and doc_y needs y. At y = 50 with 200 scrolled away, doc_y is 250.
// The pane is held by reference and must outlive the point.
ViewPoint::ViewPoint(App& app, int slot, int point_x, int point_y)
    : view(slot), pane(app.panes[slot]), layout(pane.layout), window_x(static_cast<double>(point_x)),
      x(local_x(app, window_x, slot)), y(content_y(app, static_cast<double>(point_y), slot)),
      doc_y(y + pane.scroll_y)
{
}

std::optional<Caret> caret_under(const ViewPoint& at)
{
    return hit_test(at.layout, at.x, at.y, at.pane.scroll_y);
}

std::optional<Caret> click_caret_under(const Document& doc, const ViewPoint& at)
{
    return caret_for_click(doc, at.layout, at.x, at.y, at.pane.scroll_y);
}

std::optional<LinkHit> link_under(const Document& doc, const ViewPoint& at)
{
    return hit_test_link_ex(doc, at.layout, at.x, at.y, at.pane.scroll_y);
}

bool on_reader_notice(const ViewPoint& at)
{
    // The height is checked first because inside counts edges, so an empty box would still match a
    // point at its corner.
    return at.layout.notice_box.h > 0 && at.inside(at.layout.notice_box);
}

bool is_block_image(const PositionedImage& image)
{
    return !image.in_link && image.page_width <= 0;
}

bool on_resize_handle(const PositionedImage& image, const ViewPoint& at)
{
    // A square in the lower right corner: for a picture at x = 100 that is 200 wide, it spans 288
    // to 300.
    const LayoutBox handle{image.node, image.x + image.w - kImageHandleSize,
                           image.y + image.h - kImageHandleSize, kImageHandleSize, kImageHandleSize};
    return is_block_image(image) && image.thumb <= 0 && at.inside(handle);
}

const ColumnHandle* column_border_under(const ViewPoint& at, double reach)
{
    // Returns the first border within reach, which need not be the nearest.
    for (const ColumnHandle& border : at.layout.column_handles)
        if (at.level_with(border) && std::abs(at.x - border.x) <= reach)
            return &border;
    return nullptr;
}

NodeId block_handle_under(const Document& doc, const ViewPoint& at)
{
    return first_block(doc, at, [&at](const LayoutBox& box, NodeView node) {
        // The handle is a strip left of the box: for a box at x = 60 it takes 42 up to but not
        // including 60.
        return at.x >= box.x - kBlockHandleWidth && at.x < box.x && node.parent != kNoNode &&
               !only_arranges(node.kind) && node.kind != NodeKind::Column;
    });
}

NodeId task_box_under(const Document& doc, const ViewPoint& at)
{
    return first_block(doc, at, [&at](const LayoutBox& box, NodeView node) {
        return at.x >= box.x && at.x <= box.x + kTaskBoxWidth && node.kind == NodeKind::ListItem &&
               (node.level <= 0 || node.label() == kOpenTask || node.label() == kDoneTask);
    });
}

NodeId include_under(const Document& doc, const ViewPoint& at)
{
    return first_block(doc, at, [&at](const LayoutBox& box, NodeView node) {
        return node.kind == NodeKind::Include && at.inside(box);
    });
}

bool only_arranges(NodeKind kind)
{
    return kind == NodeKind::Doc || kind == NodeKind::List || kind == NodeKind::Columns;
}

}  // namespace quorvel::app
