#pragma once

#include <cstdint>
#include <functional>

namespace quorvel::app {

struct App;

/// Handles the pending input, collects background work, runs the chrome and draws. Never waits.
void run_frame(App& app);

/// Whether a key, a button or the wheel waits to be taken: what a person watches the screen for. Takes in
/// what the window system has sent.
bool input_waits();

/// Whether a new size of the window waits to be taken, which lays the views out anew. Takes in what the
/// window system has sent.
bool resize_waits();

/// Whether the window system has shown the window, or asked for its pixels again, since the last frame
/// took its events. Takes in what the window system has sent.
bool showing_waits();

/// Whether the program has been asked to end, as by SIGTERM or the window's close, and the frame should
/// hurry to its end. Takes in what the window system has sent.
bool ending_asked();

/// The clock that the main loop keeps to and the waits it sleeps in. The program's are SDL's own; a test
/// holds a clock of its own and chooses what arrives during each wait.
struct LoopWaits {
    std::function<std::uint64_t()> now_ns;
    /// Sleeps up to `ms` unless an event is queued or comes meanwhile; true when one is queued.
    std::function<bool(std::int32_t ms)> wait_for_event;
    std::function<void(std::uint64_t ns)> delay;
    /// Told after each frame.
    std::function<void()> frame_ended = [] {};
};

LoopWaits system_waits();

/// Runs frames until the program is told to quit, and sleeps between them while there is nothing to do.
void run_main_loop(App& app, const LoopWaits& waits = system_waits());

}  // namespace quorvel::app
