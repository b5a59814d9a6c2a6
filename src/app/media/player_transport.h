#pragma once

// Times are in seconds.

namespace quorvel::app {

struct App;

void audio_pause(App& app, bool pause);

/// Plays or pauses; what has ended starts again.
void audio_toggle(App& app);

/// Stops the player, and the reading aloud too.
void audio_stop(App& app);

/// Lets go of what is playing. Volume, speed and looping stay as they are.
void clear_audio_clip(App& app);

double audio_position(const App& app);
void audio_seek(App& app, double time);
void audio_skip(App& app, double delta);

/// Shows the next frame of a video, or for a negative direction the previous one.
void audio_step_frame(App& app, int direction);

void audio_set_speed(App& app, int percent);

/// From 0 to 1.
void audio_set_volume(App& app, float volume);

void toggle_media_panel(App& app);
void close_media_panel(App& app);
void shutdown_audio(App& app);

}  // namespace quorvel::app
