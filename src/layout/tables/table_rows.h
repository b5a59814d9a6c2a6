#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "layout/tables/table_plan.h"

// The heights of a planned table's rows, from the heights and baselines of its cells.

namespace quorvel::flow {

/// Gives the rows of a plan the heights that its cells need: all of them, or those whose cells have
/// changed.
void settle_rows(TablePlan& plan);
void settle_rows(TablePlan& plan, std::span<const std::uint32_t> changed);

/// The height of a row that holds nothing: its padding and room for the rules.
double least_row_height(const TablePlan& plan);

/// Whether a cell is set on the baseline that the cells of its row share.
bool shares_baseline(const TablePlan::Cell& cell);

/// The cells that span several rows, those that span fewest first.
std::vector<const TablePlan::Cell*> cells_spanning_rows(const TablePlan& plan);

}  // namespace quorvel::flow
