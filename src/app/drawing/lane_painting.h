#pragma once

#include <array>
#include <functional>
#include <span>
#include <vector>

#include <SDL3/SDL.h>

#include "app/drawing/diff_lane.h"
#include "foundation/rect.h"
#include "foundation/rgba.h"
#include "typeset/sdl_handles.h"

namespace quorvel::app {

/// Paints the stretches in the marks' colour, each where `place` puts it, with as many coats as it has.
void paint_lane(SDL_Renderer* sdl, std::span<const LaneCoats> stretches, Rgba color,
                const std::function<Rect(int start, int size)>& place);

/// The compare track as last painted, its face and both tiles' lanes: a lane of thousands of changes takes
/// a few coats over most of its length, which a copy of this picture leaves as painting them would, so that
/// a frame paints them only when the changes or the track's size do change.
struct LanePicture {
    TextureHandle texture;
    int w = 0;
    int h = 0;
    bool rows = false;
    Rgba face;
    std::array<std::vector<LaneCoats>, 2> lanes;  ///< What `texture` shows of each tile's changes.
};

}  // namespace quorvel::app
