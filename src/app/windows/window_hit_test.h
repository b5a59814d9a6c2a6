#pragma once

#include <optional>

#include "ui/core/panel_layer.h"

namespace quorvel::app {

struct App;
struct FloatWindow;

/// The topmost window at a point, or null.
FloatWindow* float_at(App& app, int x, int y);

/// The chrome's layer for the topmost window at a point.
std::optional<UiPanelLayer> float_layer_at(App& app, int x, int y);

}  // namespace quorvel::app
