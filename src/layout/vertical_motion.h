#pragma once

#include "document/caret.h"
#include "layout/layout_result.h"

namespace quorvel {

enum class VerticalDirection { Up, Down };

/// Moves a caret to the glyph nearest to `goal_x` on the next line; false when there is no such line.
bool move_vertical(const LayoutResult& layout, Caret& caret, float goal_x, VerticalDirection direction);

inline bool move_up(const LayoutResult& layout, Caret& caret, float goal_x)
{
    return move_vertical(layout, caret, goal_x, VerticalDirection::Up);
}

inline bool move_down(const LayoutResult& layout, Caret& caret, float goal_x)
{
    return move_vertical(layout, caret, goal_x, VerticalDirection::Down);
}

}  // namespace quorvel
