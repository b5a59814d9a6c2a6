#pragma once

#include <span>

#include "app/input/key_hints.h"

namespace quorvel::app {

struct App;
struct KeyPress;

/// Offers a key to the panel that has the key focus. A panel that has no use for a plain key gives the focus
/// back to the document.
bool panel_key(App& app, const KeyPress& press);

/// The same for the backlinks and outline windows, which see a key only after the minibuffer.
bool side_list_key(App& app, const KeyPress& press);

/// What the status line names while the outline has the keys, with the keys that the outline takes for it.
std::span<const KeyHint> outline_key_hints();

void toggle_help_window(App& app);
void toggle_backlinks_window(App& app);
void toggle_history_window(App& app);
void toggle_outline_window(App& app);
void toggle_outline_docking(App& app);

}  // namespace quorvel::app
