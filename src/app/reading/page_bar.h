#pragma once

// The bar below a paged view, and the edges that turn its pages. Points are in window pixels.

#include "foundation/rect.h"

namespace quorvel::app {

struct App;
struct Pane;

/// Draws the page chrome of a paged view and tells what it drew over: the bar below the view, a hint over an
/// edge, and the lines between its pages over the parts of it that its picture was copied into this frame,
/// as the window keeps them over the rest.
void draw_page_chrome(App& app, int view);
/// Asked before a view's picture is copied into the window: where the lines between its pages no longer
/// stand where the window shows them, or stand where it shows none, the copy covers them.
void note_gutters_moved(App& app, int view);
/// Where the bar below a paged view lies.
Rect page_bar_rect(const App& app, const Pane& pane);
/// All that the page chrome of a paged view lies on: the view and the bar below it.
Rect page_chrome_reach(const App& app, const Pane& pane);

/// The paged view whose pages or bar hold the point, or `kNoView`.
int page_view_at(App& app, int x, int y);

/// True when the press was on the bar or an edge.
bool page_pointer_down(App& app, int view, int x, int y);

/// True when the bar's marker is being dragged.
bool page_pointer_drag(App& app, int x, int y);

void page_pointer_up(App& app);

/// The help topic of what is under a point, or null.
const char* page_help_key(App& app, int view, int x, int y);

}  // namespace quorvel::app
