#pragma once

#include <vector>

#include "layout/tables/cell_measurement.h"
#include "layout/tables/table_plan.h"

// The widths of a table's columns, from what its plan knows of their cells: each column as wide as its
// cells by nature where they all fit; else between that and their narrowest, those that ask for little
// settled first; else, with long words cut, down below their narrowest.

namespace quorvel::flow {

/// The column widths of a plan whose natural widths and cells across columns are noted, measuring the
/// narrowest widths of the cells, whole and then with their long words cut, the first time that they are
/// needed; a plan kept up to date with edits keeps them counted by column.
std::vector<double> column_widths(Pass& pass, const NodeView& table, TablePlan& plan, double width,
                                  AlikeCells& alike);

/// Gives each column whose cells ask for a share of the table's width that share, but never less than its
/// words need whole; the other columns share what is left as their content asks. Where even that is more
/// than the table may take, all give way together.
std::vector<double> honour_given_widths(Pass& pass, const NodeView& table, TablePlan& plan, double width,
                                        std::vector<double> widths, AlikeCells& alike);

}  // namespace quorvel::flow
