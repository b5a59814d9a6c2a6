#pragma once

namespace quorvel::app {

struct App;

/// Handles the pending input, collects background work, runs the chrome and draws. Never waits.
void run_frame(App& app);

/// Whether a key, a button or the wheel waits to be taken: what a person watches the screen for. Takes in
/// what the window system has sent.
bool input_waits();

/// Whether the program has been asked to end, as by SIGTERM or the window's close, and the frame should
/// hurry to its end. Takes in what the window system has sent.
bool ending_asked();

/// Runs frames until the program is told to quit, and sleeps between them while there is nothing to do.
void run_main_loop(App& app);

}  // namespace quorvel::app
