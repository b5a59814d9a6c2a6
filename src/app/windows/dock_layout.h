#pragma once

#include "app/windows/float_window.h"

namespace quorvel::app {

struct App;
struct FloatWindow;

/// Whether the dock is a side column that the user has hidden.
bool dock_hidden(const App& app, Dock dock);

/// Lets a docked window float where it floated before.
void undock_window(App& app, FloatWindow& window);

/// Gives every open window its rectangle for this frame.
void place_windows(App& app);

/// What a side column, and the top or bottom band, take from the central area; 0 while unused.
int dock_column_w(App& app, Dock dock);
int dock_band_h(App& app, Dock dock);

/// Where a window dropped at this point would go.
Dock compute_dock_zone(App& app, int x, int y);

/// Docks a window that was dropped at a point; `Dock::Floating` undocks it.
void dock_window(App& app, FloatWindow& window, Dock dock, int x, int y);

/// Draws the backgrounds, gutters and grips of the docks.
void draw_dock_gutters(App& app);

}  // namespace quorvel::app
