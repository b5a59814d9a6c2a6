#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "document/caret.h"
#include "layout/layout_result.h"

namespace quorvel {

/// How far a font reaches above and below its baseline, both as positive pixels.
struct GlyphExtent {
    double ascent = 0;
    double descent = 0;
};

/// The extent of the font of each `FontRole`.
std::vector<GlyphExtent> glyph_extents(const FontSet& fonts);

/// The row of a role in a table that is not empty; the first row for a role beyond it.
inline GlyphExtent extent_of(std::span<const GlyphExtent> extents, FontRole role)
{
    const auto row = static_cast<std::size_t>(role);
    return extents[row < extents.size() ? row : 0];
}

/// Two y that differ by less than this are the same.
inline constexpr double kHalfPixel = 0.5;

/// The width that counts for a glyph without an advance.
inline constexpr double kNominalGlyphWidth = 8;

/// The caret before a glyph.
inline Caret place_of(const PositionedGlyph& glyph)
{
    return {glyph.node, glyph.span, glyph.offset};
}

inline double glyph_width(const PositionedGlyph& glyph)
{
    return glyph.advance > 0 ? glyph.advance : kNominalGlyphWidth;
}

inline bool on_same_line(const PositionedGlyph& a, const PositionedGlyph& b)
{
    return std::abs(a.y - b.y) < kHalfPixel;
}

/// The glyph after a glyph, if it is of the same node and on the same line; else null.
inline const PositionedGlyph* next_on_line(const LayoutResult& layout, std::uint32_t number)
{
    if (number + 1 >= layout.glyphs.size())
        return nullptr;
    const PositionedGlyph& glyph = layout.glyphs[number];
    const PositionedGlyph& next = layout.glyphs[number + 1];
    return next.node == glyph.node && on_same_line(glyph, next) ? &next : nullptr;
}

}  // namespace quorvel
