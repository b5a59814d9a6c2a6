#pragma once

#include "foundation/rect.h"

namespace quorvel::app {

struct App;

/// The view under a point of the window.
int pane_at(App& app, float x, float y);

/// A window's x, counted from the left of a view's document area.
float local_x(App& app, float x, int view);

/// A window's y, counted from the top of a view's document area.
float content_y(App& app, float y, int view);

/// Where the outline's rows are drawn.
Rect outline_client_rect(App& app);

/// The distance from one row of the outline to the next.
float outline_row_step(App& app);

}  // namespace quorvel::app
