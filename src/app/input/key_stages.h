#pragma once

namespace quorvel::app {

struct App;
struct KeyPress;

/// Offers a key press to the prompt, the tool windows, the viewers and the key bindings, until one uses it.
/// Typed characters come separately, as text.
void on_keydown(App& app, KeyPress press);

/// Whether some stage has a use for the key press, in a document, a page or a prompt: what a list of the
/// keys may offer.
bool key_is_bound(const KeyPress& press);

}  // namespace quorvel::app
