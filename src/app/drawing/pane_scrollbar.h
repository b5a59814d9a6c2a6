#pragma once

#include "foundation/rect.h"
#include "ui/core/theme_drawing.h"

namespace quorvel::app {

struct App;
struct Pane;

Rect pane_scrollbar_track(const Pane& pane);
/// Where the thumb is drawn, and how far it can travel.
theme::ScrollThumb pane_scrollbar_thumb(App& app, const Pane& pane);
/// Draws the scrollbar, whose track is a small map of the document.
void draw_pane_scrollbar(App& app, int view);
/// Draws it where the window does not show it as it is, which in a frame that changes neither it nor what
/// lies over it is nowhere. It covers its track whole.
void show_pane_scrollbar(App& app, int view);

}  // namespace quorvel::app
