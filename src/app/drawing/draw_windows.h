#pragma once

namespace quorvel::app {

struct App;

/// Draws every open window, from the bottom up.
void draw_floats(App& app);

}  // namespace quorvel::app
