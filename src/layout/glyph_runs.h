#pragma once

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "document/document.h"
#include "layout/glyph_geometry.h"
#include "layout/glyph_index.h"

// Where things lie in a layout, for the marks that are drawn over it.

namespace quorvel {

/// The extent of neighbouring glyphs on one line.
struct RunBounds {
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
    double baseline = 0;
};

using GlyphTest = std::function<bool(const PositionedGlyph&)>;

/// The unbroken runs of glyphs in a band that pass the test, in document order.
std::vector<RunBounds> glyph_runs(const LayoutResult& layout, Band band, std::span<const GlyphExtent> extents,
                                  const GlyphTest& test);

/// The box of a block, or none when it has none.
std::optional<LayoutBox> block_box(const LayoutResult& layout, NodeId node);
/// That box, or else that of the nearest block around it that has one.
std::optional<LayoutBox> enclosing_block_box(const Document& doc, const LayoutResult& layout, NodeId node);
/// For a block that the layout leaves out, with all around it: the box of the first block after it that the
/// layout shows, or else of the last before it. None when the layout shows nothing else.
std::optional<LayoutBox> nearest_shown_block(const Document& doc, const LayoutResult& layout, NodeId node);

}  // namespace quorvel
