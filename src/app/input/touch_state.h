#pragma once

#include <array>
#include <cstdint>

#include "app/shell/ids.h"
#include "app/views/pane.h"
#include "app/windows/float_window.h"

namespace quorvel::app {

enum class TouchMode : std::uint8_t {
    Idle,
    Pending,  ///< Not yet known to be a tap, a scroll or a long press.
    Scroll,
    SelectWords,  ///< A long press on text, which the finger extends.
    Held,         ///< A long press elsewhere.
    Chrome,
    Pointer,  ///< The finger acts as the left mouse button.
    Pinch,
    ImagePan,
    ImagePinch,
    SheetPinch,
    EdgeSwipe,   ///< Will show or hide a side dock.
    GutterDrag,  ///< Two fingers drag the gutter between them.
    WindowSpan,  ///< Two fingers stretch a floating window.
    Done,        ///< Nothing more happens until all fingers are up.
};

/// A position in window pixels.
struct TouchPoint {
    float x = 0;
    float y = 0;
};

struct Finger {
    std::uint64_t id = 0;
    TouchPoint at;
};

/// The gesture in progress.
struct TouchState {
    TouchMode mode = TouchMode::Idle;
    std::array<Finger, 2> fingers{};  ///< In order of arrival.
    int count = 0;

    TouchPoint start;  ///< Of the first finger.
    Ticks down_tick = 0;
    int view = kMainView;
    bool on_window = false;      ///< It began in the client area of a window.
    bool image_view = false;     ///< It began on a single picture of a gallery.
    bool popup_shown = false;    ///< It opened a menu, which a change of gesture closes.
    bool chrome_moved = false;   ///< It has moved too far to be a long press on the chrome.
    Dock edge = Dock::Floating;  ///< The column that it may yet turn out to swipe.

    float velocity = 0;  ///< In pixels a second.
    Ticks move_tick = 0;
    bool coasting = false;
    Ticks coast_tick = 0;

    float pinch_dist = 0;
    int pinch_size = 0;  ///< Of the body text, when the pinch began.
    ViewAnchor pinch_anchor;

    TouchPoint grab;                         ///< From the midpoint of the fingers to the gutter they hold.
    std::array<TouchPoint, 2> span_start{};  ///< Where they were when they began to stretch a window.
};

}  // namespace quorvel::app
