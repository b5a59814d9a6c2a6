#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include <SDL3/SDL.h>
#include <unistd.h>

#include "app/app_fixture.h"
#include "app/input/navigation_keys.h"
#include "app/shell/platform_hooks.h"
#include "app/views/scrolling.h"
#include "app/views/view_slots.h"

// The whole program on SDL's dummy driver and software renderer, as its tests drive it, with a clock on
// each input.

namespace quorvel::app {

using BenchClock = std::chrono::steady_clock;

inline double milliseconds_between(BenchClock::time_point start, BenchClock::time_point end)
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

inline double milliseconds_since(BenchClock::time_point start)
{
    return milliseconds_between(start, BenchClock::now());
}

/// The milliseconds from an input's event to the first frame that shows its effect: to the renderer's first
/// send to the screen in that frame, and to the frame's end, after the work that none of its pixels wait for.
struct Shown {
    double to_pixels = 0;
    double to_frame_end = 0;
};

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

/// Each input answers how soon the first frame that shows its effect showed it.
class WholeApp : public AppFixture {
public:
    using AppFixture::app;
    using AppFixture::bookmarks_read_beside;
    using AppFixture::buffer;
    using AppFixture::click;
    using AppFixture::command;
    using AppFixture::dirs;
    using AppFixture::press;
    using AppFixture::run_frames;
    using AppFixture::run_frames_until;

    /// With the process set up as the program sets it up before anything else, its allocator among it.
    WholeApp() { platform_pre_init(); }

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

    /// The same for two files side by side, as the command line opens them.
    double open_side_by_side(const std::string& path, const std::string& second_path)
    {
        const auto start = BenchClock::now();
        AppFixture::start(path, second_path);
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

    Shown type(const std::string& text)
    {
        return until_shown([&] { AppFixture::type(text); });
    }

    /// Types and runs the frame that takes the text, as into a field of the chrome, where the view need not
    /// change.
    void type_into_chrome(const std::string& text) { AppFixture::type(text); }

    /// One notch of the wheel down, over the middle of the focused view.
    Shown scroll_down()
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

    /// The pointer brought to a place in the window, where it then rests.
    void rest_pointer_at(float x, float y) { move_mouse(x, y); }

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
    Shown page_down()
    {
        const Shown taken = press_page_down();
        release_page_down();
        return taken;
    }

    Shown press_page_down()
    {
        return until_shown([&] { send(page_down_key(true)); });
    }

    void release_page_down() { send(page_down_key(false)); }

    /// The window's size changed, as a person dragging its edge changes it, timed to the first frame that
    /// shows the view laid out again.
    Shown resize(int width, int height)
    {
        return until_shown([&] { SDL_SetWindowSize(app().window, width, height); });
    }

    /// A key with modifiers, pressed and released, timed to the first frame that shows its effect, which is
    /// the press's; the release's frame runs after it.
    Shown press_shown(SDL_Keycode key, SDL_Keymod modifiers = SDL_KMOD_NONE)
    {
        return until_shown([&] { press(key, modifiers); });
    }

private:
    /// More frames than any input needs to show; beyond them the program is stuck.
    static constexpr int kPatience = 600;

    /// The view as it was before an input, until a frame shows it changed.
    struct Watch {
        BenchClock::time_point start;
        std::uint64_t laid_out = 0;
        double scrolled = 0;
        std::optional<Shown> shown;
    };

    void TestBody() override {}

    void after_frame() override
    {
        const auto frame_end = BenchClock::now();
        const auto frame_start = std::exchange(last_frame_end_, frame_end);
        if (!watch_ || watch_->shown ||
            (pane().layout.generation == watch_->laid_out && pane().scroll_y == watch_->scrolled))
            return;
        // The first send shows the change: a view that the frame sends before the chrome's frame runs goes as
        // the input left it, and any other view goes with the whole frame at its end.
        const std::optional<BenchClock::time_point> sent = app().renderer.sent().first_at;
        if (!sent || *sent < frame_start)
            throw std::runtime_error("the frame that changed the view sent nothing to the screen");
        watch_->shown = Shown{.to_pixels = milliseconds_between(watch_->start, *sent),
                              .to_frame_end = milliseconds_between(watch_->start, frame_end)};
    }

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

    /// The input runs the first frame after its event, or more; further frames run until one has changed the
    /// view.
    template <typename Input>
    Shown until_shown(Input input)
    {
        watch_ = Watch{.laid_out = pane().layout.generation, .scrolled = pane().scroll_y};
        watch_->start = BenchClock::now();
        input();
        for (int frame = 0; !watch_->shown; ++frame) {
            if (frame == kPatience)
                throw std::runtime_error("an input changed nothing in the view");
            run_frames();
        }
        const Shown shown = *watch_->shown;
        watch_.reset();
        return shown;
    }

    std::optional<Watch> watch_;
    BenchClock::time_point last_frame_end_{};
};

/// One key typed and shown, kept out of line so that a profiler can be told to count the keys alone.
[[gnu::noinline]] inline Shown timed_key(WholeApp& program, const std::string& key)
{
    return program.type(key);
}

/// One key pressed and shown, out of line for a profiler as a letter is.
[[gnu::noinline]] inline Shown timed_key_press(WholeApp& program, SDL_Keycode key)
{
    return program.press_shown(key);
}

/// One key typed into the chrome's focused field, which takes it in the frame that the key comes in, timed
/// to that frame's end; out of line for a profiler as a key in the view is.
[[gnu::noinline]] inline Shown timed_key_into_chrome(WholeApp& program, const std::string& key)
{
    const auto start = BenchClock::now();
    program.type_into_chrome(key);
    const double took = milliseconds_since(start);
    return Shown{.to_pixels = took, .to_frame_end = took};
}

/// One step of the window's size shown, out of line for a profiler as a key is.
[[gnu::noinline]] inline Shown timed_resize(WholeApp& program, int width, int height)
{
    return program.resize(width, height);
}

}  // namespace quorvel::app
