#pragma once

#include "layout/engine/block_dispatch.h"
#include "layout/height_hints.h"

// What stepping over a block on its hint reads of the hint, one block at a time or a run of them.

namespace quorvel::flow {

/// The width of a column as hints keep it, which tells one column from another well enough.
inline float kept_width(Column column)
{
    return static_cast<float>(column.width);
}

/// Whether a hint may stand for a block in a column, among the neighbours that it has there.
inline bool fits(const HeightHints::Hint& hint, Column column, Neighbours neighbours)
{
    return hint.measured() && hint.width == kept_width(column) && hint.neighbours == as_bits(neighbours);
}

/// The box of a block stepped over on its hint, or on a run's copy of it, from `y`.
template <typename Hint>
LayoutBox stepped_box(NodeId id, const Hint& hint, Column column, double y)
{
    return {id, column.x + hint.box_x, y + hint.box_y, hint.box_w, hint.box_h};
}

/// Where a block stepped over on its hint from `y` ends.
template <typename Hint>
double stepped_bottom(const Hint& hint, double y)
{
    return static_cast<double>(y + hint.advance);
}

}  // namespace quorvel::flow
