#pragma once

#include <cstdint>

namespace quorvel::app {

struct App;

/// What has a text zoom of its own. The help and hover help windows share one.
enum class ZoomTarget : std::uint8_t { View, Context, Help };

/// Changes a target's zoom by a number of steps. `view` matters only for `ZoomTarget::View`.
void zoom_in_target(App& app, ZoomTarget target, int view, int steps);

}  // namespace quorvel::app
