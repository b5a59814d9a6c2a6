/*
 * Scales SDL's mouse position to pixels by the focused window's density, or by 1 when no window or
 * density is available.
 */
#include "app/input/system_input.h"

#include <SDL3/SDL_mouse.h>

namespace quorvel::app {

SDL_Point mouse_position()
{
    float x = 0;
    float y = 0;
    SDL_GetMouseState(&x, &y);
    SDL_Window* window = SDL_GetMouseFocus();
    const float density = window ? SDL_GetWindowPixelDensity(window) : 0;
    const float scale = density > 0 ? density : 1;
    return {static_cast<int>(x * scale), static_cast<int>(y * scale)};
}

}  // namespace quorvel::app
