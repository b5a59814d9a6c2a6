#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "layout/engine/pass.h"
#include "layout/tables/cell_measurement.h"
#include "layout/tables/cells_widest_first.h"
#include "layout/tables/planned_cell.h"

// What the files that keep a table's column facts share of a column's entries, widest first: a cell's room,
// what is kept of its lines, and the stretches that forget their rooms as their entries change.

namespace quorvel::flow {

struct TablePlan;

/// The entries of a column's list from `first` up to `end`.
using EntryRange = CellsWidestFirst::Range;

/// The stretches of a column's entries that hold those from `first` to `last`, which may have changed, hold
/// no room until they are read again.
void forget_stretches(std::vector<KeptRooms>& stretches, std::size_t first, std::size_t last);

/// The room a cell has inside its columns at those `widths`, or at the plan's.
double room_in(std::span<const double> widths, const TablePlan& plan, const PlannedCell& cell);
double room_of(const TablePlan& plan, const PlannedCell& cell);

/// What the plan keeps of a cell's lines in its measure: the rooms in which they break as they do, and the
/// number of the cell, by which its words are kept where their number of lines tells its height.
struct KeptOfCell {
    KeptRooms& rooms;
    std::uint32_t cell;
};

/// The rooms in which the lines of a cell break as they do in a measure of it; none where its lines are not
/// the line setter's alone.
KeptRooms kept_rooms_of(const CellMeasure& measure);

/// Whether a cell is wider by nature than the room its columns give it.
bool wraps(const TablePlan& plan, const PlannedCell& cell);

}  // namespace quorvel::flow
