/*
 * Finds a substitute face for a character that a font lacks. A search asks the open faces first,
 * then opens further candidates one by one until one has the character, and falls back on SVG-only
 * faces last. Faces stay open, and each is sized when it is opened and again whenever the font's
 * size changes.
 */
#include "typeset/fonts/fallback_faces.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <utility>

#include <freetype/freetype.h>

#include "typeset/fonts/font_discovery.h"

namespace quorvel {
namespace {

/// FreeType gives the size of a strike in 64ths of a pixel.
constexpr FT_Pos kStrikeUnitsPerPixel = 64;

/// Selects the smallest strike that need not be enlarged, else the largest, and returns the scale for it.
float select_strike(FT_Face face, int size)
{
    const std::span strikes(face->available_sizes, static_cast<std::size_t>(face->num_fixed_sizes));
    if (strikes.empty() || size < 1)
        return 1;
    const FT_Pos wanted = size * kStrikeUnitsPerPixel;
    const auto best = std::ranges::min_element(strikes, {}, [wanted](const FT_Bitmap_Size& strike) {
        // Strikes that are too small sort last, then the nearest wins. For size 20, wanted is
        // 1280: of strikes at 1024 and 2048 the larger is chosen, with scale 1280 / 2048 = 0.625.
        return std::pair(strike.y_ppem < wanted, std::abs(strike.y_ppem - wanted));
    });
    FT_Select_Size(face, static_cast<FT_Int>(best - strikes.begin()));
    return best->y_ppem < 1 ? 1 : static_cast<float>(wanted) / static_cast<float>(best->y_ppem);
}

void resize(FallbackFace& fallback, int size)
{
    if (FT_IS_SCALABLE(fallback.face))
        FT_Set_Pixel_Sizes(fallback.face.get(), 0, static_cast<FT_UInt>(std::max(size, 0)));
    else
        fallback.scale = select_strike(fallback.face.get(), size);
}

bool can_be_sized(const FaceHandle& face)
{
    return FT_IS_SCALABLE(face) || (FT_HAS_COLOR(face) && face->num_fixed_sizes > 0);
}

bool is_svg_only(const FaceHandle& face)
{
    const auto has = [&](std::string_view tag) { return sfnt_table_size(face, tag) > 0; };
    // A face that also has a bitmap or layered colour table can draw colour without its SVG
    // glyphs.
    return FT_HAS_COLOR(face) && has("SVG ") && !has("CBDT") && !has("sbix") && !has("COLR");
}

}  // namespace

FallbackFaces::FallbackFaces(const LibraryHandle& library, FontFace own_face)
    : library_(library), own_face_(std::move(own_face))
{
}

void FallbackFaces::set_size(int size)
{
    size_ = size;
    for (FallbackFace& fallback : open_)
        resize(fallback, size);
}

const FallbackFace* FallbackFaces::find(char32_t cp)
{
    const auto covers = [cp](const FallbackFace& fallback) {
        return FT_Get_Char_Index(fallback.face.get(), cp) != 0;
    };
    for (const FallbackFace& fallback : open_)
        if (!fallback.svg_only && covers(fallback))
            return &fallback;
    // Null from open also means a face already open, which the loop above has asked.
    for (const FontFace& candidate : fallback_font_faces())
        if (const FallbackFace* opened = open(candidate); opened && !opened->svg_only && covers(*opened))
            return opened;
    // Only SVG-only faces can still match here, as the others have all been asked.
    const auto svg_face = std::ranges::find_if(open_, covers);
    return svg_face == open_.end() ? nullptr : &*svg_face;
}

const FallbackFace* FallbackFaces::open(const FontFace& candidate)
{
    if (candidate == own_face_ || std::ranges::find(open_, candidate, &FallbackFace::source) != open_.end())
        return nullptr;
    FaceHandle face = open_face(library_, candidate);
    if (!face || !can_be_sized(face))
        return nullptr;
    const bool svg_only = is_svg_only(face);
    // Growing a deque at its end leaves its elements in place, so pointers returned earlier stay
    // valid.
    open_.push_back({.source = candidate, .face = std::move(face), .svg_only = svg_only});
    resize(open_.back(), size_);
    return &open_.back();
}

}  // namespace quorvel
