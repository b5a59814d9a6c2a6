/*
 * Turns a gamepad into mouse clicks, caret movement, page turns and commands. Buttons come in as
 * events through handle_gamepad_event, while the left stick and the triggers are polled by
 * poll_gamepad_axes, which expects one call a frame. South and East can push mouse events into
 * SDL's queue, so those clicks come back through the ordinary event path. The held flags in App
 * remember what was down before, so that each mouse press is paired with one release and each pull
 * counts once.
 */
#include "app/input/gamepad.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <span>
#include <utility>

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_render.h>
#include <SDL3/SDL_timer.h>
#include <fmt/core.h>

#include "app/commands/command_dispatch.h"
#include "app/drawing/ui_scale.h"
#include "app/history/back_forward.h"
#include "app/input/navigation_keys.h"
#include "app/input/tool_window_keys.h"
#include "app/navigation/follow_link.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "app/views/edit_permission.h"
#include "app/views/folds.h"
#include "app/views/scrolling.h"
#include "app/views/view_slots.h"
#include "foundation/console.h"

namespace quorvel::app {
namespace {

// In raw axis units, where full deflection is 32767, so about a quarter of the way.
constexpr int kDeadZone = 8000;
constexpr float kScrollPerFrame = 18;
// Must lie above the dead zone, which is about 0.24 on this scale, or the dead zone would decide
// instead.
constexpr float kTriggerThreshold = 0.5f;
// In milliseconds, as SDL_GetTicks counts.
constexpr Ticks kStickCursorLinger = 3000;

// Corners in order around the outline, the tip first at 0, 0, so that the arrow points exactly at
// the position it is drawn at. The triangle list refers to them by index.
constexpr SDL_FPoint kArrow[] = {{0, 0}, {0, 14}, {4, 11}, {6, 17}, {9, 15}, {7, 10}, {11, 8}};
constexpr SDL_FColor kArrowFill = {1, 1, 1, 1};
constexpr SDL_FColor kPressedArrowFill = {180 / 255.0f, 200 / 255.0f, 1, 1};
constexpr SDL_Color kArrowOutline = {20, 24, 32, SDL_ALPHA_OPAQUE};

/// Corners of `kArrow`: three triangles for the head, two for the tail.
constexpr int kArrowTriangles[] = {0, 1, 2, 0, 2, 5, 0, 5, 6, 2, 3, 4, 2, 4, 5};

/// Presses or releases a mouse button at the stick cursor, unless it is in that state already.
void hold_mouse_button(App& app, Uint8 button, bool down)
{
    bool& held = button == SDL_BUTTON_LEFT ? app.pad_left_held : app.pad_right_held;
    // The flag takes the new state and yields the old one. A release with no press before it stops
    // here, as when South was pressed with the left shoulder held.
    if (std::exchange(held, down) == down)
        return;
    app.stick_cursor_on |= down;

    // The frame scales every queued pointer event by the density, so that is taken off here.
    const float density = SDL_GetWindowPixelDensity(app.window);
    // SDL reports failure as a density of 0, which must not become a divisor. With density 2, a
    // stick_x of 301.7 is cut to 301 and sent as 150.5, which the frame turns back into 301.
    const float scale = density > 0 ? density : 1;
    SDL_Event event{};
    event.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
    event.button.windowID = SDL_GetWindowID(app.window);
    event.button.button = button;
    event.button.down = down;
    event.button.clicks = 1;
    event.button.x = std::trunc(app.stick_x) / scale;
    event.button.y = std::trunc(app.stick_y) / scale;
    SDL_PushEvent(&event);
}

// Reads the button's present state, not a remembered event. The shoulder serves as a modifier, but
// its own press has already run nav_header in press_button.
bool left_shoulder_held(const App& app)
{
    return app.gamepad && SDL_GetGamepadButton(app.gamepad.get(), SDL_GAMEPAD_BUTTON_LEFT_SHOULDER);
}

void press_south(App& app)
{
    if (left_shoulder_held(app))
        activate_at_caret(app);
    else
        hold_mouse_button(app, SDL_BUTTON_LEFT, true);
}

// With the shoulder held, a stretch at the caret is toggled; where there is none, the call is the
// same as for pressing the left stick.
void press_east(App& app)
{
    if (!left_shoulder_held(app))
        hold_mouse_button(app, SDL_BUTTON_RIGHT, true);
    else if (!toggle_stretch_at_caret(app))
        collapse_or_expand_all(app, false);
}

// Going forward comes first; the highlight is toggled only when there is no step to take.
void forward_or_toggle_structure(App& app)
{
    if (nav_step_if_possible(app, +1))
        return;
    app.structure_highlight = !app.structure_highlight;
    flash_status(app, app.structure_highlight ? "Structure on" : "Structure off");
}

void back_or_toggle_lock(App& app)
{
    if (nav_step_if_possible(app, -1))
        return;
    if (focused_read_only(app))
        flash_status(app, no_edit_notice(app));
    else
        execute_command(app, UiCommand::LockDocument);
}

// The direction matters only away from a stretch: on one, left and right both toggle it.
void toggle_stretch_or_move(App& app, bool backward)
{
    if (!toggle_stretch_at_caret(app))
        nav_move_block(app, backward);
}

// Among the moves, true goes with the left and up buttons and false with right and down.
void press_button(App& app, Uint8 button)
{
    switch (button) {
    case SDL_GAMEPAD_BUTTON_SOUTH: press_south(app); break;
    case SDL_GAMEPAD_BUTTON_EAST: press_east(app); break;
    case SDL_GAMEPAD_BUTTON_WEST: toggle_chrome(app); break;
    case SDL_GAMEPAD_BUTTON_NORTH: forward_or_toggle_structure(app); break;
    case SDL_GAMEPAD_BUTTON_BACK: back_or_toggle_lock(app); break;
    case SDL_GAMEPAD_BUTTON_GUIDE: execute_command(app, UiCommand::ToggleVirtualKeyboard); break;
    case SDL_GAMEPAD_BUTTON_START: toggle_help_window(app); break;
    case SDL_GAMEPAD_BUTTON_LEFT_STICK: collapse_or_expand_all(app, false); break;
    case SDL_GAMEPAD_BUTTON_RIGHT_STICK: collapse_or_expand_all(app, true); break;
    case SDL_GAMEPAD_BUTTON_LEFT_SHOULDER: nav_header(app, true); break;
    case SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER: nav_header(app, false); break;
    case SDL_GAMEPAD_BUTTON_DPAD_UP: nav_move_line(app, true); break;
    case SDL_GAMEPAD_BUTTON_DPAD_DOWN: nav_move_line(app, false); break;
    case SDL_GAMEPAD_BUTTON_DPAD_LEFT: toggle_stretch_or_move(app, true); break;
    case SDL_GAMEPAD_BUTTON_DPAD_RIGHT: toggle_stretch_or_move(app, false); break;
    default: break;
    }
}

// Does not ask about the shoulder, which may have changed since the press. hold_mouse_button
// ignores the release if no mouse button went down.
void release_button(App& app, Uint8 button)
{
    if (button == SDL_GAMEPAD_BUTTON_SOUTH)
        hold_mouse_button(app, SDL_BUTTON_LEFT, false);
    else if (button == SDL_GAMEPAD_BUTTON_EAST)
        hold_mouse_button(app, SDL_BUTTON_RIGHT, false);
}

void welcome_gamepad(App& app)
{
    if (app.gamepad)
        return;
    open_first_gamepad(app);
    if (!app.gamepad)
        return;
    app.stick_cursor_on = true;
    // Has the cursor centred in the window afresh, rather than left where an earlier gamepad put
    // it.
    app.stick_placed = false;
    note_stick_use(app);
    flash_status(app, "Pad: R-stick cursor · A click · B rclick · D-pad nav · L-stick scroll · Start help");
}

void hide_stick_cursor(GamepadState& state)
{
    state.stick_cursor_on = false;
    state.stick_placed = false;
}

// Compares instance ids, so that unplugging some other gamepad leaves the open one alone.
void let_go_of_gamepad(App& app, SDL_JoystickID removed)
{
    if (!app.gamepad || SDL_GetGamepadID(app.gamepad.get()) != removed)
        return;
    // A button still down when the gamepad goes would otherwise leave its mouse button held. A
    // release event that follows later finds the flag clear and does nothing.
    hold_mouse_button(app, SDL_BUTTON_LEFT, false);
    hold_mouse_button(app, SDL_BUTTON_RIGHT, false);
    app.gamepad.reset();
    hide_stick_cursor(app);
}

/// The deflection from -1 to 1. Any beyond the dead zone counts as a use of the gamepad.
float read_axis(App& app, SDL_GamepadAxis axis)
{
    const int raw = SDL_GetGamepadAxis(app.gamepad.get(), axis);
    // The rest is not rescaled: a reading of 7999 gives 0 and 8000 gives about 0.24, so scrolling
    // starts at roughly 4.4 a frame rather than from nothing. Needs an open gamepad.
    if (std::abs(raw) < kDeadZone)
        return 0;
    note_stick_use(app);
    return static_cast<float>(raw) / SDL_JOYSTICK_AXIS_MAX;
}

bool newly_pulled(App& app, SDL_GamepadAxis trigger, bool& held)
{
    const bool pulled = read_axis(app, trigger) > kTriggerThreshold;
    // The exchange must stand first, so that it runs on every poll. Behind a false `pulled` it
    // would be skipped, the flag would never clear, and the trigger would turn one page and no
    // more. Readings of 0.3, 0.6, 0.9, 0.4 and 0.7 give true at 0.6 and 0.7.
    return !std::exchange(held, pulled) && pulled;
}

}  // namespace

void open_first_gamepad(App& app)
{
    if (app.gamepad)
        return;
    int count = 0;
    // SDL hands the list over to the caller, so it is freed on the early return too.
    const std::unique_ptr<SDL_JoystickID, decltype(&SDL_free)> ids(SDL_GetGamepads(&count), SDL_free);
    for (const SDL_JoystickID id : std::span(ids.get(), static_cast<std::size_t>(count))) {
        // A gamepad that will not open leaves the pointer empty, and the loop tries the next.
        app.gamepad.reset(SDL_OpenGamepad(id));
        if (app.gamepad) {
            const char* name = SDL_GetGamepadName(app.gamepad.get());
            console_line(stderr, "gamepad: opened {}\n", name ? name : "(unknown)");
            return;
        }
    }
}

void handle_gamepad_event(App& app, const SDL_Event& event)
{
    switch (event.type) {
    case SDL_EVENT_GAMEPAD_ADDED: welcome_gamepad(app); break;
    case SDL_EVENT_GAMEPAD_REMOVED: let_go_of_gamepad(app, event.gdevice.which); break;
    case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
        note_stick_use(app);
        press_button(app, event.gbutton.button);
        break;
    case SDL_EVENT_GAMEPAD_BUTTON_UP:
        note_stick_use(app);
        release_button(app, event.gbutton.button);
        break;
    default: break;
    }
}

void poll_gamepad_axes(App& app)
{
    if (!app.gamepad) {
        hide_stick_cursor(app);
        return;
    }
    if (const float deflection = read_axis(app, SDL_GAMEPAD_AXIS_LEFTY); deflection != 0) {
        Pane& pane = focused_pane(app);
        // Pushing the stick down reads as positive and scrolls on; half deflection moves by 9. The
        // speed follows the frame rate.
        scroll_view_to(app, pane, pane.scroll_y + deflection * kScrollPerFrame);
    }
    if (newly_pulled(app, SDL_GAMEPAD_AXIS_LEFT_TRIGGER, app.left_trigger_held))
        nav_page(app, true);
    if (newly_pulled(app, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, app.right_trigger_held))
        nav_page(app, false);
}

void note_stick_use(App& app)
{
    app.stick_used_at = static_cast<Ticks>(SDL_GetTicks());
}

bool stick_cursor_visible(const App& app)
{
    // Both conditions count: the cursor must be switched on and used less than 3000 ms ago.
    return app.stick_cursor_on && static_cast<Ticks>(SDL_GetTicks()) - app.stick_used_at < kStickCursorLinger;
}

void draw_stick_cursor(SDL_Renderer* renderer, int x, int y, bool pressed)
{
    constexpr int kCorners = std::ssize(kArrow);
    SDL_Vertex fill[kCorners];
    SDL_FPoint outline[kCorners + 1];
    for (int i = 0; i < kCorners; ++i) {
        outline[i] = {kArrow[i].x + static_cast<float>(x), kArrow[i].y + static_cast<float>(y)};
        fill[i] = {outline[i], pressed ? kPressedArrowFill : kArrowFill, {}};
    }
    // SDL_RenderLines does not close the shape, so the first corner is repeated at the end.
    outline[kCorners] = outline[0];

    // The fill goes first, so that the outline lies over its edges. The renderer's draw colour
    // stays changed afterwards.
    SDL_RenderGeometry(renderer, nullptr, fill, kCorners, kArrowTriangles, std::ssize(kArrowTriangles));
    SDL_SetRenderDrawColor(renderer, kArrowOutline.r, kArrowOutline.g, kArrowOutline.b, kArrowOutline.a);
    SDL_RenderLines(renderer, outline, kCorners + 1);
}

}  // namespace quorvel::app
