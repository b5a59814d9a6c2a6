#pragma once

#include <string>

namespace quorvel::app {

struct App;

/// What the thing under the pointer is or does, in lines of bounded length; empty for nothing.
std::string hover_tooltip_text(App& app);
void draw_hover_tooltip(App& app);

}  // namespace quorvel::app
