#pragma once

namespace quorvel::app {

struct App;
struct Pane;
struct ViewAnchor;

// What laying out a view and keeping its place ask of each other: a place is found again in a layout, and
// a layout that leaves the place outside its band is made again around it.

/// Lays out the band of the view around where it is scrolled, or its pages, or its sheet.
void layout_view(App& app, Pane& pane);
/// Whether the view, grown by `margin` at both ends, reaches beyond what is laid out.
bool leaves_band(const Pane& pane, double margin);

/// Scrolls the view so that the anchor's line stands where it stood, laying out again around it as often
/// as that moves it out of the band.
void restore_anchor(App& app, Pane& pane, const ViewAnchor& anchor);
/// Where the layout that brought the view to its kept place left it, which tells later whether it moved.
void note_landing(App& app, Pane& pane);

}  // namespace quorvel::app
