#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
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

/// Measures again the cells whose columns' widths have changed from `before` and that wrap now, or wrapped
/// then and so lost their natural heights. The `edited` cells were measured afresh at their natural width,
/// and the plan's count of wrapped cells has left them out. Only the cells wider than their room was or is
/// are looked at, the widest first in each column, so that a long table whose columns change costs the
/// cells that wrap; and of those, only the ones whose lines the change breaks otherwise are read. Of the
/// cells that span a single column and were not edited, only those in `rows` are measured, with those that
/// an earlier change left out there; the plan notes where the others may be. Answers the rows of the cells
/// measured.
std::vector<std::uint32_t> rewrap_cells(Pass& pass, TablePlan& plan, std::span<const double> before,
                                        std::span<TablePlan::Cell* const> edited, double natural_room,
                                        AlikeCells& alike, RowsToSettle rows = {});

}  // namespace quorvel::flow
