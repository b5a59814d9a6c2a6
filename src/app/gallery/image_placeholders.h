#pragma once

#include "app/gallery/image_loading.h"
#include "foundation/rect.h"
#include "foundation/rgba.h"

namespace quorvel::app {

struct App;

/// Draws what stands in for the view's pictures until they arrive, and leaves `clip` set. `y_offset` is the
/// scroll offset less the view's top. The window's copies are told of the part around the pictures it drew
/// over, which is not the view's picture's own, and of nothing else.
void draw_image_loading(App& app, int view, const Rect& clip, double y_offset);

void draw_image_progress_bar(App& app, const Rect& bar, const ImageLoadState& state, Rgba track);

}  // namespace quorvel::app
