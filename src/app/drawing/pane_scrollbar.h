#pragma once

#include "foundation/rect.h"
#include "ui/core/theme_drawing.h"

namespace quorvel::app {

struct App;
struct Pane;

Rect pane_scrollbar_track(const Pane& pane);
/// Where the thumb is drawn, and how far it can travel.
theme::ScrollThumb pane_scrollbar_thumb(App& app, const Pane& pane);
/// Draws the scrollbar, whose track is a small map of the document, and tells the window's copies so.
void draw_pane_scrollbar(App& app, int view);
/// Draws the scrollbar where the window does not show it as it is already: for a view whose scrollbar
/// nothing else of the view draws over, and whose track the window is not cleared in.
void show_pane_scrollbar(App& app, int view);

}  // namespace quorvel::app
