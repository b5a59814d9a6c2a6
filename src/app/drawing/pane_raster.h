#pragma once

#include <cstdint>

struct SDL_Texture;

namespace quorvel::app {

/// The offscreen picture of a view, and what it shows.
struct PaneRaster {
    SDL_Texture* texture[2] = {};
    std::uint32_t current = 0;  ///< The one that holds the view.
    int w = 0;
    int h = 0;
    bool valid = false;
    std::uint64_t layout_generation = 0;
    float scroll = 0;
};

}  // namespace quorvel::app
