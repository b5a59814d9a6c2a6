#pragma once

#include "layout/engine/pass.h"

namespace quorvel::flow {

/// In how many columns a list is set: two to four for a long list of short plain items, else one.
int list_column_count(const Pass& pass, const NodeView& list, Column column, double y);

/// Deals the items of a list out to columns of equal length, the first ones taking what is left over.
double layout_list_columns(Pass& pass, const NodeView& list, int count, Column column, double y);

}  // namespace quorvel::flow
