#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "layout/engine/pass.h"
#include "layout/tables/cell_measurement.h"
#include "layout/tables/cells_widest_first.h"
#include "layout/tables/table_plan.h"

// What the files that keep a table's column facts share of a column's entries, widest first: finding a
// cell's entry among those alike, what is kept of its lines, and the stretches that forget their rooms as
// their entries change.

namespace quorvel::flow {

/// The entries of a column's list from `first` up to `end`.
using EntryRange = CellsWidestFirst::Range;

/// The stretches of a column's entries that hold those from `first` to `last`, which may have changed, hold
/// no room until they are read again.
void forget_stretches(std::vector<KeptRooms>& stretches, std::size_t first, std::size_t last);

/// Whether the cells alike within `alike` still stand in the order of their cells.
bool alike_in_order(const ColumnFacts& facts, std::uint32_t col, EntryRange alike);

/// The entry of a cell among the entries alike of its column; none where it is none of them.
WidthOfCell* find_among_alike(const ColumnFacts& facts, std::uint32_t col, CellsWidestFirst& column,
                              EntryRange alike, std::uint32_t cell);

/// The room a cell has inside its columns at those `widths`, or at the plan's.
double room_in(std::span<const double> widths, const TablePlan& plan, const PlannedCell& cell);
double room_of(const TablePlan& plan, const PlannedCell& cell);

/// What the plan keeps of a cell's lines in its measure: the rooms in which they break as they do, and the
/// number of the cell, by which its words are kept where their number of lines tells its height.
struct KeptOfCell {
    KeptRooms& rooms;
    std::uint32_t cell;
};

/// Where the plan keeps that: beside the cell's natural width among its column's, or apart for a cell that
/// spans several columns. What is kept is given to be changed: the stretch of its entry holds no room.
KeptOfCell kept_of(TablePlan& plan, const PlannedCell& cell);

/// Keeps the words of a cell measured in a room, with the number of lines of the height it has there, and
/// that height for the cells like it of as many lines.
void keep_words(Pass& pass, TablePlan& plan, const PlannedCell& cell, const CellMeasure& measure,
                double room);

}  // namespace quorvel::flow
