#pragma once

#include <optional>

#include "app/windows/float_window.h"
#include "layout/hit_tests.h"

namespace quorvel::app {

struct App;

// The windows see the pointer before the views do. A handler answers whether it took the event.

/// A press in the view of a document window focuses that view, and is not taken.
bool float_press(App& app, int x, int y);
bool float_motion(App& app, int x, int y);
void float_release(App& app, int x, int y);

/// Ends every move, resize and drag of a window where it stands.
void let_go_of_windows(App& app);

/// Offers a press of the middle button to the window at a point.
bool middle_click_float(App& app, int x, int y);

/// A second finger turns the move of a floating window into a stretch between the two.
bool float_span_begin(App& app);
void float_span_motion(App& app);
void float_span_end(App& app, bool keep_moving);

/// Scrolls the window at a point, upward for a positive number; false when there is none to scroll.
bool float_wheel(App& app, int x, int y, int notches);

/// Scrolls the window at a point by a page; false when there is none to scroll.
bool float_page_scroll(App& app, int x, int y, bool up);

/// Whether a point lies on a window, but not in the view of a document window.
bool over_float_chrome(App& app, int x, int y);

/// Closes the window that has the key focus; false when none has.
bool close_focused_float(App& app);

/// The link at a point of the Context window's document.
std::optional<LinkHit> context_link_at(App& app, int x, int y);

/// How far a window's content can be scrolled.
float float_max_scroll(App& app, const FloatWindow& window);

/// Pulls the scroll offset of a window back into that range, and answers its end.
float clamp_window_scroll(App& app, FloatWindow& window);

/// Scrolls a window as little as brings a row of its content, by its top and height, into sight.
void scroll_row_into_view(App& app, FloatWindow& window, float top, float height);

Rect client_scrollbar_rect(App& app, const FloatWindow& window);

/// Whether a docked window reaches the right edge of the main window.
bool float_flush_right(const App& app, const FloatWindow& window);

/// Where the chrome draws its panel inside a window.
Rect imgui_panel_rect(App& app, const FloatWindow& window);

}  // namespace quorvel::app
