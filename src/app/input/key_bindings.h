#pragma once

namespace quorvel::app {

struct App;
struct KeyPress;

/// Runs the binding of a key that holds even while a prompt is open; false when it has none.
bool run_global_binding(App& app, const KeyPress& press);

/// Runs the binding of a key that moves between tabs or the pages of a site; false when it has none.
bool run_tab_binding(App& app, const KeyPress& press);

/// Runs the binding of a key that nothing else has used, if it has one.
void run_main_binding(App& app, const KeyPress& press);

}  // namespace quorvel::app
