#pragma once

namespace quorvel::app {

struct App;

/// Draws the progress of the fetch that a view waits for, if it waits for one.
void draw_load_indicator(App& app, int view);

}  // namespace quorvel::app
