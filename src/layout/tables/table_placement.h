#pragma once

#include "layout/engine/pass.h"
#include "layout/tables/table_plan.h"

// A planned table laid out at its place: its cells, its rules and its column handles.

namespace quorvel::flow {

/// Lays out the cells of a planned table, its rules and its column handles.
double place_table(Pass& pass, const NodeView& table, const TablePlan& plan, double x, double y);

}  // namespace quorvel::flow
