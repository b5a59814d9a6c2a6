#pragma once

#include "document/node.h"

namespace quorvel::app {

struct App;
struct Pane;

/// The furthest that a view can be scrolled.
float pane_max_scroll(App& app, const Pane& pane);

/// Scrolls a view as little as shows its caret.
void scroll_caret_into_view(App& app, Pane& pane);

/// Moves the focused view to the outline's selected row.
void jump_outline_sel(App& app);

/// Uncovers a block that is about to be shown.
void reveal_hit(App& app, Pane& pane, NodeId node);

/// Moves the focused view's caret to the neighbouring heading.
void nav_header(App& app, bool previous);

/// Moves the focused view's caret to the neighbouring block.
void nav_move_block(App& app, bool previous);

/// Moves the focused view's caret by a line.
void nav_move_line(App& app, bool up);

/// Moves the focused view by a page.
void nav_page(App& app, bool up);

}  // namespace quorvel::app
