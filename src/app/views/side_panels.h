#pragma once

namespace quorvel::app {

struct App;

/// Has the help, hover help and context windows lay out their text again.
void invalidate_side_layouts(App& app);
/// Bring the rows of those windows in line with the focused view.
void refresh_outline(App& app);
void refresh_backlinks(App& app);
/// Brings the marks of compare mode in line with the two tiles.
void refresh_diff(App& app);

}  // namespace quorvel::app
