/*
 * Turns FreeType bitmaps, or just a code point when there is no glyph, into tightly packed
 * four-byte pixels. Coverage bitmaps become white pixels whose alpha comes from a curve in a table
 * built on first use. Colour bitmaps are averaged down or up while still premultiplied, and then
 * made straight and put in red, green, blue order. The frame for a missing glyph is measured and
 * drawn from the same plan, so the size told beforehand is the size of the bitmap.
 */
#include "typeset/fonts/glyph_bitmaps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <utility>

#include <freetype/freetype.h>

namespace quorvel {
namespace {

constexpr std::uint8_t kFull = 255;
// Bends both text curves away from linear; at 1 they would leave coverage as it is.
constexpr double kTextGamma = 1.2;

// `shape` must map 0 to 1 onto 0 to 1, since the result is rounded into a byte without clamping.
template <typename Shape>
CoverageCurve tabulate(Shape shape)
{
    CoverageCurve curve{};
    for (std::size_t i = 0; i < curve.size(); ++i)
        curve[i] = static_cast<std::uint8_t>(std::lround(kFull * shape(static_cast<double>(i) / kFull)));
    return curve;
}

std::size_t byte_count(int width, int height)
{
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kRgbaChannels;
}

/// A bitmap of white pixels whose alphas `coverage(x, y)` gives.
template <typename Coverage>
RgbaBitmap white_bitmap(int width, int height, Coverage coverage)
{
    // Filling with 255 sets the colour channels for good, so the loop writes just each fourth
    // byte.
    RgbaBitmap bitmap{std::vector(byte_count(width, height), kFull), width, height};
    std::size_t alpha = kRgbaChannels - 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, alpha += kRgbaChannels)
            bitmap.bytes[alpha] = coverage(x, y);
    return bitmap;
}

/// Turns a premultiplied pixel in blue, green, red order into a straight one in red, green, blue order.
void straighten(std::span<std::uint8_t, kRgbaChannels> pixel)
{
    std::swap(pixel[0], pixel[2]);
    const int alpha = pixel.back();
    for (std::uint8_t& channel : pixel.first<3>()) {
        // Adding half the divisor rounds to nearest: channel 64 at alpha 128 gives (16320 + 64) /
        // 128 = 128. Alpha 0 has no colour to recover and would divide by zero. The clamp below
        // catches a channel larger than its alpha.
        const int straight = alpha == 0 ? 0 : (channel * kFull + alpha / 2) / alpha;
        channel = static_cast<std::uint8_t>(std::min<int>(straight, kFull));
    }
}

/// The stretch of source pixels that one output pixel covers along one axis.
struct Footprint {
    // The order of these members matters: `first` and `end` are computed from `from` and `to`,
    // which must be initialised before them. With 10 source pixels for 4 output pixels the step is
    // 2.5, so index 1 covers 2.5 to 5, pixels 2 to 4, with overlaps 0.5, 1 and 1.
    double from;
    double to;
    int first;
    int end;

    Footprint(int index, double step, int source_size)
        : from(index * step), to((index + 1) * step), first(static_cast<int>(from)),
          end(std::min(source_size, static_cast<int>(std::ceil(to))))
    {
    }

    double overlap(int pixel) const
    {
        return std::min<double>(to, pixel + 1) - std::max<double>(from, pixel);
    }
};

// Weights each source pixel by the area of it that is covered. The channels must be premultiplied,
// or the colour of clear pixels would bleed into the mean.
void append_mean(std::vector<std::uint8_t>& out, const PremultipliedView& source, Footprint columns,
                 Footprint rows)
{
    std::array<double, kRgbaChannels> sums{};
    double area = 0;
    for (int y = rows.first; y < rows.end; ++y) {
        for (int x = columns.first; x < columns.end; ++x) {
            const double weight = columns.overlap(x) * rows.overlap(y);
            const std::uint8_t* pixel = source.bytes + std::ptrdiff_t{y} * source.pitch + x * kRgbaChannels;
            for (std::size_t channel = 0; channel < sums.size(); ++channel)
                sums[channel] += weight * pixel[channel];
            area += weight;
        }
    }
    // The area is 0 when the source has no pixels along an axis; the output pixel is then clear.
    for (const double sum : sums)
        out.push_back(area > 0 ? static_cast<std::uint8_t>(std::min<long>(std::lround(sum / area), kFull))
                               : 0);
}

/// The digits 0 to F as three cells by five, row by row from the highest bit.
constexpr std::uint16_t kHexDigits[] = {0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9, 0x79CF, 0x79EF, 0x7249,
                                        0x7BEF, 0x7BCF, 0x7BED, 0x6BAE, 0x7927, 0x6B6E, 0x79E7, 0x79E4};

/// The digits of a code point in two rows, on a grid of cells with one empty cell between neighbours.
class DigitGrid {
public:
    // Four digits in two columns, or six in three for code points above 0xFFFF, padded with
    // leading zeros.
    explicit DigitGrid(char32_t cp) : cp_(cp), columns_(cp > 0xFFFF ? 3 : 2) {}

    int width() const { return columns_ * (kDigitWidth + 1) - 1; }
    int height() const { return kRows * (kDigitHeight + 1) - 1; }

    bool filled(int x, int y) const
    {
        const int digit_x = x % (kDigitWidth + 1);
        const int digit_y = y % (kDigitHeight + 1);
        // Past the right edge, `place` would run on into digits of the next row, or past the last
        // digit to a negative shift. Negative coordinates are not caught here, so callers must
        // keep them out.
        if (x >= width() || y >= height() || digit_x == kDigitWidth || digit_y == kDigitHeight)
            return false;
        const int place = y / (kDigitHeight + 1) * columns_ + x / (kDigitWidth + 1);
        // The first place holds the highest digit: for 0x20AC, place 0 shifts by 12 and gives 2,
        // and place 3 shifts by 0 and gives C.
        const char32_t digit = cp_ >> 4 * (kRows * columns_ - 1 - place) & 0xF;
        const int bit = kDigitWidth * kDigitHeight - 1 - (digit_y * kDigitWidth + digit_x);
        return (kHexDigits[digit] >> bit & 1) != 0;
    }

private:
    static constexpr int kDigitWidth = 3;
    static constexpr int kDigitHeight = 5;
    static constexpr int kRows = 2;

    char32_t cp_;
    int columns_;
};

}  // namespace

const CoverageCurve& coverage_curve(bool light)
{
    // Both curves keep 0 and 255 fixed. A coverage of 128 becomes 144 for light text and 112 for
    // dark.
    static const CoverageCurve thick = tabulate([](double x) { return std::pow(x, 1 / kTextGamma); });
    static const CoverageCurve thin = tabulate([](double x) { return 1 - std::pow(1 - x, 1 / kTextGamma); });
    return light ? thick : thin;
}

const CoverageCurve& linear_coverage()
{
    static const CoverageCurve linear = tabulate([](double x) { return x; });
    return linear;
}

RgbaBitmap coverage_glyph_bitmap(const FT_Bitmap& bitmap, const CoverageCurve& curve)
{
    const auto width = static_cast<int>(bitmap.width);
    const auto height = static_cast<int>(bitmap.rows);
    const auto row = [&](int y) { return bitmap.buffer + std::ptrdiff_t{y} * bitmap.pitch; };
    switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_GRAY:
        return white_bitmap(width, height, [&](int x, int y) { return curve[row(y)[x]]; });
    case FT_PIXEL_MODE_MONO:
        // Eight pixels to a byte, the leftmost in the highest bit: x = 10 tests mask 0x20 of byte
        // 1. The curve is not applied, as there is no partial coverage to adjust.
        return white_bitmap(width, height,
                            [&](int x, int y) { return (row(y)[x / 8] & 0x80 >> x % 8) != 0 ? kFull : 0; });
    default: return {};
    }
}

// The bitmap must hold four bytes a pixel, premultiplied, in blue, green, red, alpha order; its
// pixel mode is not checked here.
RgbaBitmap color_glyph_bitmap(const FT_Bitmap& bitmap, float scale)
{
    const PremultipliedView source{bitmap.buffer, static_cast<int>(bitmap.width),
                                   static_cast<int>(bitmap.rows), bitmap.pitch};
    if (source.width == 0 || source.height == 0)
        return {};
    const auto scaled = [scale](int length) {
        // A strong reduction still leaves one pixel: 20 at scale 0.02 rounds to 0 and is raised to
        // 1.
        return std::max(1, static_cast<int>(std::lround(scale * static_cast<float>(length))));
    };
    RgbaBitmap result{.width = scaled(source.width), .height = scaled(source.height)};
    // Resampling comes before straightening, because the mean is right just for premultiplied
    // channels.
    result.bytes = resample_premultiplied(source, result.width, result.height);
    for (std::span rest(result.bytes); !rest.empty(); rest = rest.subspan(kRgbaChannels))
        straighten(rest.first<kRgbaChannels>());
    return result;
}

namespace {

/// The frame of a missing glyph: the side of one cell of a digit, and the room around the digits.
struct BoxPlan {
    int cell;
    int inset;
    DigitGrid digits;

    // At size 28 a cell is 2 pixels and the inset 4, so four digits need 22 by 30 pixels. From
    // size 14 the inset leaves a clear cell between frame and digits; below that the digits touch
    // the frame. `cell` must be declared before `inset`, which is computed from it.
    BoxPlan(char32_t cp, int size)
        : cell(std::max(1, (size + 4) / 16)), inset(size < kSmallestSizeWithMargin ? cell : 2 * cell),
          digits(cp)
    {
    }

    int width() const { return 2 * inset + cell * digits.width(); }
    int height() const { return 2 * inset + cell * digits.height(); }

private:
    static constexpr int kSmallestSizeWithMargin = 14;
};

}  // namespace

BitmapSize missing_glyph_size(char32_t cp, int size)
{
    const BoxPlan plan(cp, size);
    return {plan.width(), plan.height()};
}

RgbaBitmap missing_glyph_bitmap(char32_t cp, int size)
{
    const BoxPlan plan(cp, size);
    const auto& [cell, inset, digits] = plan;
    const int width = plan.width();
    const int height = plan.height();
    return white_bitmap(width, height, [&](int x, int y) {
        // The distance to the nearest edge, so the frame is one cell thick on all four sides.
        const bool on_frame = std::min({x, y, width - 1 - x, height - 1 - y}) < cell;
        // The comparisons with `inset` must come first: division truncates towards zero, so with
        // cells of 2 pixels an offset of -1 would count as cell 0.
        const bool on_digit =
            x >= inset && y >= inset && digits.filled((x - inset) / cell, (y - inset) / cell);
        return on_frame || on_digit ? kFull : 0;
    });
}

std::vector<std::uint8_t> resample_premultiplied(const PremultipliedView& source, int width, int height)
{
    std::vector<std::uint8_t> result;
    if (width <= 0 || height <= 0)
        return result;
    result.reserve(byte_count(width, height));
    const double step_x = static_cast<double>(source.width) / width;
    const double step_y = static_cast<double>(source.height) / height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            append_mean(result, source, {x, step_x, source.width}, {y, step_y, source.height});
    return result;
}

RgbaBitmap padded_to_blend_runs(RgbaBitmap bitmap)
{
    // Rounds up to a multiple of the run: 13 becomes 20 / 8 * 8 = 16, and 16 stays 16.
    const int width = (bitmap.width + kBlendRun - 1) / kBlendRun * kBlendRun;
    if (width == bitmap.width || bitmap.bytes.empty())
        return bitmap;
    const auto row = static_cast<std::size_t>(bitmap.width) * kRgbaChannels;
    const auto padded_row = static_cast<std::size_t>(width) * kRgbaChannels;
    // The vector starts zeroed, which makes the added columns clear; the loop copies just the old
    // part of each row.
    std::vector<std::uint8_t> bytes(padded_row * static_cast<std::size_t>(bitmap.height));
    for (std::size_t y = 0; y < static_cast<std::size_t>(bitmap.height); ++y)
        std::copy_n(bitmap.bytes.begin() + static_cast<std::ptrdiff_t>(y * row), row,
                    bytes.begin() + static_cast<std::ptrdiff_t>(y * padded_row));
    return {std::move(bytes), width, bitmap.height};
}

}  // namespace quorvel
