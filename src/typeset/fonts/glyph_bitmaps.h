#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "typeset/sdl_handles.h"

struct FT_Bitmap_;

// The pixels of glyphs. All but colour glyphs are white, with their coverage as alpha, so that one
// texture serves every text colour.

namespace quorvel {

/// The software renderer blends a row this many pixels at a time, and what is left of it by a slower way.
inline constexpr int kBlendRun = 8;

/// Widens a bitmap with clear columns to whole runs of the blend, which leave the pixels under them as
/// they were and spare the blend its slow way with the rest of each row.
RgbaBitmap padded_to_blend_runs(RgbaBitmap bitmap);

/// The alpha for each degree of coverage.
using CoverageCurve = std::array<std::uint8_t, 256>;

/// Thickens partly covered pixels for light text and thins them for dark text, so that both look as heavy.
const CoverageCurve& coverage_curve(bool light);

/// Leaves coverage as it is.
const CoverageCurve& linear_coverage();

/// The pixels of a one-bit or eight-bit FreeType bitmap; none for a bitmap of another depth.
RgbaBitmap coverage_glyph_bitmap(const FT_Bitmap_& bitmap, const CoverageCurve& curve);

/// The pixels of a FreeType colour bitmap, scaled.
RgbaBitmap color_glyph_bitmap(const FT_Bitmap_& bitmap, float scale);

/// A frame around the hexadecimal digits of a code point, to go with text of a pixel size.
RgbaBitmap missing_glyph_bitmap(char32_t cp, int size);

/// The width and height of that frame, known without drawing it.
struct BitmapSize {
    int width = 0;
    int height = 0;
};
BitmapSize missing_glyph_size(char32_t cp, int size);

/// Borrowed pixels of four premultiplied channels.
struct PremultipliedView {
    const std::uint8_t* bytes = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;  ///< Bytes from one row to the next.
};

/// The pixels at another size, each the mean of the area it covers. The channels keep their order.
std::vector<std::uint8_t> resample_premultiplied(const PremultipliedView& source, int width, int height);

}  // namespace quorvel
