#pragma once

namespace quorvel::app {

struct App;

/// Takes a press of the right button at a point of the window.
void pointer_right_down(App& app, int x, int y, bool chrome_wants_mouse);

}  // namespace quorvel::app
