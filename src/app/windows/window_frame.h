#pragma once

#include <string>

namespace quorvel::app {

struct App;
struct FloatWindow;

/// Draws a window's frame and title, keeping `reserve` pixels of the title bar free. False when it is rolled
/// up.
bool draw_floating_frame(App& app, const FloatWindow& window, const std::string& title, bool active,
                         int reserve);

/// Draws the scrollbar of a window's client area.
void draw_client_scrollbar(App& app, const FloatWindow& window, float max_scroll);

}  // namespace quorvel::app
