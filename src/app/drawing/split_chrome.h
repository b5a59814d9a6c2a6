#pragma once

namespace quorvel::app {

struct App;
struct FloatWindow;

/// Draws the gutter between the tiles, if there is one, and tells the window's copies where it drew.
void draw_split_chrome(App& app);
/// Shows where the window being dragged would land.
void draw_dock_preview(App& app);
/// Whether the pointer is covered neither by the chrome nor by any window but this one, which may be null.
bool canvas_hover(App& app, const FloatWindow* window);

}  // namespace quorvel::app
