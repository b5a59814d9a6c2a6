#pragma once

#include <span>

#include "layout/engine/pass.h"

// The long column that pages are cut from is laid out in pieces. A piece is a stretch of the blocks of the
// column's flow, laid out from a top of its own at 0, with every y that it puts out rounded to ticks and then
// moved down to where the piece stands: the top of the flow and the heights of the pieces above it, each a
// whole number of ticks. So every y of the column is a whole number of ticks, and a piece stands alike
// however the sum of the heights above it is made. A piece ends after a block only where the flow carries
// nothing across to the next: no double reaching below it, no note in the margin reaching on, and no row of
// pictures that the next block may share.

namespace quorvel::flow {

/// Whether `ids` are the flow of the long column that pages are cut from, which is laid out in pieces.
bool lays_out_in_pieces(const Pass& pass, std::span<const NodeId> ids);

/// Lays out that flow from `y` in pieces, and answers where it ends.
double lay_out_in_pieces(Pass& pass, std::span<const NodeId> ids, Column column, double y);

}  // namespace quorvel::flow
