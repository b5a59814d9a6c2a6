#pragma once

#include <vector>

#include "app/windows/float_window.h"

namespace quorvel::app {

struct App;

// Columns run the full height of the work area, bands fit between them, and the tiles take the rest.

/// The shown windows of a dock, in its order.
std::vector<FloatWindow*> dock_windows(App& app, Dock dock);

/// What a column or a band takes from the tiles, with its gap; 0 while it is unused.
int dock_column_w(App& app, Dock dock);
int dock_band_h(App& app, Dock dock);
Rect dock_rect(App& app, Dock dock);

/// Whether the dock is a side column that the user has hidden.
bool dock_hidden(const App& app, Dock dock);
void set_dock_hidden(App& app, Dock dock, bool hidden);

/// Gives every open window its rectangle for this frame.
void place_windows(App& app);

/// Moves and resizes a window, and has its text laid out again if it needs that.
void set_window_rect(App& app, FloatWindow& window, const Rect& rect);

/// Docks a window that was dropped at a point; `Dock::Floating` undocks it.
void dock_window(App& app, FloatWindow& window, Dock dock, int x, int y);

/// Lets a docked window float where it floated before.
void undock_window(App& app, FloatWindow& window);

void toggle_maximize(App& app, FloatWindow& window);

/// Rolls a window of a side dock up to its title bar, or down again.
void toggle_shade(App& app, FloatWindow& window);

/// Where a window dropped at this point would go.
Dock compute_dock_zone(App& app, int x, int y);

/// Makes a side dock as near to this width or height as the others allow.
void dock_resize_side(App& app, Dock dock, int size);

/// Which way the two windows lie between which a point is.
enum class DockSplit { None, SideBySide, Stacked };
DockSplit dock_split_at(App& app, int x, int y);

/// The drag of such a split. True when the event was taken.
bool dock_split_press(App& app, int x, int y);
bool dock_split_motion(App& app, int x, int y);
void dock_split_release(App& app);

/// Draws the backgrounds, gutters and grips of the docks.
void draw_dock_gutters(App& app);

}  // namespace quorvel::app
