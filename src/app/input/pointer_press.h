#pragma once

namespace quorvel::app {

struct App;

/// Takes a press of the left button at a point of the window.
void pointer_left_down(App& app, int x, int y, bool chrome_wants_mouse);

/// Takes hold of the divider between the tiles, at a point that lies on it.
void tile_split_press(App& app, int x, int y);

}  // namespace quorvel::app
