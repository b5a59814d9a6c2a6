#pragma once

#include "layout/engine/pass.h"

namespace quorvel::flow {

/// Lays a cell out at its place, untouched by the floats around its table and leaving none behind. Answers
/// the bottom of its content.
float layout_cell_alone(Pass& pass, NodeId cell, BlockAlign align, Column column, float y);

/// The size of a cell's content in a column of this width. Inside a table that is itself in a cell, each
/// width is tried only once in a pass.
CellMeasure measure_cell(Pass& pass, NodeId cell, float width);

/// Whether the narrowest form of a cell may cut a word longer than ten ems, most likely an address.
enum class WordCuts : bool { LongOnes, None };

/// The width of a cell's content with a line for every word.
float narrowest_width(Pass& pass, NodeId cell, WordCuts cuts);

}  // namespace quorvel::flow
