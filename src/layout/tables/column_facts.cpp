#include "layout/tables/column_facts.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "layout/tables/column_entries.h"
#include "layout/tables/table_plan.h"

// How the column facts come to agree with a table's cells: as a fresh plan reads them, and again around each
// cell that an edit measures anew.

namespace quorvel::flow {

using Cell = TablePlan::Cell;

// Defined beside its callers, which count every cell of a long table through it as it is read.
void ColumnFacts::count_natural_width(const TablePlan& plan, const Cell& cell, int by)
{
    if (cell.colspan == 1)
        natural_widths.count(plan.col(cell), cell.width, by);
}

void ColumnFacts::begin_reading(const TableGridBuilder& grid)
{
    narrowest_told.reserve_told(grid.most_cells());
}

void ColumnFacts::expect(const TableGridBuilder& grid, std::span<const GridCell> first_row)
{
    if (first_row.empty())
        return;
    // The first row reaches as far as most tables' columns go.
    votes.reserve(first_row.back().col + first_row.back().colspan);
    const bool plain = std::ranges::all_of(
        first_row, [](const GridCell& place) { return place.colspan == 1 && place.rowspan == 1; });
    if (!plain || !widest_first.empty())
        return;
    const std::size_t columns = first_row.size();
    widest_first.reserve(columns);
    for (const GridCell& place : first_row)
        widest_first.make(place.col).reserve(grid.most_cells() / columns);
}

void ColumnFacts::note_read_cell(std::uint32_t index, const GridCell& place, int level,
                                 const CellMeasure& measure, double room, NumberVote vote)
{
    votes.resize(std::max<std::size_t>(votes.size(), place.col + 1));
    count_vote(votes[place.col], vote, 1);
    if (!measure.unbreakable)
        list_breakable(index);
    if (measure.cut_width)
        cut_beside.assign(index, *measure.cut_width);
    if (measure.text_alone)
        keep_words(level, measure, room, index);
    narrowest_told.tell(measure.narrowest);
    // Among its column's cells, which are put widest first once all are read, or apart for a cell that spans
    // several columns.
    const KeptRooms rooms = kept_rooms_of(measure);
    if (place.colspan == 1)
        widest_first.make(place.col).add({index, rooms});
    else if (rooms != KeptRooms{})
        spanning_breaks.emplace(index, rooms);
}

void ColumnFacts::forget_read()
{
    breakable.clear();
    many_breakable = false;
    narrowest_told = {};
    cut_beside.clear();
    votes.clear();
    widest_first.clear();
    spanning_breaks.clear();
    words = {};
    heights.clear();
}

void ColumnFacts::finish_reading(const TablePlan& plan)
{
    cut_beside.fit();
    votes.resize(plan.grid.columns);
    if (plan.grid.columns == 0)
        return;
    widest_first.resize(plan.grid.columns);
    stretch_rooms.assign(plan.grid.columns);
    for (CellsWidestFirst& column : widest_first.lists())
        column.put_in_order([&](std::uint32_t cell) { return plan.cells[cell].width; });
    natural_widths = ColumnWidthCounts(plan.grid.columns);
    for (const Cell& cell : plan.cells)
        count_natural_width(plan, cell, 1);
    for (std::size_t index = 0; index < plan.cells.size(); ++index) {
        if (plan.cells[index].colspan > 1)
            spanning.push_back(index);
    }
    std::ranges::stable_sort(spanning, {}, [&](std::size_t index) { return plan.cells[index].colspan; });
}

void ColumnFacts::keep_number_widths(std::vector<double> widths)
{
    number_widths = std::move(widths);
}

void ColumnFacts::note_widths(bool did_not_fit)
{
    squeezed = did_not_fit;
}

bool ColumnFacts::has_rows_left_out() const
{
    return std::ranges::any_of(unsettled_above,
                               [](double room) { return room != std::numeric_limits<double>::infinity(); });
}

bool ColumnFacts::move_vote(std::uint32_t col, NumberVote from, NumberVote to)
{
    count_vote(votes[col], from, -1);
    count_vote(votes[col], to, 1);
    return votes[col].numeric();
}

void ColumnFacts::forget_cell(TablePlan& plan, const Cell& cell)
{
    forget_cut_move(plan, cell);
    if (wraps(plan, cell))
        --wrapped;
    count_natural_width(plan, cell, -1);
    if (knows_cut())
        count_cut_width(plan, cell, -1);
    if (knows_narrowest())
        count_narrowest_width(plan, cell, -1);
}

void ColumnFacts::note_cell(Pass& pass, TablePlan& plan, Cell& cell, const CellMeasure& measure,
                            AlikeCells& alike)
{
    take_measure(plan, cell, measure);
    count_natural_width(plan, cell, 1);
    if (knows_narrowest()) {
        // A measure of the cell's own text found its narrowest form from the same characters.
        if (measure.narrowest >= 0 && !cell.unbreakable)
            narrowest.keep(plan.index(cell), measure.narrowest);
        else if (!cell.unbreakable)
            measure_narrowest(pass, plan, cell, alike);
        count_narrowest_width(plan, cell, 1);
    }
    if (knows_cut()) {
        measure_cut(pass, plan, cell, alike);
        count_cut_width(plan, cell, 1);
    }
    note_cut_move(plan, cell);
}

}  // namespace quorvel::flow
