#pragma once

#include <cstdint>

// The tool window that lists the navigation of the focused page.

namespace quorvel::app {

struct App;

void toggle_page_panel(App& app);

/// Follows the focused page. Called every frame, before the views are laid out.
void update_page_panel(App& app);

float page_max_scroll(App& app);
void draw_page_panel(App& app);
void click_page(App& app, int x, int y);

/// True when the key is one of the panel's.
bool page_key(App& app, std::uint32_t keycode);

}  // namespace quorvel::app
