#pragma once

#include "app/input/pointer_state.h"

namespace quorvel::app {

struct App;

/// Fills the hover record with what lies at a point of the window, in the view there.
void update_hover(App& app, int x, int y);

/// A view as the hover record notes it.
HoverGround hover_ground(const App& app, int view);

}  // namespace quorvel::app
