#pragma once

#include <optional>

#include "document/document.h"
#include "foundation/rect.h"
#include "layout/hit_tests.h"

// The strip that shows the notes of the marks in sight. Points are relative to the view.

namespace quorvel::app {

struct App;

/// Places the strip of this frame in the view whose rectangle in the window is `rect`, before the view's
/// document is drawn there: answers the rows at its foot that the strip's ground will cover whole, where
/// it is to be drawn. The next `draw_footnote_overlay` of the view draws it there.
std::optional<Rect> place_footnote_overlay(App& app, int view, const Rect& rect);
/// `rect` is the view's rectangle in the window, and is left set as the clip; tells the window's copies where
/// the strip drew.
void draw_footnote_overlay(App& app, int view, const Rect& rect);

bool in_footnote_overlay(const App& app, int view, double x, double y);
std::optional<LinkHit> footnote_overlay_link(const App& app, int view, double x, double y);

/// True when the point is in the strip.
bool click_footnote_overlay(App& app, int view, double x, double y);

/// The footnote whose mark is under the pointer, if any.
NodeId hovered_footnote(App& app, int view);

}  // namespace quorvel::app
