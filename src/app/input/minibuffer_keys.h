#pragma once

namespace quorvel::app {

struct App;
struct KeyPress;

/// Edits the line of an open minibuffer prompt. False for a key that the line editor does not use.
bool minibuffer_key(App& app, const KeyPress& press);

/// Whether the line editor, or the history and completion of a prompt that keeps them, take the key.
bool minibuffer_binds(const KeyPress& press);

}  // namespace quorvel::app
