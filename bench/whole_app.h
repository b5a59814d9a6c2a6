#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <SDL3/SDL.h>

#include "app/shell/app.h"
#include "app/shell/command_line.h"
#include "app/shell/frame_loop.h"
#include "app/shell/startup_and_shutdown.h"
#include "app/views/view_slots.h"
#include "support/scoped_user_dirs.h"
#include "support/software_canvas.h"
#include "typeset/sdl_handles.h"

// The whole program on SDL's dummy driver and software renderer, fed one event at a time, as a person would.

namespace quorvel::app {

using BenchClock = std::chrono::steady_clock;

inline double milliseconds_since(BenchClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

/// One window for the whole run; each `open` starts the program afresh in it, with user directories of its
/// own.
class WholeApp {
public:
    WholeApp()
    {
        test::use_staged_fonts();
        SDL_SetHintWithPriority(SDL_HINT_VIDEO_DRIVER, "dummy", SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "dummy", SDL_HINT_OVERRIDE);
        require(SDL_Init(SDL_INIT_VIDEO));
        const CliOptions defaults;
        window_.reset(SDL_CreateWindow("quorvel", defaults.width, defaults.height, SDL_WINDOW_RESIZABLE));
        renderer_.reset(SDL_CreateRenderer(window_.get(), SDL_SOFTWARE_RENDERER));
        require(renderer_ != nullptr);
    }

    WholeApp(const WholeApp&) = delete;
    WholeApp& operator=(const WholeApp&) = delete;

    ~WholeApp()
    {
        close();
        renderer_.reset();
        window_.reset();
        SDL_Quit();
    }

    /// Starts the program on a file and runs frames until one shows its text. Answers the time that took.
    double open(const std::string& path)
    {
        close();
        dirs_.emplace();
        const auto start = BenchClock::now();
        app_ = std::make_unique<App>(window_.get(), renderer_.get());
        app_->options.open_path = path;
        require(app_init(*app_));
        for (int frame = 0; !shows_text(); ++frame) {
            if (frame == kPatience)
                throw std::runtime_error("no text is shown after opening " + path);
            run_frame(*app_);
        }
        return milliseconds_since(start);
    }

    void close()
    {
        if (app_)
            app_shutdown(*app_);
        app_.reset();
        dirs_.reset();
    }

    App& app() { return *app_; }
    Pane& pane() { return focused_pane(*app_); }

    void run_frames(int count)
    {
        for (int frame = 0; frame < count; ++frame)
            run_frame(*app_);
    }

    /// Queues an event and runs frames until the view shows its effect. Answers the time from queueing.
    double deliver(SDL_Event event)
    {
        const std::uint64_t before = pane().layout.generation;
        const float scrolled = pane().scroll_y;
        event.common.timestamp = SDL_GetTicksNS();
        const auto start = BenchClock::now();
        SDL_PushEvent(&event);
        for (int frame = 0; frame < kPatience; ++frame) {
            run_frame(*app_);
            if (pane().layout.generation != before || pane().scroll_y != scrolled)
                return milliseconds_since(start);
        }
        throw std::runtime_error("an event changed nothing in the view");
    }

    double type(const char* text)
    {
        SDL_Event event{SDL_EVENT_TEXT_INPUT};
        event.text.windowID = SDL_GetWindowID(window_.get());
        event.text.text = text;
        return deliver(event);
    }

    double press(SDL_Keycode key, SDL_Keymod held)
    {
        SDL_Event event{SDL_EVENT_KEY_DOWN};
        event.key.windowID = SDL_GetWindowID(window_.get());
        event.key.key = key;
        event.key.scancode = SDL_GetScancodeFromKey(key, nullptr);
        event.key.mod = held;
        event.key.down = true;
        SDL_SetModState(held);
        const double taken = deliver(event);
        SDL_SetModState(SDL_KMOD_NONE);
        event.type = SDL_EVENT_KEY_UP;
        event.key.down = false;
        event.key.mod = SDL_KMOD_NONE;
        SDL_PushEvent(&event);
        run_frame(*app_);
        return taken;
    }

    /// One notch of the wheel down, over the middle of the focused view.
    double scroll_down()
    {
        const float x = static_cast<float>(pane().view_x + pane().view_w / 2);
        const float y = static_cast<float>(pane().view_y + pane().view_h / 2);
        SDL_WarpMouseInWindow(window_.get(), x, y);
        SDL_Event event{SDL_EVENT_MOUSE_WHEEL};
        event.wheel.windowID = SDL_GetWindowID(window_.get());
        event.wheel.y = -1;
        event.wheel.mouse_x = x;
        event.wheel.mouse_y = y;
        return deliver(event);
    }

private:
    /// More frames than any input needs to show; beyond them the program is stuck.
    static constexpr int kPatience = 600;

    static void require(bool succeeded)
    {
        if (!succeeded)
            throw std::runtime_error(std::string("cannot start the program: ") + SDL_GetError());
    }

    bool shows_text() { return !pane().layout.glyphs.empty(); }

    std::unique_ptr<SDL_Window, decltype(&SDL_DestroyWindow)> window_{nullptr, SDL_DestroyWindow};
    RendererHandle renderer_;
    std::optional<test::ScopedUserDirs> dirs_;
    std::unique_ptr<App> app_;
};

}  // namespace quorvel::app
