#include "app/input/event_dispatch.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <SDL3/SDL_events.h>

#include "app/commands/command_dispatch.h"
#include "app/discovery/page_panel_window.h"
#include "app/drawing/pane_drawing.h"
#include "app/drawing/pane_picture.h"
#include "app/drawing/status_line.h"
#include "app/gallery/gallery_view.h"
#include "app/input/drop.h"
#include "app/input/focused_edit.h"
#include "app/input/gamepad.h"
#include "app/input/key_press.h"
#include "app/input/key_stages.h"
#include "app/input/mouse_buttons.h"
#include "app/input/pointer_drag.h"
#include "app/input/system_input.h"
#include "app/input/touch.h"
#include "app/library/drafts.h"
#include "app/media/media_panel_input.h"
#include "app/prompts/prompt.h"
#include "app/shell/app.h"
#include "app/views/edit_permission.h"
#include "app/views/view_slots.h"
#include "app/windows/help_and_context_windows.h"
#include "app/windows/window_hit_test.h"
#include "app/windows/window_stack.h"
#include "layout/drawing/window_copies.h"
#include "ui/core/clipboard_offer.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

/// Text comes on its own, without a key, from an input method or a keyboard on the screen.
constexpr Uint32 kDeliberateInput[] = {
    SDL_EVENT_KEY_DOWN,        SDL_EVENT_TEXT_INPUT,          SDL_EVENT_MOUSE_BUTTON_DOWN,
    SDL_EVENT_MOUSE_BUTTON_UP, SDL_EVENT_GAMEPAD_BUTTON_DOWN, SDL_EVENT_FINGER_UP};

constexpr Uint32 kEventsPastPopups[] = {SDL_EVENT_QUIT, SDL_EVENT_WINDOW_CLOSE_REQUESTED,
                                        SDL_EVENT_WINDOW_RESIZED, SDL_EVENT_RENDER_TARGETS_RESET,
                                        SDL_EVENT_RENDER_DEVICE_RESET};

/// What kind of deliberate input of the person's the event is, if any. Each ends a warning that unsaved
/// edits would be lost, unless it repeats the action warned of. A key held down repeats nothing, nor does a
/// modifier alone; a press on the chrome counts by the command it gives, if any.
std::optional<Input> input_of(App& app, const SDL_Event& event)
{
    switch (event.type) {
    case SDL_EVENT_KEY_DOWN:
        if (event.key.repeat || key_press_of(event.key, false).is_modifier())
            return std::nullopt;
        return Input::Key;
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
        return app.ui->want_capture_mouse() ? std::nullopt : std::optional(Input::Press);
    case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
    // Once for all the files of one drop.
    case SDL_EVENT_DROP_BEGIN:
    case SDL_EVENT_WINDOW_CLOSE_REQUESTED: return Input::Press;
    default: return std::nullopt;
    }
}

/// Leaves a gallery with a device's Back key, which is Escape everywhere else.
bool back_key_leaves_gallery(App& app, SDL_Event& event)
{
    if ((event.type != SDL_EVENT_KEY_DOWN && event.type != SDL_EVENT_KEY_UP) || event.key.key != SDLK_AC_BACK)
        return false;
    if (!pane_gallery(focused_pane(app)) || app.ui->popup_open() || app.media_fullscreen) {
        event.key.key = SDLK_ESCAPE;
        return false;
    }
    if (event.type == SDL_EVENT_KEY_DOWN && !event.key.repeat)
        execute_command(app, UiCommand::Back);
    return true;
}

bool full_screen_media_takes(App& app, const SDL_Event& event)
{
    if (!app.media_fullscreen)
        return false;
    const bool popup = app.ui->popup_open();
    if (popup || event.type == SDL_EVENT_MOUSE_MOTION)
        app.ui->process_event(event);
    return popup ? std::ranges::count(kEventsPastPopups, event.type) == 0
                 : media_fullscreen_event(app, event);
}

/// The page panel sees its keys before the chrome, which would navigate with them.
bool page_panel_takes(App& app, const SDL_Event& event)
{
    return event.type == SDL_EVENT_KEY_DOWN && app.key_focus == KeyFocus::Page &&
           app.tool(WindowKind::Page).open && !prompt_has_keys(app) && !app.ui->want_capture_keyboard() &&
           key_press_of(event.key, false).plain() && page_key(app, event.key.key);
}

bool obscured(App& app, SDL_Point point)
{
    return app.ui->pointer_obscured(point.x, point.y, float_layer_at(app, point.x, point.y));
}

bool hidden_from_chrome(App& app, const SDL_Event& event)
{
    switch (event.type) {
    case SDL_EVENT_MOUSE_MOTION: return obscured(app, point_of(event.motion));
    case SDL_EVENT_MOUSE_BUTTON_DOWN: return obscured(app, point_of(event.button));
    case SDL_EVENT_MOUSE_WHEEL: return obscured(app, mouse_position());
    // A key press that the chrome does not hold the keyboard for belongs to the document. Shown to the
    // chrome, it would also move the chrome's keyboard place from the button or tab last clicked, and Space
    // or Enter would press it. Releases always go, so that no key stays down in the chrome.
    case SDL_EVENT_KEY_DOWN:
        return (find_prompt_open(app) && app.prompt.typing) || !app.ui->want_capture_keyboard();
    case SDL_EVENT_TEXT_INPUT: return find_prompt_open(app) && app.prompt.typing;
    default: return false;
    }
}

/// The find prompt takes keys only until a field of the chrome does; else the replace field never could.
void yield_keys_to_chrome(App& app)
{
    if (app.prompt.typing && app.ui->want_capture_keyboard())
        leave_prompt(app);
}

void take_text(App& app, const char* text)
{
    if (std::exchange(app.swallow_text, false))
        return;
    if (prompt_has_keys(app))
        type_into_prompt(app, text);
    else if (!app.ui->want_capture_keyboard() && !browsing(app))
        type_into_document(app, text);
}

/// SDL queues a quit event behind the close request of the last window. Left there, it would count as the
/// repetition that discards unsaved edits.
void drop_accompanying_quit()
{
    SDL_Event quit;
    SDL_PeepEvents(&quit, 1, SDL_GETEVENT, SDL_EVENT_QUIT, SDL_EVENT_QUIT);
}

void on_finger(App& app, const SDL_Event& event)
{
    if (!from_touch_screen(event.tfinger))
        return;
    if (event.type == SDL_EVENT_FINGER_DOWN)
        touch_finger_down(app, event.tfinger);
    else if (event.type == SDL_EVENT_FINGER_MOTION)
        touch_finger_motion(app, event.tfinger);
    else
        touch_finger_up(app, event.tfinger);
}

void dispatch(App& app, const SDL_Event& event)
{
    switch (event.type) {
    case SDL_EVENT_WINDOW_CLOSE_REQUESTED:
        drop_accompanying_quit();
        execute_command(app, UiCommand::Quit);
        break;
    // Alone, a quit event comes from a signal: the system is ending the program and will not ask twice.
    case SDL_EVENT_QUIT: app.running = false; break;
    case SDL_EVENT_WINDOW_RESIZED: apply_window_size(app, event.window.data1, event.window.data2); break;
    case SDL_EVENT_RENDER_TARGETS_RESET:
    case SDL_EVENT_RENDER_DEVICE_RESET:
        release_pane_rasters(app);
        release_status_pictures(app.status_pictures);
        forget_window_picture(app.context_picture);
        break;

    case SDL_EVENT_KEY_DOWN: on_keydown(app, key_press_of(event.key, app.ui->want_capture_keyboard())); break;
    case SDL_EVENT_TEXT_INPUT: take_text(app, event.text.text); break;

    case SDL_EVENT_MOUSE_MOTION: {
        const auto [x, y] = point_of(event.motion);
        pointer_motion(app, x, y, app.ui->want_capture_mouse());
        break;
    }
    case SDL_EVENT_MOUSE_BUTTON_DOWN: on_button_down(app, event.button); break;
    case SDL_EVENT_MOUSE_BUTTON_UP: on_button_up(app, event.button); break;
    case SDL_EVENT_MOUSE_WHEEL: on_wheel(app, event.wheel); break;

    case SDL_EVENT_FINGER_DOWN:
    case SDL_EVENT_FINGER_MOTION:
    case SDL_EVENT_FINGER_UP: on_finger(app, event); break;

    case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
    case SDL_EVENT_GAMEPAD_BUTTON_UP:
    case SDL_EVENT_GAMEPAD_ADDED:
    case SDL_EVENT_GAMEPAD_REMOVED: handle_gamepad_event(app, event); break;

    case SDL_EVENT_DROP_FILE:
    case SDL_EVENT_DROP_TEXT: on_drop(app, event.drop); break;
    default: break;
    }
}

}  // namespace

void handle_event(App& app, SDL_Event& event)
{
    if (std::ranges::count(kDeliberateInput, event.type) > 0)
        app.input_seen = app.answering_input = true;
    if (const std::optional<Input> input = input_of(app, event))
        count_input(app, *input);
    if (event.type == SDL_EVENT_MOUSE_WHEEL)
        app.answering_input = true;
    // Whoever takes the event, the menus learn what the clipboard now offers, and the screen must be given
    // the whole window again.
    chrome::note_clipboard_event(event);
    if (event.type == SDL_EVENT_WINDOW_EXPOSED)
        note_screen_lost(app.window_copies);
    if (event.type == SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED)
        note_pixels_lost(app.window_copies);
    yield_keys_to_chrome(app);
    release_keys_of_closed_window(app);
    if (back_key_leaves_gallery(app, event) || full_screen_media_takes(app, event) ||
        page_panel_takes(app, event))
        return;
    if (!hidden_from_chrome(app, event))
        app.ui->process_event(event);
    // Touch is followed through the finger events, not through the mouse events that SDL makes of them.
    if (!is_touch_mouse_event(event))
        dispatch(app, event);
}

}  // namespace quorvel::app
