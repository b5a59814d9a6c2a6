#pragma once

#include <chrono>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

#include <SDL3/SDL.h>
#include <unistd.h>

#include "app/app_fixture.h"
#include "app/input/navigation_keys.h"
#include "app/views/scrolling.h"
#include "app/views/view_slots.h"

// The whole program on SDL's dummy driver and software renderer, as its tests drive it, with a clock on
// each input.

namespace quorvel::app {

using BenchClock = std::chrono::steady_clock;

inline double milliseconds_since(BenchClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

/// Runs `measure` with what the program says sent to standard error, then `print` with its answer, so that
/// standard output holds only what `print` writes. Answers the exit code.
template <typename Measure, typename Print>
int measure_then_print(const char* bench, Measure measure, Print print)
{
    const int table = ::dup(STDOUT_FILENO);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    try {
        const auto figures = measure();
        std::fflush(stdout);
        ::dup2(table, STDOUT_FILENO);
        print(figures);
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s: %s\n", bench, failure.what());
        return 1;
    }
}

/// Each input answers the milliseconds from its event to the first presented frame that shows its effect.
class WholeApp : public AppFixture {
public:
    using AppFixture::app;
    using AppFixture::buffer;
    using AppFixture::click;
    using AppFixture::dirs;
    using AppFixture::press;
    using AppFixture::run_frames;

    /// Starts the program afresh on a file and runs frames until one shows its text. The frame after it, in
    /// which a view that showed its first screen alone is laid out in full, runs too, but is not timed: the
    /// program runs it at once, and an input timed later does not wait for it.
    double open(const std::string& path)
    {
        const auto start = BenchClock::now();
        AppFixture::start_first_frame(path);
        for (int frame = 0; !shows_text(); ++frame) {
            if (frame == kPatience)
                throw std::runtime_error("no text is shown after opening " + path);
            run_frames();
        }
        const double taken = milliseconds_since(start);
        run_frames();
        return taken;
    }

    Pane& pane() { return focused_pane(app()); }

    /// Whether the focused document has an edit left to undo.
    bool can_undo() { return buffer().history.can_undo(); }

    double type(const std::string& text)
    {
        return until_shown([&] { AppFixture::type(text); });
    }

    /// Types and runs the frame that takes the text, as into a field of the chrome, where the view need not
    /// change.
    void type_into_chrome(const std::string& text) { AppFixture::type(text); }

    /// One notch of the wheel down, over the middle of the focused view.
    double scroll_down()
    {
        const float x = static_cast<float>(pane().view_x + pane().view_w / 2);
        const float y = static_cast<float>(pane().view_y + pane().view_h / 2);
        move_mouse(x, y);
        SDL_Event event{SDL_EVENT_MOUSE_WHEEL};
        event.wheel.windowID = SDL_GetWindowID(SDL_GetRenderWindow(app().sdl_renderer));
        event.wheel.y = -1;
        event.wheel.mouse_x = x;
        event.wheel.mouse_y = y;
        return until_shown([&] { send(event); });
    }

    /// The pointer moved by a pixel over the middle of the focused view, timed to the end of the frame that
    /// answers it: what a hand on the mouse costs each frame while it rests on the text.
    double pointer_step()
    {
        const float x = static_cast<float>(pane().view_x + pane().view_w / 2);
        const float y = static_cast<float>(pane().view_y + pane().view_h / 2);
        move_mouse(x, y);
        run_frames();
        const auto start = BenchClock::now();
        move_mouse(x + 1, y);
        run_frames();
        return milliseconds_since(start);
    }

    /// Scrolls the focused view to the middle of its document and puts the caret in the middle of the view.
    void go_to_middle()
    {
        scroll_view_to(app(), pane(), pane_max_scroll(app(), pane()) / 2);
        run_frames(2);
        click(static_cast<float>(pane().view_x + pane().view_w / 2),
              static_cast<float>(pane().view_y + pane().view_h / 2));
        run_frames(2);
    }

    /// One press of Page Down, timed to its first frame; the key comes up after the clock stops.
    double page_down()
    {
        const double taken = press_page_down();
        release_page_down();
        return taken;
    }

    double press_page_down()
    {
        return until_shown([&] { send(page_down_key(true)); });
    }

    void release_page_down() { send(page_down_key(false)); }

    /// A key with modifiers, pressed and released, timed to the first frame that shows its effect.
    double press_shown(SDL_Keycode key, SDL_Keymod modifiers = SDL_KMOD_NONE)
    {
        return until_shown([&] { press(key, modifiers); });
    }

private:
    /// More frames than any input needs to show; beyond them the program is stuck.
    static constexpr int kPatience = 600;

    void TestBody() override {}

    SDL_Event page_down_key(bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
        event.key.windowID = SDL_GetWindowID(SDL_GetRenderWindow(app().sdl_renderer));
        event.key.key = SDLK_PAGEDOWN;
        event.key.scancode = SDL_SCANCODE_PAGEDOWN;
        event.key.down = down;
        return event;
    }

    bool shows_text() { return !pane().layout.glyphs.empty(); }

    /// The input runs the first frame after its event; further frames run until the view has changed.
    template <typename Input>
    double until_shown(Input input)
    {
        const std::uint64_t laid_out = pane().layout.generation;
        const float scrolled = pane().scroll_y;
        const auto start = BenchClock::now();
        input();
        for (int frame = 0; pane().layout.generation == laid_out && pane().scroll_y == scrolled; ++frame) {
            if (frame == kPatience)
                throw std::runtime_error("an input changed nothing in the view");
            run_frames();
        }
        return milliseconds_since(start);
    }
};

/// One key typed and shown, kept out of line so that a profiler can be told to count the keys alone.
[[gnu::noinline]] inline double timed_key(WholeApp& program, const std::string& key)
{
    return program.type(key);
}

}  // namespace quorvel::app
