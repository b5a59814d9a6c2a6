#pragma once

#include <span>
#include <vector>

#include "layout/tables/cell_measurement.h"
#include "layout/tables/table_plan.h"

// What a table's plan and the choice of its column widths share of what the plan knows of its columns.

namespace quorvel::flow {

/// Counts, `by` +1 or -1, a cell that spans one column among its column's natural widths, its narrowest
/// whole or its narrowest cut.
void count_natural_width(TablePlan& plan, const TablePlan::Cell& cell, int by);
void count_narrowest_width(TablePlan& plan, const TablePlan::Cell& cell, int by);
void count_cut_width(TablePlan& plan, const TablePlan::Cell& cell, int by);

/// Measures the narrowest width of a cell that may break a line.
/// Where its natural measure told it, that is its width: `told`, below 0 where it did not.
void measure_narrowest(Pass& pass, TablePlan& plan, const TablePlan::Cell& cell, AlikeCells& alike,
                       float told = -1);

/// The width of a cell with every word whole, once the plan knows it. A number keeps its natural width,
/// which its column is made to hold.
double narrowest_whole(const TablePlan& plan, const TablePlan::Cell& cell);

/// A number keeps its natural width, which its column is made to hold, and so does a cell that cannot
/// break a line where no word is cut.
double narrowest_of(Pass& pass, const TablePlan& plan, const TablePlan::Cell& cell, WordCuts cuts,
                    AlikeCells& alike);

/// The width of a cell with its words longer than ten ems cut, once the plan knows it.
double narrowest_cut(const TablePlan& plan, const TablePlan::Cell& cell);

/// Measures the width of a cell with its long words cut, and keeps it where it is not its width whole.
void measure_cut(Pass& pass, TablePlan& plan, const TablePlan::Cell& cell, AlikeCells& alike);

/// Measures the narrowest widths of the cells with their long words cut, and counts them by column. The
/// natural widths were measured in columns `natural_room` wide.
void note_cut_widths(Pass& pass, TablePlan& plan, double natural_room, AlikeCells& alike);

/// Notes, once the cells are read, how the first cut is to move each (`ColumnFacts::cut_moves`), so that it
/// reads none of those that told it. The natural widths were measured in columns `natural_room` wide.
void note_cut_moves(const Pass& pass, TablePlan& plan, double natural_room);

/// Before a cell's measures change, takes back what it noted for the first cut; after, notes it again.
void forget_cut_move(TablePlan& plan, const TablePlan::Cell& cell);
void note_cut_move(TablePlan& plan, const TablePlan::Cell& cell);

/// Measures the narrowest widths of the cells, with every word whole. Only the cells that may break a line
/// are measured: the others count as narrow as they are by nature.
void note_narrowest_widths(Pass& pass, TablePlan& plan, AlikeCells& alike);

}  // namespace quorvel::flow
