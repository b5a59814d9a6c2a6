#pragma once

// A document that is only pictures of pages is shown as sheets.

namespace quorvel::app {

struct App;
struct Pane;

/// Whether the view shows sheets, after bringing its record of them up to date.
bool pane_sheet_doc(App& app, Pane& pane);

/// Lays the sheets out. False for any other view, which needs the ordinary layout.
bool layout_sheet_pane(App& app, Pane& pane);

/// 0 for a view without sheets.
int sheet_bar_h(const App& app, const Pane& pane);

/// The index of the current page, or -1.
int sheet_current(const App& app, const Pane& pane);

/// Zooms about a point of the window. No steps reset the zoom.
void sheet_zoom(App& app, Pane& pane, int steps, double x, double y);

}  // namespace quorvel::app
