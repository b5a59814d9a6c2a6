#pragma once

#include <optional>

#include "document/document.h"
#include "foundation/rect.h"
#include "layout/hit_tests.h"

// The strip that shows the notes of the marks in sight. Points are relative to the view.

namespace quorvel::app {

struct App;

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
