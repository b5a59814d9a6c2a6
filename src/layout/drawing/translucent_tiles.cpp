/*
 * Paints a translucent area by copying a tile of its colour over it as many times as needed. Each
 * colour's tile is made on first use and kept, and a false answer comes before anything is drawn.
 */
#include "layout/drawing/translucent_tiles.h"

#include <algorithm>
#include <cmath>

namespace quorvel {
namespace {

bool is_whole(float value)
{
    return std::trunc(value) == value;
}

}  // namespace

bool TranslucentTiles::cover(const SDL_FRect& area, const SDL_FRect& clip, Rgba color)
{
    if (!is_whole(area.x) || !is_whole(area.y) || !is_whole(area.w) || !is_whole(area.h))
        return false;
    SDL_FRect shown{};
    // An area wholly outside the clip needs no drawing, so it counts as covered.
    if (!SDL_GetRectIntersectionFloat(&area, &clip, &shown))
        return true;
    SDL_Texture* const texture = tile(color);
    if (!texture)
        return false;
    const float right = shown.x + shown.w;
    const float bottom = shown.y + shown.h;
    for (float y = shown.y; y < bottom; y += kHeight) {
        for (float x = shown.x; x < right; x += kWidth) {
            const float w = std::min<float>(kWidth, right - x);
            const float h = std::min<float>(kHeight, bottom - y);
            // The last column and row take only a piece of the tile, so nothing is stretched: 300
            // by 40 pixels take widths of 256 and 44 and heights of 32 and 8.
            const SDL_FRect part{0, 0, w, h};
            const SDL_FRect place{x, y, w, h};
            SDL_RenderTexture(sdl_, texture, &part, &place);
        }
    }
    return true;
}

SDL_Texture* TranslucentTiles::tile(Rgba color)
{
    const auto known = std::ranges::find(tiles_, color, &std::pair<Rgba, TextureHandle>::first);
    if (known != tiles_.end())
        return known->second.get();
    RgbaBitmap pixels{.width = kWidth, .height = kHeight};
    pixels.bytes.reserve(std::size_t{kWidth} * kHeight * kRgbaChannels);
    for (int pixel = 0; pixel < kWidth * kHeight; ++pixel)
        pixels.bytes.insert(pixels.bytes.end(), {color.r, color.g, color.b, color.a});
    TextureHandle texture = make_texture(sdl_, pixels.view(), TextureScaling::Nearest);
    if (!texture)
        return nullptr;
    // New tiles go to the end, so the first is the oldest, however lately it was used.
    if (tiles_.size() == kColours)
        tiles_.erase(tiles_.begin());
    return tiles_.emplace_back(color, std::move(texture)).second.get();
}

}  // namespace quorvel
