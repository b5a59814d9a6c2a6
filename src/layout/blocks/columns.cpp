/*
 * Sets the column children of a block side by side, or stacks them where they would be too narrow
 * for text. Widths are shared out by weight, each column is laid out from the same top, and the
 * tallest sets the height of the block and of the handles between neighbours. Children of other
 * kinds follow below. Each child is noted as placed, with its parent's top and its first box.
 */
#include <algorithm>
#include <span>
#include <vector>

#include "layout/blocks/blocks.h"

namespace quorvel::flow {
namespace {

constexpr double kGutter = 16;
constexpr double kSpaceAfter = 12;

/// A weight below this counts as none given.
constexpr double kLeastWeight = 0.1;

// Divides the width by weight: 600 among weights 2, 1 and 0.05 counts the last as 1 and gives 300,
// 150 and 150. `available` must be at least 1 for the clamp to be valid, which the caller's check
// on the width per column sees to.
std::vector<double> share_out(const Document& doc, std::span<const NodeId> columns, double available)
{
    std::vector<double> widths;
    double total = 0;
    for (NodeId id : columns) {
        const double scale = doc.get(id).scale();
        total += widths.emplace_back(scale >= kLeastWeight ? scale : 1);
    }
    for (double& width : widths)
        width = std::clamp(width / total * available, 1.0, available);
    return widths;
}

double layout_side_by_side(Pass& pass, const NodeView& node, std::span<const NodeId> columns,
                           std::span<const double> widths, double x, double top)
{
    std::vector<ColumnHandle> handles;
    double bottom = top;
    for (std::size_t index = 0; index < columns.size(); ++index) {
        const Column room{x, widths[index]};
        // Read before the column is laid out, so that it is the index of the first box the layout
        // adds.
        const std::size_t first_box = pass.out->boxes.size();
        const double end = layout_node(pass, columns[index], room, top);
        note_placed_block(pass, columns[index], room, {top, top, end, first_box});
        bottom = std::max(bottom, end);
        x += widths[index] + kGutter;
        if (index + 1 < columns.size()) {
            handles.push_back({.node = node.id,
                               .left = columns[index],
                               .right = columns[index + 1],
                               .x = x - kGutter / 2,
                               .y = top,
                               .left_width = widths[index],
                               .right_width = widths[index + 1]});
        }
    }
    // The handles wait until here because their height is that of the tallest column, known only
    // once all are laid out.
    for (ColumnHandle& handle : handles) {
        handle.h = bottom - top;
        pass.out->column_handles.push_back(handle);
    }
    return bottom;
}

/// Lays out blocks one below the other, each noted as placed from the top of their parent.
double place_each(Pass& pass, std::span<const NodeId> ids, Column column, double parent_top, double y)
{
    for (NodeId id : ids) {
        const PlacedBlock place{.parent_top = parent_top, .top = y, .first_box = pass.out->boxes.size()};
        y = layout_node(pass, id, column, y);
        note_placed_block(pass, id, column, {place.parent_top, place.top, y, place.first_box});
    }
    return y;
}

}  // namespace

double layout_columns(Pass& pass, const NodeView& node, Column column, double y)
{
    const double top = y;
    std::vector<NodeId> columns;
    std::vector<NodeId> others;
    for (NodeId id : node.children)
        (pass.doc.get(id).kind == NodeKind::Column ? columns : others).push_back(id);

    // Held as a double so that count - 1 is -1 for no columns, where an unsigned size would wrap
    // round.
    const auto count = static_cast<double>(columns.size());
    const double available = column.width - (count - 1) * kGutter;
    // The empty check comes first, ahead of the division by count. Stacked columns get no handles,
    // and the block adds no box of its own.
    if (columns.empty() || available / count < kMinTextWidth) {
        y = place_each(pass, columns, column, top, y);
    } else {
        const double bottom =
            layout_side_by_side(pass, node, columns, share_out(pass.doc, columns, available), column.x, y);
        // The space after lies outside the block's box.
        y = pass.add_box(node.id, column, y, bottom) + kSpaceAfter;
    }
    return place_each(pass, others, column, top, y);
}

}  // namespace quorvel::flow
