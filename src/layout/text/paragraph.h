#pragma once

#include "layout/text/paragraph_text.h"

namespace quorvel::flow {

/// The share of the font's height that follows a paragraph's last line.
inline constexpr double kClosingGap = 0.2;

/// Breaks runs into lines and sets those in view; the others leave only their `LineStart`.
double layout_paragraph(Pass& pass, Paragraph paragraph, Column column, double y);

/// Lays out a node's own text in a font of the caller's choice.
double layout_text(Pass& pass, const NodeView& node, BlockRole role, FontRole font, Column column, double y);

/// Lays out a node's own text in the font of a role.
double layout_role_text(Pass& pass, const NodeView& node, BlockRole role, Column column, double y);

/// Lays out a node's own text and its child blocks below it. With children, no text takes no line.
double layout_text_and_children(Pass& pass, const NodeView& node, BlockRole role, Column column, double y);

}  // namespace quorvel::flow
