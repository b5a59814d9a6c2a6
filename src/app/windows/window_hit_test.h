#pragma once

#include <optional>

#include "app/windows/float_window.h"
#include "ui/core/panel_layer.h"

namespace quorvel::app {

struct App;
struct FloatWindow;

/// The topmost window at a point, or null.
FloatWindow* float_at(App& app, int x, int y);

/// The chrome's layer for the topmost window at a point.
std::optional<UiPanelLayer> float_layer_at(App& app, int x, int y);

/// The part of a tool window that its content takes.
Rect float_client_rect(App& app, const FloatWindow& window);

/// The chrome's layer that draws a window's content; `Main` for one that the program draws itself.
UiPanelLayer float_ui_layer(App& app, const FloatWindow& window);

/// Moves a floating rectangle into the work area, and onto an edge that it is near.
void snap_soft_geom(App& app, int& x, int& y, int w, int h);

}  // namespace quorvel::app
