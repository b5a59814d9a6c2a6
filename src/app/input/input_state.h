#pragma once

#include <memory>

#include "app/shell/ids.h"

struct SDL_Gamepad;

namespace quorvel::app {

/// What the event dispatcher remembers from one event to the next.
struct InputState {
    bool swallow_text = false;  ///< A panel used the last key, so the text that it types is dropped.
    Ticks wheel_turn_tick = 0;  ///< When the wheel last turned a page.
};

struct GamepadCloser {
    void operator()(SDL_Gamepad* gamepad) const;
};

/// The one gamepad in use, and the cursor that its right stick moves.
struct GamepadState {
    std::unique_ptr<SDL_Gamepad, GamepadCloser> gamepad;

    bool stick_cursor_on = false;
    bool stick_placed = false;  ///< The cursor has been centred in the window.
    float stick_x = 0;          ///< In window pixels.
    float stick_y = 0;
    Ticks stick_used_at = 0;

    bool pad_left_held = false;  ///< A gamepad button holds this mouse button down.
    bool pad_right_held = false;
    bool left_trigger_held = false;  ///< The trigger has turned its page and not yet come back.
    bool right_trigger_held = false;
};

}  // namespace quorvel::app
