#pragma once

#include <string>

#include <SDL3/SDL_rect.h>

namespace quorvel::app {

/// Where the mouse is, in window pixels.
SDL_Point mouse_position();

/// The pixel at which a mouse or drop event happened.
template <typename Event>
SDL_Point point_of(const Event& event)
{
    return {static_cast<int>(event.x), static_cast<int>(event.y)};
}

}  // namespace quorvel::app
