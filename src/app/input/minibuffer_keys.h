#pragma once

namespace quorvel::app {

struct App;
struct KeyPress;

/// Edits the line of an open minibuffer prompt. False for a key that the line editor does not use.
bool minibuffer_key(App& app, const KeyPress& press);

}  // namespace quorvel::app
