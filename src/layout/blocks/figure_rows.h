#pragma once

#include <optional>

#include "layout/engine/pass.h"

namespace quorvel::flow {

/// Sets neighbouring pictures side by side. The first of a row lays all of it out, and the others then add
/// nothing. Answers nothing for a block that is in no row, or is an image with a row to itself.
std::optional<double> layout_figure_row(Pass& pass, const Node& block, Column column, double y);

}  // namespace quorvel::flow
