#pragma once

#include <vector>

#include "store/visit_basics.h"

namespace quorvel::app {

struct App;

/// Whether the focused view can go back (negative) or forward by so many pages.
bool can_nav_step(App& app, int delta);
bool nav_step(App& app, int delta);

/// Steps some view to its entry for one of these visits. False when no view has one.
bool nav_rewind_to_visit(App& app, const std::vector<VisitId>& visits);

}  // namespace quorvel::app
