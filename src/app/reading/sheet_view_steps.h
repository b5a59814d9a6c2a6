#pragma once

#include "layout/sheet_model.h"

// The moves of a view of sheets that its input is made of. Each keeps to the pages there are.

namespace quorvel::app {

struct App;
struct Pane;

/// The width that the sheets may take: the view's, less a scrollbar inside it.
double sheet_usable_width(const Pane& pane);

void clamp_sheet_scroll(App& app, Pane& pane);
void show_sheet_page(App& app, Pane& pane, int page);
/// By pages, spreads or, in the grid, by thumbnails.
void turn_sheets(App& app, Pane& pane, int delta);
/// Scrolls within the page or spread in sight, and at its edge turns to the next.
void scroll_or_turn(App& app, Pane& pane, double dy, bool repeat_guard);
/// Keeps the page point under a point of the view there through the next layout.
void hold_sheet_point(Pane& pane, double vx, double vy);
void set_sheet_mode(App& app, Pane& pane, SheetMode mode);
void zoom_sheets(App& app, Pane& pane, int steps, double x, double y);

}  // namespace quorvel::app
