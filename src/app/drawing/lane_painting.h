#pragma once

#include <functional>
#include <span>

#include <SDL3/SDL.h>

#include "app/drawing/diff_lane.h"
#include "foundation/rect.h"
#include "foundation/rgba.h"

namespace quorvel::app {

/// Paints the stretches in the marks' colour, each where `place` puts it, with as many coats as it has.
void paint_lane(SDL_Renderer* sdl, std::span<const LaneCoats> stretches, Rgba color,
                const std::function<Rect(int start, int size)>& place);

}  // namespace quorvel::app
