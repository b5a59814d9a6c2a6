#pragma once

#include "layout/engine/pass.h"

namespace quorvel::flow {

/// Lays a cell out at its place, untouched by the floats around its table and leaving none behind. Answers
/// the bottom of its content.
float layout_cell_alone(Pass& pass, NodeId cell, BlockAlign align, Column column, float y);

/// The size of a cell's content in a column of this width. Inside a table that is itself in a cell, each
/// width is tried only once in a pass.
CellMeasure measure_cell(Pass& pass, NodeId cell, float width);

/// The width of a cell's content with a line for every word.
float narrowest_width(Pass& pass, NodeId cell);

}  // namespace quorvel::flow
