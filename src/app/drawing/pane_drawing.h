#pragma once

namespace quorvel::app {

struct App;

/// Takes the window's new size.
void apply_window_size(App& app, int width, int height);

/// Drops every view's textures, which the next drawing makes again.
void release_pane_rasters(App& app);

/// Notes that the program made the focused view's selection, and not the user.
void note_program_selection(App& app);

}  // namespace quorvel::app
