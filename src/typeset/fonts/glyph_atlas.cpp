#include "typeset/fonts/glyph_atlas.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include <SDL3/SDL_render.h>
#include <SDL3/SDL_surface.h>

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

/// Copies the pixels into a rectangle of a surface of their format.
void copy_into(SDL_Surface* surface, const SDL_Rect& rect, RgbaView pixels)
{
    const std::size_t row = static_cast<std::size_t>(pixels.width) * kRgbaChannels;
    auto* const first = static_cast<std::uint8_t*>(surface->pixels) +
                        static_cast<std::size_t>(rect.y) * surface->pitch + rect.x * kRgbaChannels;
    for (int y = 0; y < rect.h; ++y)
        std::memcpy(first + static_cast<std::size_t>(y) * surface->pitch, pixels.bytes.data() + y * row, row);
}

/// A surface over the software renderer's own pixels of a streaming texture of a format that it keeps as
/// it is, which are the texture's surface: a page's glyphs are then held once, for the renderer's copies
/// and for blending them directly alike. Nothing where the pixels cannot be reached, or where what is put
/// in the texture does not show there.
SurfaceHandle surface_over(SDL_Texture* texture, SDL_PixelFormat format)
{
    void* pixels = nullptr;
    int pitch = 0;
    if (!SDL_LockTexture(texture, nullptr, &pixels, &pitch))
        return nullptr;
    SDL_UnlockTexture(texture);
    float width = 0;
    float height = 0;
    SDL_GetTextureSize(texture, &width, &height);
    SurfaceHandle surface(
        SDL_CreateSurfaceFrom(static_cast<int>(width), static_cast<int>(height), format, pixels, pitch));
    if (!surface)
        return nullptr;
    constexpr std::array<std::uint8_t, kRgbaChannels> kProbe = {1, 2, 3, 4};
    constexpr std::array<std::uint8_t, kRgbaChannels> kClear = {};
    const SDL_Rect corner{0, 0, 1, 1};
    const bool shown = SDL_UpdateTexture(texture, &corner, kProbe.data(), kRgbaChannels) &&
                       std::memcmp(surface->pixels, kProbe.data(), kRgbaChannels) == 0;
    SDL_UpdateTexture(texture, &corner, kClear.data(), kRgbaChannels);
    return shown ? std::move(surface) : nullptr;
}

/// Puts the pixels into a rectangle of a texture whose pixels a surface is made over, in its format.
bool put_into(SDL_Texture* texture, SDL_PixelFormat format, const SDL_Rect& rect, RgbaView pixels)
{
    void* into = nullptr;
    int pitch = 0;
    // Locking waits for the copies already asked of the page.
    if (!SDL_LockTexture(texture, &rect, &into, &pitch))
        return false;
    const bool put = SDL_ConvertPixels(rect.w, rect.h, SDL_PIXELFORMAT_RGBA32, pixels.bytes.data(),
                                       pixels.width * kRgbaChannels, format, into, pitch);
    SDL_UnlockTexture(texture);
    return put;
}

}  // namespace

GlyphAtlas::GlyphAtlas(SDL_Renderer* renderer)
    : renderer_(renderer),
      software_(renderer && SDL_strcmp(SDL_GetRendererName(renderer), SDL_SOFTWARE_RENDERER) == 0)
{
}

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
    if (page->shared) {
        if (!put_into(page->texture.get(), page->mirror->format, rect, pixels))
            return {};
    } else {
        if (!SDL_UpdateTexture(page->texture.get(), &rect, pixels.bytes.data(), pixels.width * kRgbaChannels))
            return {};
        if (page->mirror)
            copy_into(page->mirror.get(), rect, pixels);
    }
    page->shelf_end += pixels.width + kGap;
    page->shelf_height = std::max(page->shelf_height, pixels.height);
    return {page->texture.get(), page->mirror.get(), rect.x, rect.y};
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
    if (software_ && make_shared(page))
        return &pages_.emplace_back(std::move(page));
    page.texture.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                         page.width, page.height));
    if (!page.texture)
        return nullptr;
    // The gaps between glyphs must be clear. A texture of the software renderer is a surface, which is made
    // clear; any other holds whatever its memory held. Clearing a large page again would cost a key that
    // makes one far more than its glyph.
    if (!software_) {
        const std::vector<std::uint8_t> clear(static_cast<std::size_t>(page.width) * page.height *
                                              kRgbaChannels);
        SDL_UpdateTexture(page.texture.get(), nullptr, clear.data(), page.width * kRgbaChannels);
    }
    SDL_SetTextureBlendMode(page.texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(page.texture.get(), SDL_SCALEMODE_NEAREST);
    // A surface is made clear. Without its mirror a page is still drawn, by the renderer.
    if (software_) {
        page.mirror.reset(SDL_CreateSurface(page.width, page.height, SDL_PIXELFORMAT_RGBA32));
        if (page.mirror)
            SDL_SetSurfaceBlendMode(page.mirror.get(), SDL_BLENDMODE_BLEND);
    }
    return &pages_.emplace_back(std::move(page));
}

bool GlyphAtlas::make_shared(Page& page) const
{
    const SDL_PixelFormat format =
        renderer_keeps_blue_first(renderer_) ? SDL_PIXELFORMAT_BGRA32 : SDL_PIXELFORMAT_RGBA32;
    TextureHandle texture(
        SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, page.width, page.height));
    SurfaceHandle mirror = texture ? surface_over(texture.get(), format) : nullptr;
    if (!mirror)
        return false;
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture.get(), SDL_SCALEMODE_NEAREST);
    SDL_SetSurfaceBlendMode(mirror.get(), SDL_BLENDMODE_BLEND);
    page.texture = std::move(texture);
    page.mirror = std::move(mirror);
    page.shared = true;
    return true;
}

}  // namespace quorvel
