/*
 * Runs the whole program inside a test, on SDL's dummy drivers and a software renderer, and moves
 * it on one frame at a time. The window and the renderer last as long as the fixture, while each
 * start builds a new App through `launch` after stopping the one before. The input helpers fill in
 * an SDL event for the window and pass it to `send`, which queues it and runs a frame, so a test
 * can check the effect as soon as the call returns. Frames, input and the document helpers all use
 * the App, so a start must come first.
 */
#include "app/app_fixture.h"

#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>

#include "app/commands/command_dispatch.h"
#include "app/drawing/pane_drawing.h"
#include "app/library/bookmark_commands.h"
#include "app/library/drafts.h"
#include "app/shell/document_buffers.h"
#include "app/shell/frame_loop.h"
#include "app/shell/startup_and_shutdown.h"
#include "app/shell/status_message.h"
#include "app/views/view_slots.h"
#include "foundation/text.h"
#include "markup/markup.h"
#include "support/software_canvas.h"

namespace quorvel::app {
namespace {

void require(bool succeeded)
{
    if (!succeeded)
        throw std::runtime_error(std::string("cannot start the program: ") + SDL_GetError());
}

}  // namespace

AppFixture::AppFixture()
{
    test::use_staged_fonts();
    // The hints must be set before SDL starts, as it chooses its drivers from them. The override
    // priority makes them win over environment variables that name another driver.
    SDL_SetHintWithPriority(SDL_HINT_VIDEO_DRIVER, "dummy", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "dummy", SDL_HINT_OVERRIDE);
    require(SDL_Init(SDL_INIT_VIDEO));
    const CliOptions defaults;
    window_.reset(SDL_CreateWindow("quorvel", defaults.width, defaults.height, SDL_WINDOW_RESIZABLE));
    renderer_.reset(SDL_CreateRenderer(window_.get(), SDL_SOFTWARE_RENDERER));
    // This also catches a window that could not be created, since SDL makes no renderer for a null
    // window.
    require(renderer_ != nullptr);
}

AppFixture::~AppFixture()
{
    // The App holds plain pointers to the window and the renderer, so it must be gone before them,
    // and SDL itself must quit last.
    stop();
    renderer_.reset();
    window_.reset();
    SDL_Quit();
}

void AppFixture::stop()
{
    // With no program running this does nothing, so `launch` and the destructor can call it
    // without asking.
    if (app_)
        app_shutdown(*app_);
    app_.reset();
}

App& AppFixture::start(const std::string& path, const std::string& second_path)
{
    launch(path, second_path);
    // The chrome learns its own height in the first frame, and the views follow in the second.
    run_frames(2);
    return *app_;
}

App& AppFixture::start_first_frame(const std::string& path)
{
    start_before_first_frame(path);
    run_frames(1);
    return *app_;
}

App& AppFixture::start_before_first_frame(const std::string& path)
{
    launch(path, {});
    return *app_;
}

void AppFixture::launch(const std::string& path, const std::string& second_path)
{
    // An earlier run must end first, because the new one draws with the same window and renderer.
    stop();
    // Held in a local until it has started: if `app_init` fails, `require` throws while `app_` is
    // still null, and `stop` will not shut down a program that never came up.
    auto started = std::make_unique<App>(window_.get(), renderer_.get());
    started->options.open_path = path;
    started->options.open_path2 = second_path;
    started->options.ui_scale = ui_scale;
    started->pages_in_windows = pages_in_windows;
    require(app_init(*started));
    if (!bookmarks_read_beside)
        await_read_bookmarks(*started);
    app_ = std::move(started);
}

App& AppFixture::start_with(std::string_view text, std::string_view name)
{
    return start(dirs.write(name, text));
}

void AppFixture::run_frames(int count)
{
    for (int frame = 0; frame < count; ++frame) {
        run_frame(*app_);
        after_frame();
    }
}

bool AppFixture::run_frames_until(const std::function<bool()>& done)
{
    // The condition is asked before the first frame, so one that holds already runs none. The time
    // is looked at only after the condition has failed, and on the steady clock, which a change of
    // the system time does not move.
    constexpr auto kPatience = std::chrono::seconds(60);
    const auto give_up = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        run_frames();
    }
    return true;
}

void AppFixture::send(SDL_Event event)
{
    // SDL copies the event itself but not the text that it may point to, so such text must live
    // until the frame below has run.
    SDL_PushEvent(&event);
    run_frames();
}

SDL_Event AppFixture::key_event(SDL_Keycode key, bool down, SDL_Keymod modifiers)
{
    SDL_Event event{};
    event.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
    event.key.windowID = SDL_GetWindowID(window_.get());
    event.key.key = key;
    event.key.scancode = SDL_GetScancodeFromKey(key, nullptr);
    event.key.mod = modifiers;
    event.key.down = down;
    return event;
}

// Runs two frames, one for the press and one for the release. SDL's global modifier state is set
// as well as the event's own, for code that asks SDL instead of reading the event. Both count the
// modifiers as held during the press only: Ctrl+End sends End down with Ctrl, then End up with
// none.
void AppFixture::press(SDL_Keycode key, SDL_Keymod modifiers)
{
    SDL_SetModState(modifiers);
    for (const bool down : {true, false}) {
        send(key_event(key, down, down ? modifiers : SDL_Keymod{SDL_KMOD_NONE}));
        SDL_SetModState(SDL_KMOD_NONE);
    }
}

void AppFixture::type(const std::string& text)
{
    SDL_Event event{};
    event.type = SDL_EVENT_TEXT_INPUT;
    event.text.windowID = SDL_GetWindowID(window_.get());
    // Only the pointer goes into the queue; the caller's string outlives it because `send` runs
    // the frame before returning.
    event.text.text = text.c_str();
    send(event);
}

void AppFixture::move_mouse(float x, float y)
{
    SDL_Event event{};
    event.type = SDL_EVENT_MOUSE_MOTION;
    event.motion.windowID = SDL_GetWindowID(window_.get());
    event.motion.x = x;
    event.motion.y = y;
    send(event);
}

void AppFixture::click(float x, float y, Uint8 button)
{
    // The pointer arrives in a frame of its own, so the press finds it already there. A click thus
    // takes three frames: motion, press and release.
    move_mouse(x, y);
    for (const bool down : {true, false})
        AppFixture::button(x, y, button, down);
}

void AppFixture::button(float x, float y, Uint8 button, bool down, int clicks)
{
    SDL_Event event{};
    event.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
    event.button.windowID = SDL_GetWindowID(window_.get());
    event.button.button = button;
    event.button.down = down;
    event.button.clicks = static_cast<Uint8>(clicks);
    event.button.x = x;
    event.button.y = y;
    send(event);
}

void AppFixture::command(UiCommand command, const std::string& argument)
{
    // As the chrome counts a command that a click gave.
    count_input(*app_, Input::Command);
    execute_command(*app_, command, argument);
    run_frames();
}

DocBuffer& AppFixture::buffer()
{
    return buf(*app_, focused_pane(*app_).buffer);
}

std::string AppFixture::markup()
{
    // Whatever number of newlines the serializer ends with, the result ends with exactly one, so
    // expected texts can be written alike.
    return concat({trimmed_right(serialize_markup(doc_of(*app_, focused_pane(*app_))), "\n"), "\n"});
}

std::string AppFixture::view_pixels()
{
    // Magenta stands in for the other content, so that whatever the views leave unpainted shows up
    // in the pixels.
    SDL_SetRenderDrawColor(app_->sdl_renderer, 255, 0, 255, 255);
    SDL_RenderClear(app_->sdl_renderer);
    // The caret is drawn as shown whatever the clock says, so that two walks compare alike however long
    // their frames took: the blink's phase is the clock's, not the walk's.
    const Ticks blink_start = std::exchange(app_->blink_start, now_ticks());
    draw_panes(*app_);
    app_->blink_start = blink_start;
    const SurfaceHandle shot(SDL_RenderReadPixels(app_->sdl_renderer, nullptr));
    // The string copies the bytes while `shot` still holds the surface. Its length is the pitch
    // times the height, so any padding at the row ends is included.
    return {static_cast<const char*>(shot->pixels), static_cast<std::size_t>(shot->pitch * shot->h)};
}

}  // namespace quorvel::app
