#pragma once

#include "foundation/rect.h"

namespace quorvel::app {

// What the chrome, the status line and the docks leave of the window: one tile, or two and a gutter.

struct App;
struct Pane;

/// Gives each tile its rectangle, and asks for a layout if a size has changed.
void place_centre_rows(App& app);

/// The height of the bars above a view's document. Notes in the pane which of them are shown.
int pane_head_h(App& app, Pane& pane);
/// The height of a view's edit bar; 0 when it has none.
int edit_bar_h(App& app, const Pane& pane);
/// The rows that the edit bar's buttons take at this width, as the bar itself wraps them.
int edit_bar_rows(int width, float scale);

int tile_gutter_size(const App& app);
/// The parts of the gutter. Each is all zero while it is not shown.
Rect tile_divider_rect(const App& app);
Rect tile_mode_button_rect(const App& app);
Rect tile_diff_track_rect(const App& app);

enum class GutterPart { None, ModeButton, DiffTrack, Divider };
/// What a left press at a point of the window would take hold of.
GutterPart gutter_part_at(const App& app, int x, int y);

/// The view under a point of the window. Any point outside the document windows counts for a tile.
int pane_at(App& app, float x, float y);
/// A window coordinate, measured from the corner of a view's document area.
float local_x(const App& app, float x, int slot);
double content_y(const App& app, float y, int slot);

/// Where the parts of an outline row lie, from the left of the client area.
struct OutlineRowGeom {
    int indent = 0;
    int marker_w = 0;
    int text_x = 0;
};

Rect outline_client_rect(const App& app);
/// The height of a row in the outline, and in the windows that look like it.
float outline_row_step(const App& app);
OutlineRowGeom outline_row_geom(const App& app, int level);

}  // namespace quorvel::app
