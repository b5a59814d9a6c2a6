/*
 * Answers the math layout's questions about a font from a FreeType face and its parsed MATH table,
 * and renders glyphs into an atlas for drawing. Loading comes first, since it fills the face, the
 * units per em and the table that everything else reads. Measuring goes through a metrics cache in
 * em; drawing goes through a raster cache keyed by glyph, pixel size and colour. Rasters, atlas
 * and formula pictures are dropped together, because the cached entries name places in the atlas.
 */
#include "typeset/math/math_font.h"

#include <optional>
#include <utility>

#include <freetype/freetype.h>

#include "foundation/user_dirs.h"
#include "typeset/fonts/font_discovery.h"
#include "typeset/fonts/glyph_bitmaps.h"

namespace quorvel {
namespace {

constexpr std::string_view kFamilies[] = {
    "Latin Modern Math",    "STIX Two Math",  "Libertinus Math", "XITS Math", "TeX Gyre Pagella Math",
    "TeX Gyre Termes Math", "Asana Math",     "Cambria Math",    "Fira Math", "DejaVu Math TeX Gyre",
    "IBM Plex Math",        "Noto Sans Math",
};

constexpr float kDefaultUnitsPerEm = 1000;

/// A MATH table of this size or less has no room for anything after its header.
constexpr std::size_t kEmptyTableSize = 12;

// Checked before a raster is added, so the cache can reach one more than this before it is
// emptied.
constexpr std::size_t kMaxRasters = 4000;

std::optional<float> value_for(const std::unordered_map<GlyphId, float>& values, GlyphId glyph)
{
    const auto found = values.find(glyph);
    return found == values.end() ? std::nullopt : std::optional(found->second);
}

}  // namespace

bool MathFont::load(const std::string& path, SDL_Renderer* renderer)
{
    // Must come before the atlas is replaced: cached rasters and formula pictures refer to places
    // in the old one.
    drop_rasters();
    atlas_ = GlyphAtlas(renderer);
    metric_cache_.clear();
    table_ = {};
    has_math_ = false;

    if (!library_)
        library_ = open_freetype();
    face_ = open_face(library_, {path});
    // A failure leaves no face and a default table, so lookups then give glyph 0, zero metrics and
    // empty rasters.
    if (!face_)
        return false;

    units_per_em_ = face_->units_per_EM == 0 ? kDefaultUnitsPerEm : face_->units_per_EM;
    const std::vector<std::uint8_t> bytes = sfnt_table(face_, "MATH");
    has_math_ = bytes.size() > kEmptyTableSize;
    if (has_math_)
        table_ = parse_math_table(bytes, units_per_em_);
    return true;
}

GlyphId MathFont::glyph(char32_t cp) const
{
    return face_ ? FT_Get_Char_Index(face_.get(), cp) : 0;
}

MathGlyph MathFont::metrics(GlyphId glyph) const
{
    // A glyph that fails to load is kept with zero metrics too, and is not tried again until the
    // next load.
    const auto [place, is_new] = metric_cache_.try_emplace(glyph);
    if (is_new)
        place->second = load_metrics(glyph);
    return place->second;
}

std::vector<GlyphVariant> MathFont::variants(GlyphId glyph, StretchAxis axis) const
{
    const MathGlyph own = metrics(glyph);
    std::vector<GlyphVariant> all{
        {glyph, axis == StretchAxis::Vertical ? own.ascent + own.depth : own.advance}};
    // The glyph itself already stands first, so a table that lists it among its own variants must
    // not add it twice.
    if (const MathTable::Construction* known = construction(glyph, axis))
        for (const GlyphVariant& variant : known->variants)
            if (variant.glyph != glyph)
                all.push_back(variant);
    return all;
}

std::span<const MathPart> MathFont::assembly(GlyphId glyph, StretchAxis axis) const
{
    const MathTable::Construction* known = construction(glyph, axis);
    return known ? known->parts : std::span<const MathPart>{};
}

const MathRaster& MathFont::raster(GlyphId glyph, int pixel_size, Rgba color)
{
    // The glyph fills the high half and the size the low: glyph 5 at 20 pixels gives 0x500000014.
    const std::uint64_t key = std::uint64_t{glyph} << 32 | static_cast<std::uint32_t>(pixel_size);
    const std::uint32_t tint = color.rgb() << 8 | color.a;
    if (const auto sized = raster_cache_.find(key); sized != raster_cache_.end())
        if (const auto cached = sized->second.find(tint); cached != sized->second.end())
            return cached->second;
    // This clears the formula pictures as well, which is why draw_formula compares the count of
    // clears before and after gathering.
    if (rasters_ > kMaxRasters)
        drop_rasters();
    ++rasters_;
    return raster_cache_[key].emplace(tint, render(glyph, pixel_size, color)).first->second;
}

MathGlyph MathFont::load_metrics(GlyphId glyph) const
{
    // Unscaled loading gives design units, so the metrics do not depend on the pixel size that
    // render last set on the shared face.
    if (!face_ || FT_Load_Glyph(face_.get(), glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != FT_Err_Ok)
        return {};
    const FT_Glyph_Metrics& design = face_->glyph->metrics;
    const auto em = [this](FT_Pos units) { return static_cast<float>(units) / units_per_em_; };
    return {.advance = em(design.horiAdvance),
            .ascent = em(design.horiBearingY),
            .depth = em(design.height - design.horiBearingY),
            .bearing_x = em(design.horiBearingX),
            .ink_width = em(design.width),
            .italic = value_for(table_.italics, glyph).value_or(0.0f),
            .top_accent = value_for(table_.top_accents, glyph)};
}

MathRaster MathFont::render(GlyphId glyph, int pixel_size, Rgba color)
{
    if (!face_ || pixel_size <= 0)
        return {};
    FT_Set_Pixel_Sizes(face_.get(), 0, static_cast<FT_UInt>(pixel_size));
    if (FT_Load_Glyph(face_.get(), glyph, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) !=
        FT_Err_Ok)
        return {};
    const FT_GlyphSlotRec& slot = *face_->glyph;
    RgbaBitmap bitmap = coverage_glyph_bitmap(slot.bitmap, linear_coverage());
    // White with its coverage as alpha, made the colour with the colour's alpha over the coverage, as a
    // renderer tints it.
    constexpr auto kChannels = static_cast<std::size_t>(kRgbaChannels);
    for (std::size_t at = 0; at + kChannels <= bitmap.bytes.size(); at += kChannels) {
        std::uint8_t* pixel = &bitmap.bytes[at];
        pixel[0] = color.r;
        pixel[1] = color.g;
        pixel[2] = color.b;
        // The product is worked out as int, so it cannot overflow a byte before the division; an
        // opaque colour leaves the coverage as it was.
        pixel[3] = static_cast<std::uint8_t>(pixel[3] * color.a / Rgba::kOpaque);
    }
    bitmap = padded_to_blend_runs(std::move(bitmap));
    // The slot still describes this glyph, as no other is loaded in between; its left and top are
    // used unchanged after the padding.
    return {.pixels = atlas_.add(bitmap.view()),
            .width = bitmap.width,
            .height = bitmap.height,
            .left = slot.bitmap_left,
            .top = slot.bitmap_top};
}

// The pointer leads into the table, so it and the spans made from it hold only until the next
// load.
const MathTable::Construction* MathFont::construction(GlyphId glyph, StretchAxis axis) const
{
    const auto& constructions = axis == StretchAxis::Vertical ? table_.vertical : table_.horizontal;
    const auto found = constructions.find(glyph);
    return found == constructions.end() ? nullptr : &found->second;
}

std::string find_math_font_path()
{
    if (std::string bundled = data_file("fonts/latinmodern-math.otf"); !bundled.empty())
        return bundled;
    // The first family found wins, so the order of the list is the order of preference.
    for (const std::string_view family : kFamilies)
        if (const FontFace face = fontconfig_find_face(family); !face.empty())
            return face.path;
    return {};
}

}  // namespace quorvel
