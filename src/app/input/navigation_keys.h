#pragma once

#include <SDL3/SDL_keycode.h>

namespace quorvel::app {

struct App;
struct KeyPress;
struct Pane;

/// Moves the caret or the view for Home, End, the page keys and the arrows; with Alt, steps through the
/// history or moves blocks. False for any other key.
bool handle_nav_key(App& app, const KeyPress& press);

/// Whether `handle_nav_key` takes the key, with any modifiers.
bool is_navigation_key(SDL_Keycode key);

/// Scrolls a view to an offset, or as near to it as the document allows.
void scroll_view_to(App& app, Pane& pane, double y);

}  // namespace quorvel::app
