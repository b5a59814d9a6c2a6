#include "app/reading/page_tile_hooks.h"

// No page library is built in, so there are never tiles to take in, draw or release: the sheet view shows a
// fixed-layout page only as the frame that its document gives it.

namespace quorvel::app {

void pump_page_tiles(App&) {}

void draw_page_tiles(App&, int, const Rect&, double, double) {}

void release_page_tiles(App&) {}

}  // namespace quorvel::app
