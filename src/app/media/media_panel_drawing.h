#pragma once

namespace quorvel::app {

struct App;

void draw_media_panel(App& app);

/// Draws over everything else, while a video is full screen.
void draw_media_fullscreen(App& app);

/// Whether the panel shows a video without its controls.
bool media_bare(const App& app);

}  // namespace quorvel::app
