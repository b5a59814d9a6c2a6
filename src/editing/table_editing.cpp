/*
 * Creates tables, adds rows, moves the caret between cells and tells whether two rows may be
 * swapped. Apart from creation, the work goes through a grid built afresh from the table, in which
 * a cell that spans several rows or columns fills several slots. Adding a row takes its decisions
 * from the grid as it was before the edit.
 */
#include "editing/table_editing.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "document/table_grid.h"
#include "editing/block_editing.h"
#include "editing/tree_surgery.h"

namespace quorvel {
namespace {

/// The table of which the node is a cell, or `kNoNode`.
NodeId table_of(const Document& doc, NodeId cell)
{
    // A caret in a block nested inside a cell gets `kNoNode` too, as the node itself must be the
    // cell.
    const NodeId row = doc.get(cell).parent;
    const NodeId table = doc.get(row).parent;
    const bool in_place = is_kind(doc, cell, NodeKind::Cell) && is_kind(doc, row, NodeKind::Row) &&
                          is_kind(doc, table, NodeKind::Table);
    return in_place ? table : kNoNode;
}

/// The columns in which a row that is inserted below `row` needs a cell of its own.
std::vector<std::uint32_t> open_columns_below(const Document& doc, const TableGrid& grid, std::uint32_t row)
{
    const bool has_spanning_cells = std::ranges::any_of(grid.cells, [&](const GridCell& cell) {
        return doc.get(cell.node).colspan() > 1 || doc.get(cell.node).rowspan() > 1;
    });
    std::vector<std::uint32_t> columns;
    for (std::uint32_t column = 0; column < grid.columns; ++column) {
        // The same cell in this row and the next means that it runs through the gap. With a cell
        // over rows 0 and 1 in column 0 of two columns, a row below row 0 needs just column 1,
        // while one below row 1 needs both.
        const NodeId above = grid.slot(row, column);
        const bool is_spanned =
            above != kNoNode && row + 1 < grid.rows.size() && grid.slot(row + 1, column) == above;
        // Without spans a short row is meant to be short, and the new one follows it.
        if (has_spanning_cells ? !is_spanned : above != kNoNode)
            columns.push_back(column);
    }
    return columns;
}

void lengthen_cells_across(Document& doc, const TableGrid& grid, std::uint32_t row)
{
    // Only cells that reach past `row` grow: for row 1, a cell from row 0 with a rowspan of 2 ends
    // there and stays, while one of 3 becomes 4. Such cells fill the columns that get no new cell.
    for (const GridCell& cell : grid.cells)
        if (cell.row <= row && cell.row + cell.rowspan > row + 1)
            doc.edit(cell.node).set_rowspan(static_cast<int>(std::min(cell.rowspan + 1, kMaxRowspan)));
}

bool is_header_row(const Document& doc, NodeView row)
{
    // Without the check for children, an empty row would pass as a header row.
    return !row.children.empty() && std::ranges::all_of(row.children, [&](NodeId cell) {
        return is_kind(doc, cell, NodeKind::Cell) && doc.get(cell).level == kHeaderCell;
    });
}

bool spans_rows(const Document& doc, NodeId table)
{
    return std::ranges::any_of(build_table_grid(doc, table).cells,
                               [&](const GridCell& cell) { return cell.rowspan > 1; });
}

}  // namespace

bool rows_can_swap(const Document& doc, NodeId row, NodeId neighbour)
{
    const NodeView one = doc.get(row);
    const NodeView other = doc.get(neighbour);
    const bool same_part = other.kind == NodeKind::Row && one.level == other.level &&
                           is_header_row(doc, one) == is_header_row(doc, other);
    // The grid of the whole table is built last, once the cheaper tests have passed. That `row` is
    // a row, and next to the other, is left to the caller.
    return same_part && one.parent == other.parent && !spans_rows(doc, one.parent);
}

std::optional<NodeId> insert_table(Document& doc, Caret& caret)
{
    const std::optional<NodeId> table = insert_sibling_after(doc, caret, NodeKind::Table);
    if (table) {
        const NodeId head = doc.create(NodeKind::Row, *table);
        const NodeId body = doc.create(NodeKind::Row, *table);
        // Each title adds one column to both rows, so they stay equally long and the body has a
        // first cell for the caret.
        for (const std::string_view title : {"Header", "Value"}) {
            doc.edit(append_text_block(doc, head, NodeKind::Cell, title)).level = kHeaderCell;
            append_text_block(doc, body, NodeKind::Cell, "");
        }
        caret = {.node = doc.get(body).children.front()};
    }
    return table;
}

bool insert_row_below(Document& doc, Caret& caret)
{
    const TableGrid grid = build_table_grid(doc, table_of(doc, caret.node));
    const auto origin = std::ranges::find(grid.cells, caret.node, &GridCell::node);
    if (origin == grid.cells.end())
        return false;

    // The grid is not rebuilt after the edits below, so `origin` and the row indices keep
    // referring to the table as it was.
    const std::vector<std::uint32_t> columns = open_columns_below(doc, grid, origin->row);
    lengthen_cells_across(doc, grid, origin->row);
    const NodeId row = doc.create(NodeKind::Row);
    // `origin->row` is the top row of the caret's cell, so below a cell that spans rows the new
    // row goes inside the span and the cell grows.
    doc.insert_after(grid.rows[origin->row], row);

    // Signed arithmetic keeps columns left of the origin from wrapping, and a tie goes to the left
    // one. If no column is open, the loop does not run, so `nearest` is not read and the caret
    // stays.
    const auto nearest = std::ranges::min_element(
        columns, {}, [&](std::int64_t column) { return std::abs(column - origin->col); });
    for (const std::uint32_t column : columns) {
        const NodeId cell = append_text_block(doc, row, NodeKind::Cell, "");
        if (column == *nearest)
            caret = {.node = cell};
    }
    return true;
}

bool table_move_cell(const Document& doc, Caret& caret, CellStep step)
{
    const std::vector<GridCell> cells = build_table_grid(doc, table_of(doc, caret.node)).cells;
    const auto current = std::ranges::find(cells, caret.node, &GridCell::node);
    // The test for a missing cell comes first, so the list is known to hold one when its last is
    // looked up.
    if (current == cells.end() || current == (step == CellStep::Next ? cells.end() - 1 : cells.begin()))
        return false;
    caret = {.node = current[step == CellStep::Next ? 1 : -1].node};
    return true;
}

}  // namespace quorvel
