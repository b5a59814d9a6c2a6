#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "foundation/rgba.h"
#include "typeset/fonts/freetype_handles.h"
#include "typeset/fonts/glyph_atlas.h"
#include "typeset/math/formula_glyphs.h"
#include "typeset/math/math_face.h"
#include "typeset/math/math_table.h"
#include "typeset/sdl_handles.h"

namespace quorvel {

/// A glyph rendered in one colour at one pixel size, a rectangle of the font's atlas.
struct MathRaster {
    AtlasPlace pixels;  ///< No texture when there is nothing to draw.
    int width = 0;      ///< Of the rectangle, which clear columns widen to whole runs of `kBlendRun`.
    int height = 0;
    int left = 0;  ///< From the pen to the bitmap's left edge.
    int top = 0;   ///< From the baseline up to the bitmap's top edge.
};

/// The OpenType font in which formulas are set and drawn. For one thread only.
class MathFont final : public MathFace {
public:
    /// Opens a font file, with or without a MATH table. Without a renderer it only measures.
    bool load(const std::string& path, SDL_Renderer* renderer);

    /// Whether the font brought its own MATH table.
    bool has_math() const { return has_math_; }

    GlyphId glyph(char32_t cp) const override;
    MathGlyph metrics(GlyphId glyph) const override;
    const MathConstants& constants() const override { return table_.constants; }
    std::vector<GlyphVariant> variants(GlyphId glyph, StretchAxis axis) const override;
    std::span<const MathPart> assembly(GlyphId glyph, StretchAxis axis) const override;

    /// The glyph's image in a colour, which is sure to last only until the next call. It is drawn as it
    /// is: a renderer that must tint a texture on the way, as the software one does pixel by pixel, blends
    /// one already in its colour several times faster.
    const MathRaster& raster(GlyphId glyph, int pixel_size, Rgba color);

    /// Where the short formulas drawn in this font put its pictures.
    FormulaGlyphs& formula_glyphs() { return formula_glyphs_; }

    /// Destroys every texture; they are made again on demand.
    void drop_rasters()
    {
        raster_cache_.clear();
        atlas_.clear();
        formula_glyphs_.clear();
        rasters_ = 0;
    }

private:
    MathGlyph load_metrics(GlyphId glyph) const;
    MathRaster render(GlyphId glyph, int pixel_size, Rgba color);
    const MathTable::Construction* construction(GlyphId glyph, StretchAxis axis) const;

    LibraryHandle library_;
    FaceHandle face_;
    bool has_math_ = false;
    float units_per_em_ = 0;
    MathTable table_;
    mutable std::unordered_map<GlyphId, MathGlyph> metric_cache_;
    /// The pages of every raster: a texture costs the renderer far more to make than a glyph's pixels cost
    /// to copy, and a formula's glyphs are drawn straight into the window from a page's mirror.
    GlyphAtlas atlas_{nullptr};
    /// By glyph and pixel size, then by colour.
    std::unordered_map<std::uint64_t, std::unordered_map<std::uint32_t, MathRaster>> raster_cache_;
    std::size_t rasters_ = 0;
    FormulaGlyphs formula_glyphs_;
};

/// The data directory's math font, else an installed one; empty when there is none.
std::string find_math_font_path();

}  // namespace quorvel
