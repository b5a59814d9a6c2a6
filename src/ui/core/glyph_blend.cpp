#include "ui/core/glyph_blend.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvel::imgui_sdl3 {
namespace {

/// One part times another, over 255, as the renderer reckons it in sixteen bits.
constexpr std::uint32_t times_over_255(std::uint32_t one, std::uint32_t other)
{
    std::uint32_t product = one * other + 1;
    product += product >> 8;
    return product >> 8;
}

std::uint8_t byte_of(float part)
{
    return static_cast<std::uint8_t>(std::lround(std::clamp(part, 0.0F, 1.0F) * 255.0F));
}

}  // namespace

TintBytes tint_bytes(const SDL_FColor& color)
{
    return {byte_of(color.r), byte_of(color.g), byte_of(color.b), byte_of(color.a)};
}

bool blended_as_tinted(TintBytes tint)
{
    return tint != TintBytes{};
}

void tinted_for_blend(std::span<const std::uint32_t> pixels, TintBytes tint, std::vector<std::uint32_t>& into)
{
    const bool colored = (tint.r & tint.g & tint.b) != 255;
    const bool faded = tint.a != 255;
    into.resize(pixels.size());
    for (std::size_t at = 0; at < pixels.size(); ++at) {
        const std::uint32_t pixel = pixels[at];
        std::uint32_t alpha = pixel >> 24;
        std::uint32_t red = (pixel >> 16) & 0xFF;
        std::uint32_t green = (pixel >> 8) & 0xFF;
        std::uint32_t blue = pixel & 0xFF;
        if (colored) {
            red = times_over_255(red, tint.r);
            green = times_over_255(green, tint.g);
            blue = times_over_255(blue, tint.b);
        }
        if (faded)
            alpha = times_over_255(alpha, tint.a);
        if (alpha < 255) {
            red = times_over_255(red, alpha);
            green = times_over_255(green, alpha);
            blue = times_over_255(blue, alpha);
        }
        into[at] = alpha << 24 | red << 16 | green << 8 | blue;
    }
}

namespace {

/// One pixel laid on another. A clear pixel leaves the target's parts as they are: 255 parts left of each,
/// and nothing added.
std::uint32_t blended(std::uint32_t pixel, std::uint32_t under)
{
    const std::uint32_t left = 255 - (pixel >> 24);
    const std::uint32_t red = times_over_255(left, (under >> 16) & 0xFF) + ((pixel >> 16) & 0xFF);
    const std::uint32_t green = times_over_255(left, (under >> 8) & 0xFF) + ((pixel >> 8) & 0xFF);
    const std::uint32_t blue = times_over_255(left, under & 0xFF) + (pixel & 0xFF);
    // The blit writes no alpha of the target's own.
    return red << 16 | green << 8 | blue;
}

#if defined(__SSE2__)
/// Two pixels, each part in a sixteen-bit lane, laid on two others as `blended` does.
__m128i blended_pair(__m128i pixels, __m128i under)
{
    const __m128i full = _mm_set1_epi16(255);
    const __m128i one = _mm_set1_epi16(1);
    // Each pixel's alpha in all four of its lanes.
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(pixels, 0xFF), 0xFF);
    __m128i parts = _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(full, alpha), under), one);
    parts = _mm_srli_epi16(_mm_add_epi16(parts, _mm_srli_epi16(parts, 8)), 8);
    return _mm_add_epi16(parts, pixels);
}

/// Four pixels laid on four others as `blended` does.
void blend_four(const std::uint32_t* pixels, std::uint32_t* target)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i from = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
    const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target));
    const __m128i low = blended_pair(_mm_unpacklo_epi8(from, zero), _mm_unpacklo_epi8(under, zero));
    const __m128i high = blended_pair(_mm_unpackhi_epi8(from, zero), _mm_unpackhi_epi8(under, zero));
    const __m128i colors = _mm_and_si128(_mm_packus_epi16(low, high), _mm_set1_epi32(0xFFFFFF));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target), colors);
}
#endif

}  // namespace

void blend_tinted(const std::uint32_t* pixels, int pitch, SDL_Surface* surface, const SDL_Rect& onto)
{
    auto* row = reinterpret_cast<std::byte*>(surface->pixels) +
                static_cast<std::ptrdiff_t>(onto.y) * surface->pitch +
                static_cast<std::ptrdiff_t>(onto.x) * static_cast<std::ptrdiff_t>(sizeof(std::uint32_t));
    for (int y = 0; y < onto.h; ++y, row += surface->pitch, pixels += pitch) {
        auto* target = reinterpret_cast<std::uint32_t*>(row);
        int x = 0;
#if defined(__SSE2__)
        for (; x + 4 <= onto.w; x += 4)
            blend_four(pixels + x, target + x);
#endif
        for (; x < onto.w; ++x)
            target[x] = blended(pixels[x], target[x]);
    }
}

}  // namespace quorvel::imgui_sdl3
