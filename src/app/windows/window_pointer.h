#pragma once

#include "app/windows/float_window.h"

namespace quorvel::app {

struct App;
struct FloatWindow;

/// Whether a point lies on a window, but not in the view of a document window.
bool over_float_chrome(App& app, int x, int y);

/// Offers a press of the middle button to the window at a point.
bool middle_click_float(App& app, int x, int y);

/// Scrolls the window at a point, upward for a positive number; false when there is none to scroll.
bool float_wheel(App& app, int x, int y, int notches);

/// Scrolls the window at a point by a page; false when there is none to scroll.
bool float_page_scroll(App& app, int x, int y, bool up);

/// How far a window's content can be scrolled.
float float_max_scroll(App& app, const FloatWindow& window);

/// Closes the window that has the key focus; false when none has.
bool close_focused_float(App& app);

/// Where the chrome draws its panel inside a window.
Rect imgui_panel_rect(App& app, const FloatWindow& window);

}  // namespace quorvel::app
