#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::app {

struct App;
struct FloatWindow;

int history_row_height(const App& app);

/// The line at a point of the main window; -1 for none.
int history_line_at(App& app, int x, int y);

void draw_history_panel(App& app);
float history_panel_max_scroll(App& app, const FloatWindow& window);

/// Selects and opens the row at a height of the main window.
void click_history_panel(App& app, FloatWindow& window, int y);

/// Opens the menu of the row under the point. False when the point is outside the list.
bool right_click_history_panel(App& app, int x, int y);

/// True when the key is one of the panel's.
bool history_panel_key(App& app, std::uint32_t keycode, bool ctrl, bool shift);

/// What the menu calls the row that it was opened on.
std::string history_menu_label(App& app);

/// Carries out "open", "open-tab", "open-other", "copy" or "remove" for that row.
void history_action(App& app, std::string_view action);

}  // namespace quorvel::app
