#pragma once

namespace quorvel::app {

struct App;

/// Fills the hover record with what lies at a point of the window, in the view there.
void update_hover(App& app, int x, int y);

}  // namespace quorvel::app
