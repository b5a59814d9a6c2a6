#pragma once

#include "layout/hit_tests.h"

namespace quorvel::app {

struct App;

/// Follows a link of the focused view. False for one that leads nowhere.
bool follow_link(App& app, const LinkHit& link);

/// The same for a click: with Ctrl held, a place in the same document is shown in the other tile.
bool follow_link_hit(App& app, const LinkHit& link);

/// Puts the focused view's caret on a place and shows it, in both tiles if they hold the same document.
void jump_to_place(App& app, const Caret& place);

}  // namespace quorvel::app
