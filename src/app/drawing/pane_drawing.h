#pragma once

#include <span>

#include "foundation/rect.h"

namespace quorvel::app {

// The views drawn into the window: each document from its kept picture with what goes over it, a gallery's
// picture or a sheet, and around them the background where nothing else will be painted.

struct App;
struct Pane;

/// Draws one view onto the window, and leaves no clip set.
void draw_pane(App& app, int view);
/// Whether a view may go to the screen before the chrome's frame runs: a document drawn from its picture,
/// over which the frame before drew nothing else, but each within one of the parts `held`.
bool may_show_first(App& app, int view, std::span<const Rect> held = {});
/// Draws a view and sends it to the screen at once but for the rows that the parts `held` lie across, where
/// the screen goes on showing what the frame before left there until the frame's end, which sends them with
/// the rest. The frame's copies must have begun.
void show_view_first(App& app, int view, std::span<const Rect> held = {});
/// Clears the window and draws the views of the tiles.
void draw_panes(App& app);
/// Where the view is drawn from: its scroll offset, within reach, and in pages at the top of the spread in
/// sight.
double settled_scroll(App& app, const Pane& pane);
/// Chooses the mouse cursor, draws the chrome over everything, and shows the frame.
void present_frame(App& app);

/// Takes a new size of the window, unless it is too small to use.
void apply_window_size(App& app, int w, int h);
/// Asks the window for its size, and for a layout if the tiles no longer fit.
void sync_window_size(App& app);
void relayout_if_needed(App& app);

/// Has the next frame paint every picture of the views and the chrome afresh and send the whole window, as
/// though nothing of the frames before were kept. Pages painted ahead are kept with their stamps.
void repaint_whole_window(App& app);

/// Keeps the focused view's present selection from becoming the primary selection.
void note_program_selection(App& app);

}  // namespace quorvel::app
