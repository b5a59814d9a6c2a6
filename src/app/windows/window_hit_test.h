#pragma once

#include <optional>

#include "app/windows/dock_geometry.h"
#include "app/windows/float_window.h"
#include "ui/core/panel_layer.h"

namespace quorvel::app {

struct App;

/// The topmost window at a point, or null.
FloatWindow* float_at(App& app, int x, int y);

/// The chrome's layer for the topmost window at a point.
std::optional<UiPanelLayer> float_layer_at(App& app, int x, int y);

/// The chrome's layer that draws a window's content; `Main` for one that the program draws itself.
UiPanelLayer float_ui_layer(App& app, const FloatWindow& window);

/// What a press would take hold of: a window, and those of its edges that it would resize.
struct WindowHit {
    FloatWindow* window = nullptr;
    unsigned edges = 0;
};

WindowHit window_hit_at(App& app, int x, int y);

/// Only the edges, as `kEdgeRight` and its kin.
unsigned float_resize_at(App& app, int x, int y);

/// Whether a point lies on the inner edge of a docked window.
bool dock_edge_at(App& app, int x, int y);

bool over_tab_strip(App& app, int x, int y);

/// The part of a window that its content takes. Its size may be negative.
Rect float_client_rect(App& app, const FloatWindow& window);

/// The rows between the chrome and the status line.
struct WorkArea {
    int top = 0;
    int bottom = 0;
    int height = 0;  ///< Never too small to hold a window.
};

WorkArea soft_client_bounds(const App& app);

/// Moves a floating rectangle into the work area, and onto an edge that it is near.
void snap_soft_geom(App& app, int& x, int& y, int w, int h);
void snap_window(App& app, FloatWindow& window);

}  // namespace quorvel::app
