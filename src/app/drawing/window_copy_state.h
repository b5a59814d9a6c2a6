#pragma once

#include <optional>

#include "app/drawing/pane_raster.h"
#include "app/input/pointer_state.h"
#include "layout/drawing/window_copies.h"

namespace quorvel::app {

/// All that a view shown before the chrome's frame was drawn from, so that the rest of the frame can tell
/// whether the chrome changed it.
struct ViewShownFirst {
    RasterKey key;
    double scroll = 0;
    Rect area;
    HoverState hover;
    float pointer_x = 0;
    float pointer_y = 0;
    bool caret_shown = false;

    bool operator==(const ViewShownFirst&) const = default;
};

struct WindowCopyState {
    WindowCopies window_copies;
    /// Set from the moment the frame showed its focused view first until the frame draws its views.
    std::optional<ViewShownFirst> view_shown_first;
};

}  // namespace quorvel::app
