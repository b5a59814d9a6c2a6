#pragma once

#include "app/input/touch_state.h"

namespace quorvel::app {

struct App;

// What the gestures of one finger and of two have in common.

/// A finger that has moved this far from its start is no longer resting.
inline constexpr float kTouchSlop = 10;

float distance(TouchPoint a, TouchPoint b);

enum class Gutter { None, DockSplit, DockEdge, TileDivider };
Gutter gutter_at(App& app, int x, int y);

bool chrome_covers(App& app, int x, int y);

/// Presses the left button where the touch began, if that was put off to see whether it is an edge swipe.
void deliver_held_press(App& app);

/// Closes the menu that the touch has opened, if it has.
void close_touch_popup(App& app);

/// Decides what the gesture becomes when a second finger lands.
void begin_two_fingers(App& app);

/// Carries it on after either finger has moved by so much.
void move_two_fingers(App& app, TouchPoint moved);

/// Ends it as the finger at this index lifts.
void end_two_fingers(App& app, int lifted);

}  // namespace quorvel::app
