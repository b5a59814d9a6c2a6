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

double layout_side_by_side(Pass& pass, const Node& node, std::span<const NodeId> columns,
                           std::span<const double> widths, double x, double top)
{
    std::vector<ColumnHandle> handles;
    double bottom = top;
    for (std::size_t index = 0; index < columns.size(); ++index) {
        bottom = std::max(bottom, layout_node(pass, columns[index], {x, widths[index]}, top));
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
    for (ColumnHandle& handle : handles) {
        handle.h = bottom - top;
        pass.out->column_handles.push_back(handle);
    }
    return bottom;
}

}  // namespace

double layout_columns(Pass& pass, const Node& node, Column column, double y)
{
    std::vector<NodeId> columns;
    std::vector<NodeId> others;
    for (NodeId id : node.children)
        (pass.doc.get(id).kind == NodeKind::Column ? columns : others).push_back(id);

    const auto count = static_cast<double>(columns.size());
    const double available = column.width - (count - 1) * kGutter;
    if (columns.empty() || available / count < kMinTextWidth) {
        y = layout_each(pass, columns, column, y);
    } else {
        const double bottom =
            layout_side_by_side(pass, node, columns, share_out(pass.doc, columns, available), column.x, y);
        y = pass.add_box(node.id, column, y, bottom) + kSpaceAfter;
    }
    return layout_each(pass, others, column, y);
}

}  // namespace quorvel::flow
