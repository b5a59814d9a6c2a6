#pragma once

#include <optional>

#include "document/caret.h"

namespace quorvel::app {

struct App;
struct Pane;

/// The largest `scroll_y` of a view.
double pane_max_scroll(App& app, const Pane& pane);
/// Where a page key takes the `scroll_y` of a view that is not paged: most of its height down, or up when
/// `up`, within its range.
double page_step_scroll(App& app, const Pane& pane, bool up);
/// The whole-pixel `scroll_y` that a page key would take a view that is not paged to from where it is: a
/// page down, or up where it can go no further down; nothing where it can go neither way.
std::optional<double> page_ahead_scroll(App& app, const Pane& pane);

/// Lays out what it takes for the view's layout to hold the line of its own caret, however far from the view
/// that stands, as a move from that line needs.
void lay_out_caret_line(App& app, Pane& pane);
/// Scrolls as little as brings a caret, by default the view's own, into sight.
void scroll_caret_into_view(App& app, Pane& pane, const Caret& caret);
void scroll_caret_into_view(App& app, Pane& pane);
void scroll_caret_to_center(App& app, Pane& pane, const Caret& caret);
/// Brings the block of the view's caret to the top.
void scroll_caret_to_top(App& app, Pane& pane);

/// Scrolls the focused view by most of its height, leaving the caret.
void nav_page(App& app, bool up);
/// Move the focused caret by a block, a line or a row of the outline.
void nav_move_block(App& app, bool prev);
void nav_move_line(App& app, bool up);
void nav_header(App& app, bool prev);
/// Moves the focused view to the selected row of the outline.
void jump_outline_sel(App& app);
/// Scrolls both tiles to the share of the diff track that a point marks. False for a point outside it.
bool scroll_diff_overview(App& app, int x, int y);

/// Leaves reader mode if that hides the node.
void reveal_chrome(App& app, Pane& pane, NodeId node);
/// Also opens the list items and stretches that hide it.
void reveal_hit(App& app, Pane& pane, NodeId node);

}  // namespace quorvel::app
