#pragma once

#include "foundation/rect.h"

// Where a library that renders the pages of fixed-layout files would join the frame. There is none, so these
// do nothing.

namespace quorvel::app {

struct App;

/// Takes in the tiles that have been rendered.
void pump_page_tiles(App& app);

void draw_page_tiles(App& app, int view, const Rect& view_rect, double y_offset, double x_offset);
void release_page_tiles(App& app);

}  // namespace quorvel::app
