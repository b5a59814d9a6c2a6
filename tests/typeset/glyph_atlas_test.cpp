#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "support/heap_figures.h"
#include "support/software_canvas.h"
#include "typeset/fonts/glyph_atlas.h"

namespace quorvel {
namespace {

constexpr int kGlyphWidth = 24;
constexpr int kGlyphHeight = 20;

/// Reads a texture's pixels as the renderer holds them, ink and clear alike, by copying it over a sheet.
std::vector<std::uint32_t> pixels_of(test::SoftwareCanvas& canvas, SDL_Texture* texture)
{
    float w = 0;
    float h = 0;
    SDL_GetTextureSize(texture, &w, &h);
    SDL_Renderer* renderer = canvas.renderer();
    SDL_SetRenderDrawColor(renderer, 90, 90, 90, 255);
    SDL_RenderClear(renderer);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    const SDL_FRect place{0, 0, w, h};
    SDL_RenderTexture(renderer, texture, nullptr, &place);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    const SDL_Rect area{0, 0, static_cast<int>(w), static_cast<int>(h)};
    const SurfaceHandle read(SDL_RenderReadPixels(renderer, &area));
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < read->h; ++y)
        for (int x = 0; x < read->w; ++x) {
            Uint8 r = 0, g = 0, b = 0, a = 0;
            SDL_ReadSurfacePixel(read.get(), x, y, &r, &g, &b, &a);
            pixels.push_back(std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b);
        }
    return pixels;
}

// Each page, of every size, is clear but where glyphs were put, even in memory that held ink before.
TEST(GlyphAtlas, LeavesEveryPageClearButWhereItsGlyphsAre)
{
    test::SoftwareCanvas canvas(300, 300);
    const std::vector<std::uint8_t> ink(256 * 256 * 4, 0xFF);
    for (const int side : {64, 128, 256, 256, 64, 128}) {
        const TextureHandle inked(SDL_CreateTexture(canvas.renderer(), SDL_PIXELFORMAT_RGBA32,
                                                    SDL_TEXTUREACCESS_STATIC, side, side));
        SDL_UpdateTexture(inked.get(), nullptr, ink.data(), side * 4);
    }

    GlyphAtlas atlas(canvas.renderer());
    const std::vector<std::uint8_t> glyph(kGlyphWidth * kGlyphHeight * 4, 0xFF);
    struct Placed {
        SDL_Texture* page;
        int x;
        int y;
    };
    std::vector<Placed> placed;
    while (atlas.pages() < 4) {
        const AtlasPlace place = atlas.add({glyph, kGlyphWidth, kGlyphHeight});
        ASSERT_NE(place.texture, nullptr);
        placed.push_back({place.texture, place.x, place.y});
    }
    // The page after the first three, of the largest size, holds a glyph alone.
    std::vector<SDL_Texture*> pages;
    for (const Placed& glyph_placed : placed)
        if (pages.empty() || pages.back() != glyph_placed.page)
            pages.push_back(glyph_placed.page);
    ASSERT_EQ(pages.size(), 4u);
    for (SDL_Texture* page : pages) {
        float w = 0;
        float h = 0;
        SDL_GetTextureSize(page, &w, &h);
        const std::vector<std::uint32_t> pixels = pixels_of(canvas, page);
        const auto width = static_cast<int>(w);
        for (int y = 0; y < static_cast<int>(h); ++y)
            for (int x = 0; x < width; ++x) {
                bool inked = false;
                for (const Placed& at : placed)
                    inked = inked || (at.page == page && x >= at.x && x < at.x + kGlyphWidth && y >= at.y &&
                                      y < at.y + kGlyphHeight);
                ASSERT_EQ(pixels[static_cast<std::size_t>(y * width + x)], inked ? 0xFFFFFFu : 0u)
                    << "page " << w << " at " << x << ", " << y;
            }
    }
}

// With the software renderer a page's pixels are held once, by its texture, and its mirror shows them:
// a glyph blended from the mirror is the glyph that the renderer's copy draws.
TEST(GlyphAtlas, HoldsAPagesPixelsOnceAndItsMirrorShowsThem)
{
    test::SoftwareCanvas canvas(300, 300);
    GlyphAtlas atlas(canvas.renderer());
    // A glyph larger than any page makes a page of its own size.
    constexpr int kSide = 300;
    std::vector<std::uint8_t> glyph(std::size_t{kSide} * kSide * 4);
    for (std::size_t i = 0; i < glyph.size(); ++i)
        glyph[i] = static_cast<std::uint8_t>(i * 7 % 251);
    const std::size_t before = test::allocated();
    const AtlasPlace place = atlas.add({glyph, kSide, kSide});
    const std::size_t taken = test::allocated() - before;
    ASSERT_NE(place.texture, nullptr);
    ASSERT_NE(place.surface, nullptr);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            std::uint8_t shown[4] = {};
            SDL_ReadSurfacePixel(place.surface, place.x + x, place.y + y, &shown[0], &shown[1], &shown[2],
                                 &shown[3]);
            const std::uint8_t* put = glyph.data() + (static_cast<std::size_t>(y) * kSide + x) * 4;
            ASSERT_TRUE(std::equal(shown, shown + 4, put)) << x << ", " << y;
        }
    if (taken == 0)
        GTEST_SKIP() << "the allocator here does not tell what it holds";
    EXPECT_LT(taken, glyph.size() * 3 / 2);
}

}  // namespace
}  // namespace quorvel
