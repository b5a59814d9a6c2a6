#pragma once

#include <utility>
#include <vector>

#include <SDL3/SDL.h>

#include "foundation/rgba.h"
#include "typeset/sdl_handles.h"

namespace quorvel {

/// Paints translucent areas as copies of a tile of their colour. The software renderer blends a copied
/// tile many pixels at a time, where its blended fill goes one pixel at a time.
class TranslucentTiles {
public:
    static constexpr int kWidth = 256;
    static constexpr int kHeight = 32;

    explicit TranslucentTiles(SDL_Renderer* sdl) : sdl_(sdl) {}

    /// Blends the colour over an area of whole pixels within `clip`. False when the area is not in whole
    /// pixels or no tile can be made, and nothing has been drawn.
    bool cover(const SDL_FRect& area, const SDL_FRect& clip, Rgba color);

private:
    /// Enough for the washes and backgrounds of one style; beyond them the oldest tile makes way.
    static constexpr std::size_t kColours = 16;

    SDL_Texture* tile(Rgba color);

    SDL_Renderer* sdl_;
    std::vector<std::pair<Rgba, TextureHandle>> tiles_;
};

}  // namespace quorvel
