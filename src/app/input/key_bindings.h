#pragma once

namespace quorvel::app {

struct App;
struct KeyPress;

/// Runs the binding of a key that holds even while a prompt is open; false when it has none.
bool run_global_binding(App& app, const KeyPress& press);

/// Closes the dialog of the chrome that is in front, which lies over every window; false when none is open.
bool close_front_dialog(App& app);

/// Closes the prompt that is open, and the find bar with a find prompt.
void close_open_prompt(App& app);

/// Runs the binding of a key that opens or closes a window or panel, which holds wherever the keyboard is.
bool run_panel_binding(App& app, const KeyPress& press);

/// Runs the binding of a key that moves between tabs or the pages of a site; false when it has none.
bool run_tab_binding(App& app, const KeyPress& press);

/// Runs the binding of a key that nothing else has used, if it has one.
void run_main_binding(App& app, const KeyPress& press);

/// Whether one of the tables above has a row for the key press.
bool has_binding(const KeyPress& press);

}  // namespace quorvel::app
