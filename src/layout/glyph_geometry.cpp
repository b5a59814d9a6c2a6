/*
 * Tabulates each font's reach in role order, since `extent_of` takes a role's number as its row.
 */
#include "layout/glyph_geometry.h"

#include "typeset/fonts/font_set.h"

namespace quorvel {

std::vector<GlyphExtent> glyph_extents(const FontSet& fonts)
{
    std::vector<GlyphExtent> extents;
    for (std::size_t role = 0; role < kFontRoleCount; ++role) {
        const Font& font = fonts.pick(static_cast<FontRole>(role));
        // The sign is turned to make depth positive: a descender of -4 gives a descent of 4.
        extents.push_back({static_cast<double>(font.ascender()), static_cast<double>(-font.descender())});
    }
    return extents;
}

}  // namespace quorvel
