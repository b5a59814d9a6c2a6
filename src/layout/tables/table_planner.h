#pragma once

#include <span>

#include "document/document.h"
#include "layout/engine/pass.h"
#include "layout/tables/cell_measurement.h"
#include "layout/tables/table_plan.h"

// The planner of a table: it reads the cells and measures them, chooses the columns' widths and settles the
// rows, afresh or again after an edit of some cells.

namespace quorvel::flow {

/// Decides the alignments and column widths of a table that may be `width` wide.
TablePlan plan_table(Pass& pass, const NodeView& table, double width);
/// The same, measuring only the cells whose texts `alike` has not measured at the widths asked, and adding
/// those it measures to it.
TablePlan plan_table(Pass& pass, const NodeView& table, double width, AlikeCells& alike);

/// Makes again the plan that `measures` were taken from, for a table in which nothing has changed since, in
/// the same width and look: it reads the table's grid and the kinds of its rows, and no cell's contents.
TablePlan plan_from_measures(Pass& pass, const NodeView& table, const TableMeasures& measures);

/// Plans again a table in which only the contents of some cells have changed since `plan` was made, measuring
/// only those cells and the ones that wrap, or wrapped, in columns whose widths have changed. False, with
/// `plan` spoilt, where the change asks for a fresh plan: a column of numbers won or lost.
bool replan_cells(Pass& pass, const NodeView& table, std::span<const NodeId> cells, const Document& earlier,
                  TablePlan& plan, double width, RowsToSettle rows = {});

/// Gives the cells of those rows the heights that their columns' rooms give them, where a change of the
/// columns left them out, and their rows the heights that follow; `width` is the one the table was planned
/// in.
void settle_rows_left_out(Pass& pass, TablePlan& plan, double width, RowsToSettle rows = {});

/// Whether some rows of a plan keep the heights of rooms their columns had.
bool has_rows_left_out(const TablePlan& plan);

/// The share of a row's width that a cell asks for.
double column_weight(const NodeView& cell);

}  // namespace quorvel::flow
