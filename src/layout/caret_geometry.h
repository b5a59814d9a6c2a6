#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "document/caret.h"
#include "layout/layout_result.h"

namespace quorvel {

/// Where a caret is drawn.
struct CaretScreenPos {
    double x = 0;  ///< In the document.
    double y = 0;  ///< Of the baseline, with the scrolling taken off.
    double height = 0;
    bool valid = false;  ///< False when the layout knows nothing of the caret's node.
};

/// Finds a caret by its glyphs, else by a line outside the laid-out band, else by the box of its block.
CaretScreenPos caret_screen_pos(const LayoutResult& layout, Caret caret, double scroll, double height);

/// `caret_screen_pos` of many carets, whose blocks' boxes are looked for in one walk over the layout's boxes,
/// as the marks of a long document are. Where `boxes` is given, it holds for each caret the box where its
/// block may lie (`LayoutBoxes::find_each`), as the answer for a layout before left it, and is left holding
/// the box where each caret placed by its block's box was found in this one (`SIZE_MAX` for the others).
std::vector<CaretScreenPos> caret_screen_positions(const LayoutResult& layout, std::span<const Caret> carets,
                                                   double scroll, double height,
                                                   std::vector<std::size_t>* boxes = nullptr);

/// The place before the glyph that is nearest to a document point: first in y, then in x.
std::optional<Caret> nearest_caret(const LayoutResult& layout, double x, double y);

}  // namespace quorvel
