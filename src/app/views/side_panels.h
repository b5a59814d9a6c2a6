#pragma once

namespace quorvel::app {

struct App;

/// Rebuilds the outline's rows for the focused view.
void refresh_outline(App& app);

/// Rebuilds the rows of the backlinks window.
void refresh_backlinks(App& app);

}  // namespace quorvel::app
