#pragma once

#include "app/shell/ids.h"

namespace quorvel::app {

/// The drags of the pointer over the views.
struct PointerState {
    bool drag_select = false;  ///< A selection is being dragged out.
    bool pane_thumb_drag = false;
    int pane_thumb_slot = kNoView;
    float pane_thumb_grab = 0;  ///< From the top of the thumb to the pointer, at the press.
};

/// The caret shows for the first part of each period.
inline constexpr Ticks kBlinkPeriodMs = 1000;
inline constexpr Ticks kBlinkShownMs = 600;

struct BlinkState {
    Ticks blink_start = 0;
};

}  // namespace quorvel::app
