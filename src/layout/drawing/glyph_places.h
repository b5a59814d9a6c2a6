#pragma once

#include <array>

#include "layout/layout_result.h"
#include "typeset/fonts/font_set.h"

namespace quorvel {

/// How far below its baseline a line under a glyph is drawn.
inline constexpr float kUnderlineDrop = 2;

/// The height of a strike-through as a share of the font's ascent, so that it is level along a word.
inline constexpr float kStrikeHeight = 0.3f;

/// The places in the document from which a glyph's drawing takes its rows: its raster, a line under it, a
/// line through it and the patch behind it as code. Each is drawn from the whole pixel at or above it, less
/// the scroll offset, so a glyph draws the same rows wherever those whole pixels are the same.
inline std::array<double, 4> glyph_places(const PositionedGlyph& glyph, const Font& font)
{
    const auto ascender = static_cast<float>(font.ascender());
    return {glyph.y, glyph.y + kUnderlineDrop, glyph.y - kStrikeHeight * ascender, glyph.y - ascender};
}

}  // namespace quorvel
