#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "layout/tables/cell_measurement.h"
#include "layout/tables/table_plan.h"

// What a table's plan keeps of its cells' measures among their columns' (widest first, with the rooms in
// which each cell's lines break as they do and the words of those that wrap), and how it measures again the
// cells that wrap when a column's room changes.

namespace quorvel::flow {

/// Lists a cell that may break a line, read in the order of the plan's cells.
void list_breakable(ColumnFacts& facts, std::size_t index);

/// The rooms in which the lines of a cell break as they do in a measure of it; none where its lines are not
/// the line setter's alone.
KeptRooms kept_rooms_of(const CellMeasure& measure);

/// Whether a cell is wider by nature than the room its columns give it.
bool wraps(const TablePlan& plan, const TablePlan::Cell& cell);

/// Keeps a cell's natural measure. Its decimal point, if it has one, stays as it was: a cell aligned on it is
/// only measured again as it was, or planned afresh.
void take_measure(TablePlan& plan, TablePlan::Cell& cell, const CellMeasure& measure);

/// Measures a cell again at its room where it wraps there, and counts it among those that wrap. Answers
/// whether it was measured.
bool wrap_if_needed(Pass& pass, TablePlan& plan, TablePlan::Cell& cell, AlikeCells& alike);

/// Keeps the words of the cell of that number and level from its natural measure in `room`, where it has
/// them. A cell that comes to wrap breaks its lines again from them.
void keep_natural_words(ColumnFacts& facts, std::uint32_t cell, int level, const CellMeasure& measure,
                        double room);

/// Measures the cells that wrap in their columns, in each column those wider than its room, and the cells
/// that span several, where their words do not tell their heights; the others give their words up.
void measure_wrapped_cells(Pass& pass, TablePlan& plan, AlikeCells& alike);

}  // namespace quorvel::flow
