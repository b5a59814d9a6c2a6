/*
 * Finds the fold marker under a point, and turns the column widths that a table's handles record
 * into weights for its cells. The weights are measured from the layout first and written to the
 * document after, and a table with a weighted cell yields none.
 */
#include "layout/handles.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorvel {
namespace {

constexpr double kWeightTolerance = 0.01;
constexpr double kMinSeededWeight = 0.2;
constexpr double kMaxSeededWeight = 19;

struct SizedCell {
    NodeId cell = kNoNode;
    double width = 0;
};

/// The cells between a table's handles; none unless the handles form one chain.
std::vector<SizedCell> weight_row(const LayoutResult& result, NodeId table)
{
    std::vector<SizedCell> row;
    for (const ColumnHandle& handle : result.column_handles) {
        if (handle.node != table)
            continue;
        if (row.empty())
            row.push_back({handle.left, handle.left_width});
        // Each handle must start at the cell where the last one ended: A to B, then B to C, gives
        // A, B, C, while A to B, then C to D, gives nothing.
        if (row.back().cell != handle.left)
            return {};
        row.push_back({handle.right, handle.right_width});
    }
    return row;
}

}  // namespace

std::optional<NodeId> hit_test_fold(const LayoutResult& result, double x, double y, double scroll)
{
    const double page_y = y + scroll;
    for (const LayoutBox& box : result.fold_markers) {
        // The right and bottom edges are left out, so markers that touch never share a point.
        if (box.x <= x && x < box.x + box.w && box.y <= page_y && page_y < box.y + box.h)
            return box.node;
    }
    return std::nullopt;
}

std::vector<CellWeight> measured_table_weights(const Document& doc, const LayoutResult& result, NodeId table)
{
    if (doc.get(table).kind != NodeKind::Table)
        return {};
    const std::vector<SizedCell> row = weight_row(result, table);
    double total = 0;
    for (const auto& [cell, width] : row) {
        if (has_column_weight(doc.get(cell)))
            return {};
        total += width;
    }
    if (total <= 0)
        return {};
    // An empty row has returned above with a total of 0. Widths of 100, 200 and 300 have a mean of
    // 200 and give 0.5, 1 and 1.5.
    const double mean = total / row.size();
    std::vector<CellWeight> weights;
    for (const auto& [cell, width] : row)
        weights.push_back(
            {cell, static_cast<float>(std::clamp(width / mean, kMinSeededWeight, kMaxSeededWeight))});
    return weights;
}

void seed_table_weights(Document& doc, const LayoutResult& result, NodeId table)
{
    // The weights are all measured before the first is stored, as one stored weight would make the
    // table count as weighted.
    for (const auto& [cell, weight] : measured_table_weights(doc, result, table))
        doc.edit(cell).set_scale(weight);
}

bool has_column_weight(const NodeView& cell)
{
    return std::abs(cell.scale() - 1) > kWeightTolerance;
}

}  // namespace quorvel
