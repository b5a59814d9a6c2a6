#pragma once

#include "foundation/rect.h"

namespace quorvel::app {

// A view's document is drawn into a raster only when it changes; the rest goes on top in every frame.

struct App;
struct PaneRaster;
struct RasterKey;

/// Draws one view onto the window, and leaves no clip set.
void draw_pane(App& app, int view);
/// Whether a view may go to the screen before the chrome's frame runs: a document drawn from its picture,
/// over which the frame before drew nothing else.
bool may_show_first(App& app, int view);
/// Draws a view and sends it to the screen at once. The frame's copies must have begun.
void show_view_first(App& app, int view);
/// Clears the window and draws the views of the tiles.
void draw_panes(App& app);
/// Draws a view's document on the current target, with the highlights that its key names.
void draw_pane_layer(App& app, int view, const RasterKey& key, const Rect& clip, float x_offset,
                     double scroll);
/// Chooses the mouse cursor, draws the chrome over everything, and shows the frame.
void present_frame(App& app);
/// Paints the pictures of the views whose windows were painted first, once the frame is on the screen.
void paint_late_pictures(App& app);
/// Paints, once input has paused, the page that a page key would show next in each tile, for the key to
/// take whole if nothing that it shows has changed by then.
void paint_pages_ahead(App& app);

/// Takes a new size of the window, unless it is too small to use.
void apply_window_size(App& app, int w, int h);
/// Asks the window for its size, and for a layout if the tiles no longer fit.
void sync_window_size(App& app);
void relayout_if_needed(App& app);

/// Has the next frame paint every picture of the views and the chrome afresh and send the whole window, as
/// though nothing of the frames before were kept. Pages painted ahead are kept with their stamps.
void repaint_whole_window(App& app);

void release_raster(PaneRaster& raster);
void release_pane_rasters(App& app);

/// Keeps the focused view's present selection from becoming the primary selection.
void note_program_selection(App& app);

}  // namespace quorvel::app
