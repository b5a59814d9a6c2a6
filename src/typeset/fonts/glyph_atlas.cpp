#include "typeset/fonts/glyph_atlas.h"

#include <algorithm>

#include <SDL3/SDL_render.h>

namespace quorvel {
namespace {

/// Of the largest page, unless a glyph is larger: room for a few hundred glyphs of text, a quarter of a
/// megabyte.
constexpr int kPageSide = 256;

/// Of the first page. Each next one is twice as wide and high, up to `kPageSide`: most fonts draw a few
/// dozen glyphs, in one or two of a few colours, and a large page would lie empty but for them.
constexpr int kFirstPageSide = 64;

/// Clear pixels between neighbours, so that nothing of one is ever sampled with another.
constexpr int kGap = 1;

}  // namespace

AtlasPlace GlyphAtlas::add(RgbaView pixels)
{
    if (!renderer_ || pixels.bytes.empty() || pixels.width < 1 || pixels.height < 1)
        return {};
    Page* page = pages_.empty() ? nullptr : &pages_.back();
    if (!page || !make_room(*page, pixels.width, pixels.height))
        page = new_page(pixels.width, pixels.height);
    if (!page)
        return {};
    const SDL_Rect rect{page->shelf_end, page->shelf_top, pixels.width, pixels.height};
    if (!SDL_UpdateTexture(page->texture.get(), &rect, pixels.bytes.data(), pixels.width * kRgbaChannels))
        return {};
    page->shelf_end += pixels.width + kGap;
    page->shelf_height = std::max(page->shelf_height, pixels.height);
    return {page->texture.get(), rect.x, rect.y};
}

bool GlyphAtlas::make_room(Page& page, int width, int height)
{
    if (page.shelf_end + width > page.width) {
        page.shelf_top += page.shelf_height + kGap;
        page.shelf_height = 0;
        page.shelf_end = 0;
    }
    return page.shelf_end + width <= page.width && page.shelf_top + height <= page.height;
}

GlyphAtlas::Page* GlyphAtlas::new_page(int width, int height)
{
    const int side = pages_.empty() ? kFirstPageSide : std::min(2 * pages_.back().side, kPageSide);
    Page page{.width = std::max(width, side), .height = std::max(height, side), .side = side};
    page.texture.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                         page.width, page.height));
    if (!page.texture)
        return nullptr;
    // A new texture holds whatever its memory held; the gaps between glyphs must be clear.
    const std::vector<std::uint8_t> clear(static_cast<std::size_t>(page.width) * page.height * kRgbaChannels);
    SDL_UpdateTexture(page.texture.get(), nullptr, clear.data(), page.width * kRgbaChannels);
    SDL_SetTextureBlendMode(page.texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(page.texture.get(), SDL_SCALEMODE_NEAREST);
    return &pages_.emplace_back(std::move(page));
}

}  // namespace quorvel
