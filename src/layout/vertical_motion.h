#pragma once

#include "document/caret.h"
#include "layout/layout_result.h"

namespace quorvel {

enum class VerticalDirection { Up, Down };

/// Moves a caret to the glyph nearest to `goal_x` on the next line; false when there is no such line.
bool move_vertical(const LayoutResult& layout, Caret& caret, double goal_x, VerticalDirection direction);

/// The same, where a block without text, which has no line of glyphs, is a line of its own.
bool move_vertical(const Document& doc, const LayoutResult& layout, Caret& caret, double goal_x,
                   VerticalDirection direction);

inline bool move_up(const Document& doc, const LayoutResult& layout, Caret& caret, double goal_x)
{
    return move_vertical(doc, layout, caret, goal_x, VerticalDirection::Up);
}

inline bool move_down(const Document& doc, const LayoutResult& layout, Caret& caret, double goal_x)
{
    return move_vertical(doc, layout, caret, goal_x, VerticalDirection::Down);
}

}  // namespace quorvel
