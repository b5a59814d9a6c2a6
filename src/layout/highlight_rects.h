#pragma once

#include <span>
#include <vector>

#include "document/caret.h"
#include "document/document.h"
#include "layout/glyph_geometry.h"
#include "layout/glyph_index.h"

namespace quorvel {

/// One line's share of a highlight.
struct SelRect {
    double x = 0;  ///< In the document.
    double y = 0;  ///< Of the top, with the scrolling taken off.
    double w = 0;
    double h = 0;

    bool operator==(const SelRect&) const = default;
};

/// The rectangles over the selected glyphs whose baselines lie in `band`.
std::vector<SelRect> selection_rects(const Document& doc, const LayoutResult& layout,
                                     const Selection& selection, double scroll,
                                     std::span<const GlyphExtent> extents, Band band = {});

/// Likewise over every match but the current one. Each match runs forward within one block.
std::vector<SelRect> find_highlight_rects(const LayoutResult& layout, std::span<const Selection> matches,
                                          const Selection& current, double scroll,
                                          std::span<const GlyphExtent> extents, Band band = {});

}  // namespace quorvel
