#include "document/table_grid.h"

#include <algorithm>
#include <utility>

namespace quorvel {
namespace {

struct SpanLimits {
    std::uint32_t columns = 1;
    std::uint32_t rows = 1;
};

constexpr SpanLimits kFullSpans{.columns = kMaxColspan, .rows = kMaxRowspan};
constexpr SpanLimits kSingleSlots{};

std::uint32_t granted_span(int asked, std::uint32_t limit)
{
    return std::min(static_cast<std::uint32_t>(std::max(asked, 1)), limit);
}

TableGrid grid_of_rows(std::vector<NodeId> rows)
{
    TableGrid grid;
    grid.slots.resize(rows.size());
    grid.rows = std::move(rows);
    return grid;
}

/// Moves a cell to the right until it is clear of the cells that reach down from earlier rows.
void move_past_taken_slots(GridCell& cell, const std::vector<NodeId>& slots)
{
    for (std::uint32_t col = cell.col; col < slots.size() && col < cell.col + cell.colspan; ++col)
        if (slots[col] != kNoNode)
            cell.col = col + 1;
}

void occupy(TableGrid& grid, const GridCell& cell)
{
    const std::uint32_t right_edge = cell.col + cell.colspan;
    for (std::uint32_t row = cell.row; row < cell.row + cell.rowspan; ++row) {
        std::vector<NodeId>& slots = grid.slots[row];
        if (slots.size() < right_edge)
            slots.resize(right_edge, kNoNode);
        std::fill_n(slots.begin() + cell.col, cell.colspan, cell.node);
    }
    grid.cells.push_back(cell);
    grid.columns = std::max(grid.columns, right_edge);
}

/// Places a row's cells from the left; false at the first that would make the grid too large.
bool place_row(TableGrid& grid, const Document& doc, std::uint32_t row, SpanLimits limits)
{
    const std::size_t max_columns = kMaxTableSlots / grid.rows.size();
    const auto rows_left = static_cast<std::uint32_t>(grid.rows.size() - row);

    std::uint32_t next_col = 0;
    for (const NodeId id : doc.get(grid.rows[row]).children) {
        const Node& node = doc.get(id);
        if (node.kind != NodeKind::Cell)
            continue;
        GridCell cell{
            .node = id,
            .row = row,
            .col = next_col,
            .rowspan = granted_span(node.rowspan, std::min(limits.rows, rows_left)),
            .colspan = granted_span(node.colspan, limits.columns),
        };
        move_past_taken_slots(cell, grid.slots[row]);
        next_col = cell.col + cell.colspan;
        if (next_col > max_columns)
            return false;
        occupy(grid, cell);
    }
    return true;
}

/// Fills an empty grid, and tells whether every cell found a place.
bool place_cells(TableGrid& grid, const Document& doc, SpanLimits limits)
{
    bool complete = true;
    for (std::uint32_t row = 0; row < grid.rows.size(); ++row)
        complete &= place_row(grid, doc, row, limits);
    return complete;
}

}  // namespace

TableGrid build_table_grid(const Document& doc, NodeId table)
{
    std::vector<NodeId> rows = doc.get(table).children;
    std::erase_if(rows, [&](NodeId id) { return doc.get(id).kind != NodeKind::Row; });

    TableGrid grid = grid_of_rows(std::move(rows));
    if (!place_cells(grid, doc, kFullSpans)) {
        grid = grid_of_rows(std::move(grid.rows));
        place_cells(grid, doc, kSingleSlots);
    }
    for (std::vector<NodeId>& slots : grid.slots)
        slots.resize(grid.columns, kNoNode);
    return grid;
}

}  // namespace quorvel
