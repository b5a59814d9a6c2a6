#pragma once

#include <cstdint>

#include "foundation/rect.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace quorvel::app {

// The picture that each view keeps of its document. It is painted only where what it shows changed, shifted
// when the view scrolls, painted after the frame where the window is painted first, and painted ahead with
// the page that a page key would show next while nothing happens. The rest of a view goes on top of it in
// every frame.

struct App;
struct PaneRaster;
struct RasterKey;

/// Brings the view's highlights up to date, and names what they and the layout now are.
RasterKey current_key(App& app, int view);
/// Shows the view's document in `area` of the window from its picture, which it brings up to date first,
/// and leaves `area` as the clip. `covered`, rows at the foot of the area that the frame covers whole after,
/// as the strip of notes does, need not show it where the window is painted before the picture.
void draw_document(App& app, int view, const Rect& area, const Rect& covered = {});
/// Draws a view's document on the current target, with the highlights that its key names.
void draw_pane_layer(App& app, int view, const RasterKey& key, const Rect& clip, float x_offset,
                     double scroll);
/// Paints the pictures of the views whose windows were painted first, once the frame is on the screen.
void paint_late_pictures(App& app);
/// Paints, once input has paused, the page that a page key would show next in each tile, for the key to
/// take whole if nothing that it shows has changed by then.
void paint_pages_ahead(App& app);

/// The window's own pixels, where the renderer draws on them as a copy of `picture` would put the picture's:
/// from the window's corner, at a scale of one, in the picture's format; null elsewhere.
SDL_Surface* window_pixels_like(SDL_Renderer* sdl, const SDL_Texture* picture);
/// The window's pixels at a place in it, as a picture of its format takes them.
const void* window_pixels_at(const SDL_Surface* window, int x, int y);

/// How often an edit that only moved the rows below it had them moved in the window rather than painted
/// again, in any view so far.
std::uint64_t rows_moved_in_windows();

/// How many pixels of documents the views have drawn, their own pictures and the window alike, so far: a
/// frame that paints a picture again only where it changed draws few.
std::uint64_t document_pixels_drawn();

void release_raster(PaneRaster& raster);
void release_pane_rasters(App& app);

}  // namespace quorvel::app
