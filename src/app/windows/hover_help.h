#pragma once

#include <string>

namespace quorvel::app {

struct App;

/// Opens or closes the hover help window.
void toggle_hover_help(App& app);

/// Explains what is under the pointer. Called every frame, after the chrome.
void update_hover_help(App& app);

/// The help key of what the program itself has drawn at a point.
std::string hover_help_key_at(App& app, int x, int y);

void draw_hover_help_window(App& app);

}  // namespace quorvel::app
