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

/// What `caret_screen_positions` answered for many carets in a layout before: where each stood, the node
/// it stood in, and the boxes as they stood then, which a later layout may have been written after.
struct CaretsPlaced {
    LayoutBoxes::Standing boxes;
    double scroll = 0;
    double height = 0;
    std::span<const NodeId> nodes;
    std::span<const CaretScreenPos> positions;
};

/// `caret_screen_pos` of many carets, whose blocks' boxes are looked for in one walk over the layout's boxes,
/// as the marks of a long document are. Where `boxes` is given, it holds for each caret the box where its
/// block may lie (`LayoutBoxes::find_each`), as the answer for a layout before left it, and is left holding
/// the box where each caret placed by its block's box was found in this one (`SIZE_MAX` for the others).
/// Where `before` is that answer too, and this layout was written after those boxes, a caret placed by a
/// box that this layout took over unmoved (`LayoutBoxes::unmoved`), in the same node, stands where it
/// stood, and its box is not looked for.
std::vector<CaretScreenPos> caret_screen_positions(const LayoutResult& layout, std::span<const Caret> carets,
                                                   double scroll, double height,
                                                   std::vector<std::size_t>* boxes = nullptr,
                                                   const CaretsPlaced* before = nullptr);

/// The place before the glyph that is nearest to a document point: first in y, then in x.
std::optional<Caret> nearest_caret(const LayoutResult& layout, double x, double y);

}  // namespace quorvel
