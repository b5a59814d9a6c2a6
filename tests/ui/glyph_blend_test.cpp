#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include "support/software_canvas.h"
#include "typeset/sdl_handles.h"
#include "ui/core/glyph_blend.h"

namespace quorvel::test {
namespace {

using imgui_sdl3::TintBytes;

constexpr int kSide = 256;

/// A colour as the chrome hands it to the renderer: each part of 255 as a float.
SDL_FColor float_color(TintBytes tint)
{
    constexpr float kPart = 1.0F / 255.0F;
    return {static_cast<float>(tint.r) * kPart, static_cast<float>(tint.g) * kPart,
            static_cast<float>(tint.b) * kPart, static_cast<float>(tint.a) * kPart};
}

/// The rectangles that a row of glyphs of a few pixels' widths makes across the sheet, cut at its edges.
std::vector<SDL_Rect> strips(int top, int height)
{
    std::vector<SDL_Rect> all;
    for (int x = 0, width = 1; x < kSide; x += width, width = width % 9 + 1)
        all.push_back({x, top, std::min(width, kSide - x), height});
    return all;
}

// The chrome blends its glyphs into the window by the renderer's own arithmetic, so they must leave it as
// the renderer's blend of the same pixels in the same tint leaves it: every alpha against every value of a
// part, over targets at random, in every value of each part of the tint, faded and not, and in rectangles of
// every width up to nine pixels, as glyphs are, and at any place in a row.
TEST(GlyphBlend, LeavesTheWindowAsTheRenderersBlendOfTheTintedGlyph)
{
    SoftwareCanvas canvas(kSide, kSide);
    SDL_Renderer* const renderer = canvas.renderer();
    // A column for each alpha, a row for each value of a part; the parts differ from one another.
    std::vector<std::uint32_t> glyph(static_cast<std::size_t>(kSide * kSide));
    for (std::uint32_t y = 0; y < kSide; ++y)
        for (std::uint32_t x = 0; x < kSide; ++x)
            glyph[y * kSide + x] = x << 24 | y << 16 | (255 - y) << 8 | ((y * 97) & 0xFF);
    const TextureHandle texture(
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kSide, kSide));
    ASSERT_TRUE(texture);
    ASSERT_TRUE(SDL_UpdateTexture(texture.get(), nullptr, glyph.data(), kSide * 4));
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    const TextureHandle under(
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide));
    ASSERT_TRUE(under);
    SDL_SetTextureBlendMode(under.get(), SDL_BLENDMODE_NONE);

    std::vector<TintBytes> tints = {{0, 0, 0, 255},       {17, 34, 51, 255},   {254, 253, 1, 255},
                                    {255, 255, 255, 254}, {100, 200, 30, 128}, {255, 255, 254, 255},
                                    {3, 128, 255, 1},     {0, 0, 0, 0},        {64, 64, 64, 200}};
    for (int part = 0; part < 255; ++part) {
        const auto value = static_cast<std::uint8_t>(part);
        tints.push_back({value, static_cast<std::uint8_t>(255 - part), 255, 255});
        tints.push_back({255, value, 255, value});
    }
    std::mt19937 random(87);
    std::vector<std::uint32_t> noise(glyph.size());
    std::vector<std::uint32_t> tinted;
    for (const TintBytes tint : tints) {
        ASSERT_TRUE(imgui_sdl3::blended_as_tinted(tint));
        for (std::uint32_t& pixel : noise)
            pixel = random();
        SDL_UpdateTexture(under.get(), nullptr, noise.data(), kSide * 4);
        SDL_RenderTexture(renderer, under.get(), nullptr, nullptr);
        std::vector<std::uint32_t> expected = canvas.words();
        const SDL_FColor color = float_color(tint);
        SDL_SetTextureColorModFloat(texture.get(), color.r, color.g, color.b);
        SDL_SetTextureAlphaModFloat(texture.get(), color.a);
        const SurfaceHandle sheet(
            SDL_CreateSurfaceFrom(kSide, kSide, SDL_PIXELFORMAT_XRGB8888, expected.data(), kSide * 4));
        ASSERT_TRUE(sheet);
        imgui_sdl3::tinted_for_blend(glyph, imgui_sdl3::tint_bytes(color), tinted);
        // Each band's glyphs lie a pixel further along than the band's above, so that a run of four
        // pixels starts at every place.
        for (int band = 0; band < 4; ++band) {
            const int top = band * kSide / 4;
            for (SDL_Rect strip : strips(top, kSide / 4)) {
                strip.x = (strip.x + band) % kSide;
                strip.w = std::min(strip.w, kSide - strip.x);
                const SDL_FRect place{static_cast<float>(strip.x), static_cast<float>(strip.y),
                                      static_cast<float>(strip.w), static_cast<float>(strip.h)};
                SDL_RenderTexture(renderer, texture.get(), &place, &place);
                imgui_sdl3::blend_tinted(tinted.data() + strip.y * kSide + strip.x, kSide, sheet.get(),
                                         strip);
            }
        }
        const std::vector<std::uint32_t> seen = canvas.words();
        int differing = 0;
        for (std::size_t at = 0; at < seen.size(); ++at)
            differing += seen[at] != expected[at] ? 1 : 0;
        EXPECT_EQ(differing, 0) << "in the tint " << int{tint.r} << ", " << int{tint.g} << ", " << int{tint.b}
                                << ", " << int{tint.a};
    }
    // Untinted and opaque, the renderer blends by another blit, which rounds otherwise.
    EXPECT_FALSE(imgui_sdl3::blended_as_tinted(imgui_sdl3::tint_bytes({1, 1, 1, 1})));
}

}  // namespace
}  // namespace quorvel::test
