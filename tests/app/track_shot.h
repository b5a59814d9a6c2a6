#pragma once

#include <string>

#include <SDL3/SDL.h>

#include "app/drawing/pane_drawing.h"
#include "app/drawing/pane_scrollbar.h"
#include "app/shell/app.h"
#include "typeset/sdl_handles.h"

namespace quorvel::test {

/// Draws the views and tells, row by row down the middle of a view's scrollbar track, what each row shows:
/// `kind_of` names a pixel's colour by a letter.
template <typename KindOf>
std::string track_shot(app::App& app, int view, KindOf kind_of)
{
    SDL_SetRenderDrawColor(app.sdl_renderer, 255, 0, 255, 255);
    SDL_RenderClear(app.sdl_renderer);
    app::draw_panes(app);
    const SurfaceHandle shot(SDL_RenderReadPixels(app.sdl_renderer, nullptr));
    const Rect track = app::pane_scrollbar_track(app.panes[view]);
    std::string rows;
    for (int y = track.y; y < track.bottom(); ++y) {
        Uint8 r = 0;
        Uint8 g = 0;
        Uint8 b = 0;
        SDL_ReadSurfacePixel(shot.get(), track.x + track.w / 2, y, &r, &g, &b, nullptr);
        rows += kind_of(r, g, b);
    }
    return rows;
}

}  // namespace quorvel::test
