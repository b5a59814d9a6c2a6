/*
 * Lets the right stick of a gamepad act as a mouse and decides, each time the state is filled,
 * which of the two is the chrome's pointer. `fill_pointer_state` runs `drive_with_stick` first: it
 * moves the position kept in `App` and pushes a motion event for it, so the fields copied
 * afterwards hold the new place. The stick is the pointer while it is pushed or one of its buttons
 * is held; otherwise the mouse's position is used.
 */
#include <algorithm>
#include <cmath>

#include <SDL3/SDL.h>

#include "app/chrome_state/state_areas.h"
#include "app/input/gamepad.h"
#include "app/shell/status_message.h"
#include "app/windows/window_hit_test.h"

namespace quorvel::app {
namespace {

// Readings up to and including this count as rest. The push is not rescaled beyond it: 8000 gives
// about 0.24, squared 0.06.
constexpr int kDeadZone = 7999;

/// The cursor's top speed, in pixels a frame: a base, and a share of the window's width.
constexpr float kBaseSpeed = 11;
constexpr float kSpeedPerWidth = 0.014f;

/// From -1 to 1, and squared so that a slight push aims finely.
float stick_push(const GamepadState& pad, SDL_GamepadAxis axis)
{
    const int raw = SDL_GetGamepadAxis(pad.gamepad.get(), axis);
    const float push = std::abs(raw) > kDeadZone ? static_cast<float>(raw) / SDL_JOYSTICK_AXIS_MAX : 0;
    // Multiplying by the absolute value keeps the sign: -0.5 becomes -0.25, where a plain square
    // would turn left into right.
    return push * std::abs(push);
}

/// False while the stick rests.
bool move_stick_cursor(App& app)
{
    const auto width = static_cast<float>(app.window_w);
    const auto height = static_cast<float>(app.window_h);
    if (!app.stick_placed) {
        app.stick_x = width / 2;
        app.stick_y = height / 2;
        app.stick_placed = true;
    }
    const float push_x = stick_push(app, SDL_GAMEPAD_AXIS_RIGHTX);
    const float push_y = stick_push(app, SDL_GAMEPAD_AXIS_RIGHTY);
    if (push_x == 0 && push_y == 0)
        return false;
    // Both axes use the width, so a push is equally fast either way: 1000 pixels give 25 a frame
    // at full push.
    const float speed = width * kSpeedPerWidth + kBaseSpeed;
    // The lower bound is applied last, so a window of width 0 gives 0 and not -1.
    app.stick_x = std::max(std::min(app.stick_x + speed * push_x, width - 1), 0.0f);
    app.stick_y = std::max(std::min(app.stick_y + speed * push_y, height - 1), 0.0f);
    note_stick_use(app);
    return true;
}

void send_stick_motion(App& app)
{
    const int x = static_cast<int>(app.stick_x);
    const int y = static_cast<int>(app.stick_y);
    const SDL_MouseButtonFlags buttons =
        (app.pad_left_held ? SDL_BUTTON_LMASK : 0) | (app.pad_right_held ? SDL_BUTTON_RMASK : 0);
    ChromeCaches& last = app.chrome_caches;
    // Slow moves add up in the floats and are sent once a whole pixel changes. With a button held,
    // every call sends, even from the same place.
    if (x == last.stick_sent_x && y == last.stick_sent_y && buttons == 0)
        return;
    last.stick_sent_x = x;
    last.stick_sent_y = y;

    // The frame loop multiplies every pointer position by the density.
    const float density = std::max(SDL_GetWindowPixelDensity(app.window), 1.0f);
    SDL_Event event{};
    event.motion.type = SDL_EVENT_MOUSE_MOTION;
    event.motion.windowID = SDL_GetWindowID(app.window);
    event.motion.state = buttons;
    event.motion.x = static_cast<float>(x) / density;
    event.motion.y = static_cast<float>(y) / density;
    SDL_PushEvent(&event);
}

/// Whether the stick's cursor is the pointer in this frame.
bool drive_with_stick(App& app)
{
    if (!app.gamepad)
        return false;
    app.stick_cursor_on = true;
    // The move comes first in the condition, so the cursor still travels while a button is held.
    if (!move_stick_cursor(app) && !app.pad_left_held && !app.pad_right_held)
        return false;
    send_stick_motion(app);
    return true;
}

}  // namespace

void fill_pointer_state(App& app, UiPointerState& state)
{
    state.stick_drives = drive_with_stick(app);
    state.gamepad = app.stick_cursor_on;
    state.stick_x = app.stick_x;
    state.stick_y = app.stick_y;
    state.stick_buttons = {app.pad_left_held, app.pad_right_held};

    state.pointer_x = state.stick_drives ? app.stick_x : app.pointer_x;
    state.pointer_y = state.stick_drives ? app.stick_y : app.pointer_y;
    state.pointer_outside = !state.stick_drives && app.pointer_outside;
    state.clock_ms = now_ticks();
    state.pointer_layer =
        float_layer_at(app, static_cast<int>(state.pointer_x), static_cast<int>(state.pointer_y));
}

}  // namespace quorvel::app
