#pragma once

namespace quorvel::app {

struct App;

void draw_speech_panel(App& app);
void click_speech_panel(App& app, int x, int y);

/// True when the press belongs to this window.
bool right_click_speech_panel(App& app, int x, int y);

/// Ends a drag of the seek bar, if there is one.
void release_speech_seek(App& app, int x);

}  // namespace quorvel::app
