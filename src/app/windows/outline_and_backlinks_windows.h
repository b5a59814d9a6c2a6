#pragma once

namespace quorvel::app {

struct App;

/// Draws the outline of the focused document as a tree.
void draw_outline_panel(App& app);

/// Draws the list of places that link to the label under the caret.
void draw_backlinks_panel(App& app);

}  // namespace quorvel::app
