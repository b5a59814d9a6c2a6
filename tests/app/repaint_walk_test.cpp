// A seeded walk through the whole program, as a writer and a reader use it, that compares the screen after
// every step with a whole repaint of the same state: whatever the frames before painted, copied or sent,
// the screen must show what a frame that keeps nothing of them shows.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/app_fixture.h"
#include "app/drawing/pane_drawing.h"
#include "app/drawing/pane_picture.h"
#include "app/drawing/pane_scrollbar.h"
#include "app/hypertext/context_panel.h"
#include "app/hypertext/quote_marks.h"
#include "app/prompts/find_bar.h"
#include "app/reading/paged_view.h"
#include "app/shell/frame_pacing.h"
#include "app/shell/status_message.h"
#include "app/views/central_area.h"
#include "app/views/pane.h"
#include "app/views/placement.h"
#include "app/views/scrolling.h"
#include "app/views/view_layout.h"
#include "app/views/view_slots.h"
#include "app/windows/window_frame.h"
#include "app/windows/window_hit_test.h"
#include "app/windows/window_stack.h"
#include "held_clock.h"
#include "layout/drawing/window_copies.h"
#include "sent_screen.h"
#include "support/quoting_thread.h"
#include "typeset/images/bmp_encoding.h"

namespace quorvel::app {
namespace {

/// A frame of a display that refreshes 60 times a second, as the frame loop keeps to.
constexpr Ticks kFrameMs = 16;
/// How often frames come while time passes, as on a busy machine, which keeps the walk quick enough for
/// every sanitizer; what falls due by the clock still finds a frame at its moment.
constexpr Ticks kBusyFrameMs = 3 * kFrameMs;

/// A document far taller than the window, small in bytes: short paragraphs under headings, with links,
/// code, formulas and lists, so that the view lays out only a band of it and the scrollbar carries many
/// marks.
std::string tall_document()
{
    std::string text = "# A long manual\n\nIts first paragraph, with a [link](first.md) near the top.\n";
    for (int section = 1; section <= 150; ++section) {
        text += "\n## Section " + std::to_string(section) + "\n";
        for (int paragraph = 0; paragraph < 12; ++paragraph)
            text += "\nA short paragraph with `code` and a [link](x" + std::to_string(paragraph) +
                    ".md), to page through.\n";
        text += "\nA formula $x_{" + std::to_string(section) +
                "} + \\frac{a}{b}$ in a line, and one of its own:\n\n$$\\sum_{i=1}^{" +
                std::to_string(section) + "} i^2$$\n";
        text += "\n- an item\n- another item\n";
    }
    return text;
}

constexpr std::string_view kNotes =
    "# Notes\n\n"
    "A first paragraph that is long enough to wrap onto a second line in the window, with `some code` and "
    "a [link](other.md) in it.\n\n"
    "Formulas $x_{1}$ $x_{2}$ $\\sqrt{y}$ among words, to type before and among.\n\n"
    "- one item\n- another item\n\n"
    "> A quoted line.\n\n"
    "The last paragraph.\n";

/// Keeps the screen as the parts that each frame sent to it left it.
/// The seed of a walk, unless `QUORVEL_WALK_SEED` names one of its own, to follow a failure.
std::uint32_t walk_seed(std::uint32_t seed)
{
    const char* chosen = std::getenv("QUORVEL_WALK_SEED");
    return chosen ? static_cast<std::uint32_t>(std::strtoul(chosen, nullptr, 10)) : seed;
}

/// The random choices of a walk, from the seed that `walk_seed` gives for `given`.
struct WalkChances {
    explicit WalkChances(std::uint32_t given) : seed(walk_seed(given)), random(seed) {}
    /// One of the numbers below `below`.
    int pick(int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); }

    std::uint32_t seed;
    std::mt19937 random;
};

class RepaintWalk : public AppFixture, public testing::WithParamInterface<std::uint32_t> {
protected:
    /// Holds the clock for a walk, and gives its random choices from the walk's seed.
    WalkChances begin_walk()
    {
        clock_.emplace();
        return WalkChances(GetParam());
    }

    void after_frame() override
    {
        if (const Pane& shown = focused_pane(app());
            shown.paged_live && shown.pages.column &&
            std::exchange(window_first_, shown.pages.window.first_page) != shown.pages.window.first_page)
            ++windows_placed_;
        const std::string window = window_pixels();
        const Renderer::Sent& sent = app().renderer.sent();
        hold_floats_as_shown(sent);
        if (test::take_sent_parts(screen_, window, width_, sent))
            ++frames_sent_in_part_;
    }

    /// A frame that sends the view before its end sends it around the windows that float over it, which
    /// the screen goes on showing as the frame before left them until the frame's end: no window vanishes
    /// for a moment.
    void hold_floats_as_shown(const Renderer::Sent& sent)
    {
        const bool sent_early = !sent.whole && sent.first_parts < sent.parts.size();
        for (std::size_t part = 0; sent_early && part < sent.first_parts; ++part)
            for (const Rect& reach : floats_shown_) {
                const Rect& rect = sent.parts[part];
                if (rect.x < reach.right() && rect.right() > reach.x && rect.y < reach.bottom() &&
                    rect.bottom() > reach.y)
                    ADD_FAILURE() << "the view went to the screen over a floating window, at x " << rect.x
                                  << ", y " << rect.y << ", " << rect.w << " x " << rect.h;
            }
        frames_sent_early_beside_floats_ += sent_early && !floats_shown_.empty() ? 1 : 0;
        floats_shown_.clear();
        for (const FloatWindow* window : float_stack(app(), false))
            floats_shown_.push_back(drawn_reach(*window));
    }

    std::string window_pixels()
    {
        const SurfaceHandle shot(SDL_RenderReadPixels(app().sdl_renderer, nullptr));
        width_ = shot->w;
        height_ = shot->h;
        return {static_cast<const char*>(shot->pixels), static_cast<std::size_t>(shot->pitch * shot->h)};
    }

    /// Lets `ms` pass as the frame loop would: a frame whenever it says that something may change, and
    /// otherwise the clock runs on to the next moment that it knows of.
    void let_pass(Ticks ms)
    {
        for (Ticks passed = 0; passed < ms;) {
            const int rest = time_to_next_frame(app(), now_ticks());
            const Ticks step =
                std::min<Ticks>(ms - passed, rest <= 0 ? kBusyFrameMs : static_cast<Ticks>(rest));
            clock_->advance(step);
            passed += step;
            if (rest <= static_cast<int>(step))
                run_frames();
        }
    }

    /// Waits for the work of other threads that the walk starts, pictures among it, and runs frames without
    /// letting time pass until the screen stays as it is, as the chrome settles after an input. Time passes
    /// only while pictures that came wait for the moment that the views are laid out again with them.
    void settle()
    {
        const bool settled = run_frames_until([this] {
            // Pictures that came are laid out again together, at most so often by the clock, which runs on
            // meanwhile as it does between frames at the display's rate.
            if (app().image_refresh_pending && clock_)
                clock_->advance(kFrameMs);
            return std::ranges::none_of(app().panes,
                                        [](const Pane& pane) { return pane.status_counts.made_apart(); }) &&
                   std::ranges::none_of(
                       app().buffers,
                       [](const DocBuffer& buffer) { return buffer.first_counts != nullptr; }) &&
                   find_settled(app()) && pictures_settled();
        });
        EXPECT_TRUE(settled) << "the work of other threads did not end";
        // A tip falls due a frame or two after the moment that it waits for.
        constexpr int kFramesAlike = 3;
        for (int alike = 0, frame = 0; alike < kFramesAlike && frame < 20; ++frame) {
            const std::string before = screen_;
            run_frames();
            alike = screen_ == before ? alike + 1 : 0;
        }
    }

    /// Whether every picture asked for has come or failed and the views have been laid out with it: no file
    /// is read apart, and no fetch is asked for, queued, under way or answered and not yet taken in. Until
    /// then a placeholder's words and bar follow threads that the walk does not hold, and may change between
    /// the screen and the whole repaint.
    bool pictures_settled()
    {
        if (app().image_refresh_pending || app().images.awaits_work())
            return false;
        ImageFetchShared& fetch = *app().image_fetch;
        const std::scoped_lock lock(fetch.mutex);
        return fetch.queue.empty() && fetch.running == 0 && fetch.results.empty() && fetch.were_pages.empty();
    }

    /// The pointer moved to a place and the wheel turned there by a notch, up for 1 and down for -1.
    void wheel_over(float x, float y, float notch)
    {
        move_mouse(x, y);
        SDL_Event wheel{};
        wheel.wheel = {.type = SDL_EVENT_MOUSE_WHEEL, .y = notch, .mouse_x = x, .mouse_y = y};
        send(wheel);
    }

    /// Compares the screen with a frame that keeps nothing of the frames before, painted over a window
    /// that shows nothing of them either, and writes both out where they differ.
    void compare(std::uint32_t seed, int number, const std::string& name)
    {
        const std::string shown = screen_;
        repaint_whole_window(app());
        // The strip of notes at a view's foot is laid out afresh too, as it is where the look changes.
        for (Pane& each : app().panes)
            each.footnotes.look_changed = true;
        SDL_SetRenderDrawColor(app().sdl_renderer, 255, 0, 255, 255);
        SDL_RenderClear(app().sdl_renderer);
        run_frames();
        const std::string whole = window_pixels();
        whole_ = whole;
        if (shown == whole)
            return;
        const std::string base =
            ::testing::TempDir() + "repaint-walk-" + std::to_string(seed) + "-" + std::to_string(number);
        write_picture(shown, base + "-shown.bmp");
        write_picture(whole, base + "-whole.bmp");
        ADD_FAILURE() << "seed " << seed << ", step " << number << " (" << name
                      << "): the screen differs from "
                      << "a whole repaint in " << differing(shown, whole) << "; see " << base << "-*.bmp";
    }

    /// The box around the pixels in which two pictures of the window differ.
    std::string differing(const std::string& a, const std::string& b) const
    {
        int left = width_, top = height_, right = -1, bottom = -1;
        const std::size_t pitch = a.size() / static_cast<std::size_t>(height_);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x) * 4;
                if (a.compare(at, 4, b, at, 4) != 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        return "x " + std::to_string(left) + " to " + std::to_string(right) + ", y " + std::to_string(top) +
               " to " + std::to_string(bottom);
    }

    void write_picture(const std::string& pixels, const std::string& path) const
    {
        const int pitch = static_cast<int>(pixels.size()) / height_;
        SDL_Surface* surface = SDL_CreateSurfaceFrom(width_, height_, SDL_PIXELFORMAT_XRGB8888,
                                                     const_cast<char*>(pixels.data()), pitch);
        if (surface) {
            SDL_SaveBMP(surface, path.c_str());
            SDL_DestroySurface(surface);
        }
    }

    Pane& pane() { return focused_pane(app()); }
    float view_x(int share) { return static_cast<float>(pane().view_x + pane().view_w * share / 100); }
    float view_y(int share) { return static_cast<float>(pane().view_y + pane().view_h * share / 100); }
    float scrollbar_x()
    {
        const Rect track = pane_scrollbar_track(pane());
        return static_cast<float>(track.x + track.w / 2);
    }

    /// What the walk may do next: one or more actions, after each of which the screen is compared.
    struct Step {
        Step(const char* name, std::function<void()> action) : name(name), actions{std::move(action)} {}
        Step(const char* name, std::vector<std::function<void()>> actions)
            : name(name), actions(std::move(actions))
        {
        }

        const char* name;
        std::vector<std::function<void()>> actions;
    };

    /// Makes the window `wider` pixels wider, or narrower where it is negative, and `taller` times a few
    /// pixels taller, within the sizes of a screen.
    void drag_window_edge(int wider, int taller)
    {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(app().window, &width, &height);
        constexpr int kTallerStep = 7;
        const int to_width = width + (width + wider > kWidest ? -wider : wider);
        SDL_SetWindowSize(app().window, std::max(to_width, kNarrowest),
                          std::clamp(height + taller * kTallerStep, kLowest, kHighest));
    }

    static constexpr int kNarrowest = 640;
    static constexpr int kWidest = 1100;
    static constexpr int kLowest = 560;
    static constexpr int kHighest = 820;

    /// Presses a page key, and counts it where it takes the page painted ahead.
    void page_key(SDL_Keycode key)
    {
        const SDL_Texture* ahead = pane().raster.ahead ? pane().raster.spare.get() : nullptr;
        press(key);
        if (ahead && pane().raster.texture.get() == ahead)
            ++pages_taken_ahead_;
    }

    /// Page Down, or Page Up where the view can go no further down.
    SDL_Keycode onward()
    {
        return pane().scroll_y + 1 < pane_max_scroll(app(), pane()) ? SDLK_PAGEDOWN : SDLK_PAGEUP;
    }

    /// The steps that the walk takes at random, with how often it takes each in a hundred.
    std::vector<std::pair<int, Step>> steps(std::mt19937& random)
    {
        const auto pick = [&random](int below) { return static_cast<int>(random() % below); };
        const auto pause = [this, pick] { let_pass(static_cast<Ticks>(pick(401))); };
        return {
            {14, {"a letter", [this, pick] { type(std::string(1, static_cast<char>('a' + pick(26)))); }}},
            {3, {"Enter", [this] { press(SDLK_RETURN); }}},
            {3, {"Backspace", [this] { press(SDLK_BACKSPACE); }}},
            {8,
             {"an arrow",
              [this, pick] {
                  const SDL_Keycode arrows[] = {SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN};
                  press(arrows[pick(4)]);
              }}},
            {5,
             {"an arrow with Shift",
              [this, pick] {
                  const SDL_Keycode arrows[] = {SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN};
                  press(arrows[pick(4)], SDL_KMOD_SHIFT);
              }}},
            {12,
             {"Page Down and a pause",
              [this, pause] {
                  page_key(SDLK_PAGEDOWN);
                  pause();
              }}},
            {6,
             {"Page Up and a pause",
              [this, pause] {
                  page_key(SDLK_PAGEUP);
                  pause();
              }}},
            {8,
             {"a reader paging on, and back at the end",
              {[this, pause] {
                   page_key(onward());
                   pause();
               },
               [this, pause] {
                   page_key(onward());
                   pause();
               },
               [this, pause] {
                   page_key(onward());
                   pause();
               }}}},
            {3,
             {"a reader paging back",
              {[this, pause] {
                   page_key(SDLK_PAGEUP);
                   pause();
               },
               [this, pause] {
                   page_key(SDLK_PAGEUP);
                   pause();
               }}}},
            {3, {"Ctrl+Home", [this] { press(SDLK_HOME, SDL_KMOD_CTRL); }}},
            {3, {"Ctrl+End", [this] { press(SDLK_END, SDL_KMOD_CTRL); }}},
            {3, {"undo", [this] { press(SDLK_Z, SDL_KMOD_CTRL); }}},
            {4,
             {"a search and Escape",
              {[this] { press(SDLK_F, SDL_KMOD_CTRL); }, [this] { type("link"); },
               [this] { press(SDLK_RETURN); }, [this] { press(SDLK_ESCAPE); }}}},
            {2,
             {"a zoom", [this, pick] { command(pick(2) == 0 ? UiCommand::ZoomIn : UiCommand::ResetZoom); }}},
            {2,
             {"a split, or the tiles joined",
              [this] { command(app().split ? UiCommand::JoinKeepLeft : UiCommand::IndependentTiles); }}},
            {3, {"the next tab", [this] { command(UiCommand::NextTab); }}},
            {2, {"the paged view, on or off", [this] { command(UiCommand::PagedReading); }}},
            {2,
             {"two pages side by side, or as many as fit",
              [this] {
                  command(UiCommand::SetPageColumns, app().view_settings.page_columns == 2 ? "0" : "2");
              }}},
            {3,
             {"the pointer over an edge of the pages, or over their bar",
              [this, pick] {
                  const float bar_y = static_cast<float>(pane().view_y + pane().view_h + 6);
                  const float places[][2] = {{view_x(1), view_y(10 + pick(80))},
                                             {view_x(99), view_y(10 + pick(80))},
                                             {view_x(1 + pick(98)), bar_y},
                                             {view_x(50), view_y(50)}};
                  const auto& [x, y] = places[pick(4)];
                  move_mouse(x, y);
              }}},
            {5,
             {"the pointer over the text and its links",
              [this, pick] { move_mouse(view_x(5 + pick(85)), view_y(5 + pick(90))); }}},
            {3,
             {"the pointer over the scrollbar",
              [this, pick] { move_mouse(scrollbar_x(), view_y(5 + pick(90))); }}},
            {2, {"a pause with the pointer at rest", [this, pick] { let_pass(200 + pick(1500)); }}},
            {3,
             {"a menu opened and closed",
              {[this] { press(SDLK_E, SDL_KMOD_ALT); }, [this] { press(SDLK_RIGHT); },
               [this] { press(SDLK_ESCAPE); }}}},
            {2,
             {"Preferences opened and closed",
              {[this] { command(UiCommand::Preferences); }, [this] { move_mouse(view_x(50), view_y(50)); },
               [this] { command(UiCommand::Preferences); }}}},
            {2,
             {"Credentials opened and closed",
              {[this] { command(UiCommand::Credentials); }, [this] { move_mouse(view_x(50), view_y(50)); },
               [this] { command(UiCommand::Credentials); }}}},
            {1, {"the caret's blink", [this] { let_pass(600); }}},
            {2,
             {"the paged view, with a window over it",
              {[this] { command(UiCommand::PagedReading); }, [this] { command(UiCommand::IndependentTiles); },
               [this] { command(UiCommand::PopOutToWindow); }, [this] { press(SDLK_PAGEDOWN); },
               [this] { command(UiCommand::MoveWindowToTab); }, [this] { command(UiCommand::JoinKeepLeft); },
               [this] { command(UiCommand::PagedReading); }}}},
            {2, {"the outline docked, or closed", [this] { command(UiCommand::ToggleOutline); }}},
            {2,
             {"a window popped out, typed into and put back",
              {[this] { command(UiCommand::PopOutToWindow); }, [this] { type("w"); },
               [this] { press(SDLK_PAGEDOWN); }, [this] { command(UiCommand::MoveWindowToTab); }}}},
        };
    }

    /// Walks `count` steps from the seed, comparing the screen with a whole repaint after each.
    void walk(std::uint32_t seed, int count)
    {
        std::mt19937 random(seed);
        const std::vector<std::pair<int, Step>> table = steps(random);
        int total = 0;
        for (const auto& [weight, step] : table)
            total += weight;
        for (int number = 1; number <= count && !HasFatalFailure(); ++number) {
            int roll = static_cast<int>(random() % static_cast<unsigned>(total));
            const Step* chosen = &table.front().second;
            for (const auto& [weight, step] : table) {
                chosen = &step;
                if ((roll -= weight) < 0)
                    break;
            }
            for (const std::function<void()>& act : chosen->actions) {
                act();
                settle();
                compare(seed, number, chosen->name);
            }
        }
    }

    /// A walk of the seed's steps through a tall document and a short one.
    void walk_a_tall_document();
    /// Takes a walk's steps, each picked at random from `steps`, comparing the screen with a whole repaint
    /// after each.
    void take_steps(WalkChances& chance,
                    const std::vector<std::pair<const char*, std::function<void()>>>& steps);
    /// Changes of size of a long read, in the ordinary view and in pages, alone and beside a split.
    void change_the_size_of_a_long_read();

    std::optional<test::HeldClock> clock_;
    int windows_placed_ = 0;  ///< Of pages, in a view that holds a window of them.
    std::size_t window_first_ = 0;
    int pages_taken_ahead_ = 0;
    int frames_sent_in_part_ = 0;
    int frames_sent_early_beside_floats_ = 0;
    std::vector<Rect> floats_shown_;  ///< Where the windows that float drew, as the frame before left them.
    std::string screen_;
    std::string whole_;  ///< The window as the last whole repaint left it.
    int width_ = 0;
    int height_ = 0;
};

/// Of a few hundred steps in all, parted among walks that each take their time under every sanitizer.
constexpr int kStepsOfAWalk = 60;

void RepaintWalk::take_steps(WalkChances& chance,
                             const std::vector<std::pair<const char*, std::function<void()>>>& steps)
{
    for (int step = 1; step <= kStepsOfAWalk && !HasFatalFailure(); ++step) {
        const auto& [name, act] =
            steps[static_cast<std::size_t>(chance.pick(static_cast<int>(steps.size())))];
        act();
        settle();
        compare(chance.seed, step, name);
    }
}

TEST_P(RepaintWalk, TheScreenShowsAfterEveryStepWhatAWholeRepaintShows)
{
    walk_a_tall_document();
}

INSTANTIATE_TEST_SUITE_P(Seeds, RepaintWalk, testing::Values(3U, 4U, 5U, 6U));

using RepaintWalkInWindowsOfPages = RepaintWalk;

/// The same walks with paged views that hold a window of spreads alone, which page turns leave.
TEST_P(RepaintWalkInWindowsOfPages, TheScreenShowsAfterEveryStepWhatAWholeRepaintShows)
{
    pages_in_windows = true;
    walk_a_tall_document();
    EXPECT_GT(windows_placed_, 2);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RepaintWalkInWindowsOfPages, testing::Values(3U, 5U));

void RepaintWalk::walk_a_tall_document()
{
    clock_.emplace();
    start(dirs.write("manual.md", tall_document()), {});
    // A second tab, of a short text to write in.
    command(UiCommand::OpenInNewTab, dirs.write("notes.md", kNotes));
    click(view_x(50), view_y(30));
    settle();
    walk(walk_seed(GetParam()), kStepsOfAWalk);
    // Else the walk would not have tried the shortcuts that it is to hold to a whole repaint.
    EXPECT_GT(pages_taken_ahead_, 0);
    EXPECT_GT(frames_sent_in_part_, 0);
}

/// Long enough that a change of size lays out and cuts many pages again.
std::string long_read()
{
    std::string text = "# A long read\n";
    for (int paragraph = 0; paragraph < 6500; ++paragraph)
        text += "\nParagraph " + std::to_string(paragraph) +
                " tells of the harbour and the tide, with words enough to fill a few lines of a page.\n";
    return text;
}

using LongPagesRepaint = RepaintWalk;

/// The ordinary view and pages, alone and beside a split, each through a few changes of size: the frame
/// after each shows what a whole repaint shows.
TEST_F(LongPagesRepaint, AChangeOfSizeShowsWhatAWholeRepaintShows)
{
    change_the_size_of_a_long_read();
}

/// The same with paged views that hold a window of spreads alone.
TEST_F(LongPagesRepaint, AChangeOfSizeShowsWhatAWholeRepaintShowsInAWindowOfPages)
{
    pages_in_windows = true;
    change_the_size_of_a_long_read();
}

void RepaintWalk::change_the_size_of_a_long_read()
{
    clock_.emplace();
    start(dirs.write("long.md", long_read()), {});
    for (int page = 0; page < 5; ++page)
        press(SDLK_PAGEDOWN);
    settle();
    std::mt19937 random(86);
    int step = 0;
    for (const char* arrangement : {"ordinary", "ordinary, split", "pages, split", "pages"}) {
        if (arrangement == std::string_view("ordinary, split"))
            command(UiCommand::IndependentTiles);
        if (arrangement == std::string_view("pages, split"))
            command(UiCommand::PagedReading);
        if (arrangement == std::string_view("pages"))
            command(UiCommand::JoinKeepLeft);
        settle();
        const bool paged = std::string_view(arrangement).starts_with("pages");
        ASSERT_EQ(pane().paged_live, paged) << arrangement;
        for (int drag = 0; drag < 4 && !HasFatalFailure(); ++drag) {
            ++step;
            drag_window_edge(static_cast<int>(1 + random() % 30) * (random() % 2 == 0 ? -1 : 1),
                             static_cast<int>(random() % 3) - 1);
            settle();
            compare(0, step, std::string(arrangement) + ", a change of size");
        }
    }
}

using ThreadRepaint = RepaintWalk;

/// Letters that add and take away lines in the middle of a long thread, with the Context window open over
/// it on the source of a quote, undo, scrolls and the pointer over the quotes' arrows and passages: the
/// frames that send only what the marks, the window and the edit drew show after each step what a whole
/// repaint shows.
TEST_F(ThreadRepaint, TheMarksAndTheContextWindowShowAfterEveryStepWhatAWholeRepaintShows)
{
    clock_.emplace();
    start(dirs.write("thread.md", quoting_thread(400, {.senders = 5, .words = 3})), {});
    Pane& view = pane();
    view.scroll_y = pane_max_scroll(app(), view) / 2;
    settle();
    const std::vector<QuoteLink>& links = view_quote_links(app(), view);
    ASSERT_GT(links.size(), 100U);
    const std::size_t shown = links.size() / 2;
    show_quote_in_context(app(), app().focus, shown);
    settle();
    ASSERT_TRUE(app().context.quote_shown);
    place_caret(view, buffer().doc, view_quote_links(app(), view)[shown].quote_start);
    scroll_caret_into_view(app(), view);
    settle();
    compare(0, 0, "the Context window opened");
    frames_sent_in_part_ = 0;
    int windows_moved = 0;
    WalkChances chance(94);
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"a letter", [&] { type(std::string(1, static_cast<char>('a' + chance.pick(26)))); }},
        {"a word", [&] { type(" said"); }},
        {"Enter", [&] { press(SDLK_RETURN); }},
        {"Backspace", [&] { press(SDLK_BACKSPACE); }},
        {"undo", [&] { press(SDLK_Z, SDL_KMOD_CTRL); }},
        {"an arrow", [&] { press(chance.pick(2) == 0 ? SDLK_DOWN : SDLK_UP); }},
        {"Page Down", [&] { press(SDLK_PAGEDOWN); }},
        {"Page Up", [&] { press(SDLK_PAGEUP); }},
        {"the pointer over the margin's arrows",
         [&] {
             const std::vector<QuoteIcon> icons = quote_icons(app(), pane());
             if (!icons.empty()) {
                 const QuoteIcon& icon =
                     icons[static_cast<std::size_t>(chance.pick(static_cast<int>(icons.size())))];
                 move_mouse(static_cast<float>(pane().view_x + icon.x + icon.w / 2),
                            static_cast<float>(pane().view_y + icon.y + icon.h / 2));
             }
         }},
        {"the pointer over the text",
         [&] { move_mouse(view_x(10 + chance.pick(80)), view_y(5 + chance.pick(90))); }},
        {"a pause", [&] { let_pass(static_cast<Ticks>(100 + chance.pick(700))); }},
        {"the Context window dragged by its title",
         [&] {
             const Rect title = title_bar_rect(app().tool(WindowKind::Context));
             const auto x = static_cast<float>(title.x + title.w / 3);
             const auto y = static_cast<float>(title.y + title.h / 2);
             const auto dx = static_cast<float>(chance.pick(121) - 60);
             const auto dy = static_cast<float>(chance.pick(121) - 60);
             move_mouse(x, y);
             button(x, y, SDL_BUTTON_LEFT, true);
             move_mouse(x + dx / 2, y + dy / 2);
             move_mouse(x + dx, y + dy);
             button(x + dx, y + dy, SDL_BUTTON_LEFT, false);
             windows_moved += title_bar_rect(app().tool(WindowKind::Context)) != title ? 1 : 0;
         }},
        {"the wheel over the Context window",
         [&] {
             const Rect client = float_client_rect(app(), app().tool(WindowKind::Context));
             wheel_over(static_cast<float>(client.x + client.w / 2),
                        static_cast<float>(client.y + client.h / 2), chance.pick(3) == 0 ? 1.0f : -1.0f);
         }},
        {"the pointer over the Context window's buttons",
         [&] {
             const FloatWindow& window = app().tool(WindowKind::Context);
             const Rect zone = chance.pick(2) == 0 ? title_close_zone(window) : title_max_zone(window);
             move_mouse(static_cast<float>(zone.x + zone.w / 2), static_cast<float>(zone.y + zone.h / 2));
         }},
        {"a drag across the Context window's text",
         [&] {
             const Rect client = float_client_rect(app(), app().tool(WindowKind::Context));
             const auto at = [&](int share, int of, int span) {
                 return static_cast<float>(of + span * share / 100);
             };
             const float x = at(10 + chance.pick(40), client.x, client.w);
             const float y = at(10 + chance.pick(40), client.y, client.h);
             move_mouse(x, y);
             button(x, y, SDL_BUTTON_LEFT, true);
             move_mouse(at(50 + chance.pick(40), client.x, client.w),
                        at(50 + chance.pick(40), client.y, client.h));
             button(at(50 + chance.pick(40), client.x, client.w),
                    at(50 + chance.pick(40), client.y, client.h), SDL_BUTTON_LEFT, false);
         }},
        {"a press on the view's scrollbar, which takes the keys back to the view",
         [&] { click(scrollbar_x(), view_y(5 + chance.pick(90))); }},
    };
    int pictures_copied = 0;
    for (int step = 1; step <= 64 && !HasFatalFailure(); ++step) {
        const auto& [name, act] =
            steps[static_cast<std::size_t>(chance.pick(static_cast<int>(steps.size())))];
        act();
        settle();
        pictures_copied += app().context_picture.taken ? 1 : 0;
        compare(0, step, name);
    }
    ASSERT_TRUE(app().tool(WindowKind::Context).open);
    EXPECT_GT(windows_moved, 0);
    // The Context window was copied from its picture after most steps, and drawn anew after the others.
    EXPECT_GT(pictures_copied, 20);
    // Else the walk would not have tried the frames that it is to hold to a whole repaint.
    EXPECT_GT(frames_sent_in_part_, 20);
    // Nor the letters whose view goes to the screen around the Context window before the frame's end.
    EXPECT_GT(frames_sent_early_beside_floats_, 5);
}

/// Every kind of block, over and over: prose that wraps, headings, lists, quotes, tables, pictures,
/// formulas and code, so that a line added or taken away anywhere moves blocks of every kind below it.
std::string blocks_of_every_kind()
{
    std::string text = "# Blocks of every kind\n";
    for (int round = 0; round < 12; ++round) {
        const std::string number = std::to_string(round);
        text += "\nA paragraph of prose " + number +
                " that wraps onto a second line in the window, with `inline code` and a [link](x" + number +
                ".md) in it, so that a few letters more add a line to it and move what follows.\n";
        text += "\n## A heading " + number + "\n\n- an item of a list\n- another item, longer\n";
        text += "\n> A quoted passage " + number + ", long enough that it too wraps when a few words come.\n";
        text += "\n| one | two |\n|-----|-----|\n| a cell | " + number + " |\n";
        text += "\n```\ncode block " + number + "\n  indented\n```\n";
        if (round % 4 == 1)
            text +=
                "\nA formula $x_{" + number + "} + 1$ among words.\n\n$$\\sum_{i=1}^{" + number + "} i$$\n";
        if (round % 4 == 3)
            text += "\n![a picture](missing" + number + ".png)\n";
    }
    return text;
}

/// Paragraphs of many pictures: small ones whose files are missing, missing ones of a size that leaves room
/// for the words that say so, and remote ones on their way with a bar that moves, which are drawn over the
/// view's picture and are not its own.
std::string paragraphs_of_pictures()
{
    std::string text = "# Pictures\n";
    for (int paragraph = 0; paragraph < 20; ++paragraph) {
        text += "\nWords " + std::to_string(paragraph);
        for (int picture = 0; picture < 60; ++picture) {
            const std::string number = std::to_string(paragraph * 60 + picture);
            if (picture % 20 == 7)
                text += " ![gone](missing" + number + ".png){width=120 height=60}";
            else if (picture % 20 == 13)
                text += " ![far](https://example.org/" + number + ".png){width=130 height=70}";
            else
                text += " ![p](missing" + number + ".png)";
        }
        text += "\n";
    }
    return text;
}

using MovedRowsRepaint = RepaintWalk;

/// Letters, deletions and pastes that add a line to their paragraph or take one away, and so move every row
/// below them, in prose among blocks of every kind, in a long thread and among many pictures, with a
/// selection, find marks and the caret showing, scrolled to places and in two tiles of one document: the
/// picture that moves the rows below and paints only the rest shows after every step what a whole repaint
/// shows.
TEST_P(MovedRowsRepaint, LettersThatMoveTheRowsBelowShowWhatAWholeRepaintShows)
{
    WalkChances chance = begin_walk();
    const bool thread = chance.seed % 2 == 0;
    // Every third walk is among pictures, where the words and bars that stand for those not shown are drawn
    // over the view.
    const std::string text = chance.seed % 3 == 0 ? paragraphs_of_pictures()
                             : thread             ? quoting_thread(3000, {.senders = 5, .words = 9})
                                                  : blocks_of_every_kind();
    start(dirs.write("moved.md", text), {});
    Pane& view = pane();
    view.scroll_y = pane_max_scroll(app(), view) * chance.pick(100) / 100;
    settle();
    const auto click_in_text = [&] {
        const float x = view_x(5 + chance.pick(60));
        const float y = view_y(5 + chance.pick(85));
        click(x, y);
    };
    const auto pasted = [&] {
        const char* texts[] = {"a few words pasted", " more",
                               "pasted words that run on to add a line or two"};
        SDL_SetClipboardText(texts[chance.pick(3)]);
        press(SDLK_V, SDL_KMOD_CTRL);
    };
    int moved = 0;
    const auto counted = [&](const std::function<void()>& key) {
        const std::uint64_t before = rows_moved_in_windows();
        key();
        settle();
        moved += rows_moved_in_windows() > before ? 1 : 0;
    };
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"letters until a line moves",
         [&] {
             const double height = pane().layout.height;
             for (int letter = 0; letter < 40 && pane().layout.height == height; ++letter)
                 counted([&] { type(std::string(1, static_cast<char>('a' + chance.pick(26)))); });
         }},
        {"a letter", [&] { type(std::string(1, static_cast<char>('a' + chance.pick(26)))); }},
        {"a word", [&] { type(" words"); }},
        {"Backspace", [&] { press(SDLK_BACKSPACE); }},
        {"Backspaces",
         [&] {
             for (int key = 0; key < 6; ++key)
                 press(SDLK_BACKSPACE);
         }},
        {"Delete", [&] { press(SDLK_DELETE); }},
        {"Enter", [&] { press(SDLK_RETURN); }},
        {"a paste", pasted},
        {"undo", [&] { press(SDLK_Z, SDL_KMOD_CTRL); }},
        {"the caret put in the text", click_in_text},
        {"a selection",
         [&] {
             for (int key = 1 + chance.pick(12); key > 0; --key)
                 press(chance.pick(4) == 0 ? SDLK_DOWN : SDLK_RIGHT, SDL_KMOD_SHIFT);
         }},
        {"find marks, and the caret back in the text",
         [&] {
             press(SDLK_F, SDL_KMOD_CTRL);
             type(thread ? "says" : "line");
             settle();
             click_in_text();
         }},
        {"Escape", [&] { press(SDLK_ESCAPE); }},
        {"the wheel", [&] { wheel_over(view_x(50), view_y(50), chance.pick(2) == 0 ? 1.0f : -1.0f); }},
        {"Page Down", [&] { press(SDLK_PAGEDOWN); }},
        {"Page Up", [&] { press(SDLK_PAGEUP); }},
        {"a pause", [&] { let_pass(static_cast<Ticks>(100 + chance.pick(700))); }},
        {"a split, or the tiles joined",
         [&] { command(app().split ? UiCommand::JoinKeepLeft : UiCommand::IndependentTiles); }},
        {"a click in the other tile",
         [&] {
             if (!app().split)
                 return;
             const Pane& other = app().panes[app().focus == kMainView ? kSplitView : kMainView];
             click(static_cast<float>(other.view_x + other.view_w * (5 + chance.pick(60)) / 100),
                   static_cast<float>(other.view_y + other.view_h * (5 + chance.pick(85)) / 100));
         }},
    };
    for (int step = 1; step <= kStepsOfAWalk && !HasFatalFailure(); ++step) {
        const auto& [name, act] =
            steps[static_cast<std::size_t>(chance.pick(static_cast<int>(steps.size())))];
        counted(act);
        compare(chance.seed, step, name);
    }
    // Else the walk would not have tried the pictures that it is to hold to a whole repaint. Among pictures,
    // whose rows are painted again rather than moved, those are the frames sent in part.
    if (chance.seed % 3 == 0)
        EXPECT_GT(frames_sent_in_part_, 10);
    else
        EXPECT_GT(moved, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, MovedRowsRepaint, testing::Values(1U, 2U, 3U, 4U, 5U, 6U, 8U, 9U));

/// A picture of `width` by `height` pixels, each unlike its neighbours, so that one stretched or cut
/// otherwise than a whole repaint draws it shows it.
std::string shaded_picture(int width, int height, int shade)
{
    RgbaBitmap pixels{.bytes = std::vector<std::uint8_t>(static_cast<std::size_t>(width * height) * 4),
                      .width = width,
                      .height = height};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto at = static_cast<std::size_t>(y * width + x) * 4;
            pixels.bytes[at] = static_cast<std::uint8_t>(x * 7 + shade);
            pixels.bytes[at + 1] = static_cast<std::uint8_t>(y * 5 + shade * 3);
            pixels.bytes[at + 2] = static_cast<std::uint8_t>((x ^ y) * 3);
            pixels.bytes[at + 3] = 255;
        }
    return encode_bmp(pixels.view()).value_or("");
}

/// Runs of picture blocks of a few files and sizes, which share rows at one height and so are drawn
/// stretched; figures with captions; pictures whose files are missing; and paragraphs above, between and
/// below them.
std::string runs_of_pictures(const test::TempDir& dirs)
{
    constexpr int kFiles = 6;
    for (int file = 0; file < kFiles; ++file)
        dirs.write("pictures/" + std::to_string(file) + ".bmp",
                   shaded_picture(40 + file % 3 * 37, 30 + file % 4 * 23, 40 * file));
    std::string text = "# Pictures in runs\n";
    for (int round = 0; round < 6; ++round) {
        const std::string number = std::to_string(round);
        text += "\nA paragraph above the pictures " + number +
                ", long enough to wrap onto a second line in the window when a few more words come to it.\n";
        for (int picture = 0; picture < 14; ++picture)
            text += "\n![p](pictures/" + std::to_string((picture * 5 + round) % kFiles) + ".bmp)\n";
        text += "\nA paragraph between " + number + ".\n";
        for (int figure = 0; figure < 4; ++figure)
            text += "\n:::figure\n![f](pictures/" + std::to_string((figure + round) % kFiles) +
                    ".bmp)\nCaption " + number + " " + std::to_string(figure) + "\n:::\n";
        for (int missing = 0; missing < 5; ++missing)
            text += "\n![gone](missing" + number + "-" + std::to_string(missing) + ".png)\n";
    }
    return text + "\nA paragraph below them all.\n";
}

using PictureRunsRepaint = RepaintWalk;

/// Letters, words, deletions, new paragraphs, pastes and undo beside runs of pictures, in their captions and
/// between them, with selections, scrolls and pauses: the frames that paint again only the rows whose drawing
/// changed, vouching for the pictures that stand as they stood, show after every step what a whole repaint
/// shows, and a letter beside pictures draws little of the view.
TEST_P(PictureRunsRepaint, EditsBesidePicturesShowWhatAWholeRepaintShows)
{
    WalkChances chance = begin_walk();
    start(dirs.write("pictures.md", runs_of_pictures(dirs)), {});
    Pane& view = pane();
    view.scroll_y = pane_max_scroll(app(), view) * chance.pick(60) / 100;
    settle();
    const auto click_in_view = [&] { click(view_x(5 + chance.pick(80)), view_y(5 + chance.pick(85))); };
    click_in_view();
    settle();
    const auto pictures_in_view = [&] {
        const Pane& shown = pane();
        return std::ranges::count_if(shown.layout.images, [&](const PositionedImage& picture) {
            return picture.y + picture.h > shown.scroll_y && picture.y < shown.scroll_y + shown.view_h;
        });
    };
    // How many letters beside pictures drew less than a quarter of the view.
    int small_letters = 0;
    const auto letter = [&] {
        const std::uint64_t drawn = document_pixels_drawn();
        type(std::string(1, static_cast<char>('a' + chance.pick(26))));
        settle();
        const auto view_area =
            static_cast<std::uint64_t>(pane().view_w) * static_cast<std::uint64_t>(pane().view_h);
        if (pictures_in_view() > 2 && 4 * (document_pixels_drawn() - drawn) < view_area)
            ++small_letters;
    };
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"a letter", letter},
        {"letters",
         [&] {
             for (int count = 0; count < 3; ++count)
                 letter();
         }},
        {"a word", [&] { type(" words"); }},
        {"Backspace", [&] { press(SDLK_BACKSPACE); }},
        {"Enter", [&] { press(SDLK_RETURN); }},
        {"a paste",
         [&] {
             SDL_SetClipboardText("pasted words that run on to add a line or two to the paragraph");
             press(SDLK_V, SDL_KMOD_CTRL);
         }},
        {"undo", [&] { press(SDLK_Z, SDL_KMOD_CTRL); }},
        {"the caret put in the view", click_in_view},
        {"an arrow", [&] { press(chance.pick(2) == 0 ? SDLK_DOWN : SDLK_UP); }},
        {"a selection",
         [&] {
             for (int key = 1 + chance.pick(6); key > 0; --key)
                 press(chance.pick(3) == 0 ? SDLK_DOWN : SDLK_RIGHT, SDL_KMOD_SHIFT);
         }},
        {"the wheel", [&] { wheel_over(view_x(50), view_y(50), chance.pick(2) == 0 ? 1.0f : -1.0f); }},
        {"Page Down", [&] { press(SDLK_PAGEDOWN); }},
        {"Page Up", [&] { press(SDLK_PAGEUP); }},
        {"a pause", [&] { let_pass(static_cast<Ticks>(100 + chance.pick(700))); }},
    };
    take_steps(chance, steps);
    // Else the walk would not have tried the pictures vouched for that it is to hold to a whole repaint.
    EXPECT_GT(small_letters, 3) << "seed " << chance.seed;
}

INSTANTIATE_TEST_SUITE_P(Seeds, PictureRunsRepaint, testing::Values(1U, 2U, 3U, 4U));

/// References to notes, and the notes after them: one paragraph of many, whose every line a word that wraps
/// moves, or ten to a paragraph.
std::string referenced_notes(bool one_paragraph)
{
    constexpr int kNotes = 600;
    std::string text = "# Notes at the foot\n\n";
    for (int note = 0; note < kNotes; ++note) {
        if (!one_paragraph && note % 10 == 0)
            text += note == 0 ? "Paragraph 0" : ".\n\nParagraph " + std::to_string(note / 10);
        text += (one_paragraph ? " w" : " with a word") + std::to_string(note) + "[^n" +
                std::to_string(note) + "]";
    }
    text += ".\n";
    for (int note = 0; note < kNotes; ++note)
        text += "\n[^n" + std::to_string(note) + "]: The note numbered " + std::to_string(note) +
                (note % 7 == 3 ? ", with a [link](x.md) and words enough to take a second line in a column."
                               : ".") +
                "\n";
    return text;
}

using FootnoteStripRepaint = RepaintWalk;

/// Letters, words and Enter that wrap the references on to other lines, undo, scrolls and the pointer over
/// the references and over the strip's notes and links, with the strip of the notes in view at the foot of
/// the view: the frames that copy the view's picture again only under the strip, and send only what changed,
/// show after every step what a whole repaint shows.
TEST_P(FootnoteStripRepaint, TheStripShowsAfterEveryStepWhatAWholeRepaintShows)
{
    WalkChances chance = begin_walk();
    start(dirs.write("notes.md", referenced_notes(chance.seed % 2 == 0)), {});
    click(view_x(30), view_y(8));
    settle();
    const auto strip_y = [&](int share) {
        const FootnoteOverlay& strip = pane().footnotes;
        return static_cast<float>(pane().view_y + strip.top + strip.height * share / 100);
    };
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"a letter", [&] { type(std::string(1, static_cast<char>('a' + chance.pick(26)))); }},
        {"letters, each in frames of its own",
         [&] {
             for (int letter = 0; letter < 6; ++letter) {
                 type(std::string(1, static_cast<char>('a' + chance.pick(26))));
                 settle();
             }
         }},
        {"a word", [&] { type(" words"); }},
        {"Backspace", [&] { press(SDLK_BACKSPACE); }},
        {"Enter", [&] { press(SDLK_RETURN); }},
        {"undo", [&] { press(SDLK_Z, SDL_KMOD_CTRL); }},
        {"an arrow", [&] { press(chance.pick(2) == 0 ? SDLK_RIGHT : SDLK_UP); }},
        {"the wheel", [&] { wheel_over(view_x(50), view_y(30), chance.pick(2) == 0 ? 1.0f : -1.0f); }},
        {"the pointer over the references, one after another",
         [&] {
             for (int place = 0; place < 4; ++place) {
                 move_mouse(view_x(5 + chance.pick(85)), view_y(5 + chance.pick(50)));
                 settle();
             }
         }},
        {"the pointer over the strip",
         [&] {
             if (pane().footnotes.height > 0)
                 move_mouse(view_x(5 + chance.pick(90)), strip_y(10 + chance.pick(80)));
         }},
        {"the caret put in the text",
         [&] { click(view_x(5 + chance.pick(80)), view_y(5 + chance.pick(40))); }},
        {"a pause", [&] { let_pass(static_cast<Ticks>(100 + chance.pick(700))); }},
        {"Page Down and the caret put back at the top",
         [&] {
             press(SDLK_PAGEDOWN);
             settle();
             click(view_x(5 + chance.pick(80)), view_y(5 + chance.pick(20)));
         }},
    };
    int with_strip = 0;
    for (int step = 1; step <= kStepsOfAWalk && !HasFatalFailure(); ++step) {
        const auto& [name, act] =
            steps[static_cast<std::size_t>(chance.pick(static_cast<int>(steps.size())))];
        act();
        settle();
        with_strip += pane().footnotes.height > 0 ? 1 : 0;
        // The window too, which the frames after build on, holds what a whole repaint leaves in it, the
        // rows under the strip and its shadow among them.
        const std::string window = window_pixels();
        compare(chance.seed, step, name);
        ASSERT_TRUE(window == whole_)
            << "chance.seed " << chance.seed << ", step " << step << " (" << name
            << "): the window differs from a whole repaint in " << differing(window, whole_);
    }
    // Else the walk would not have tried the strip, nor the frames sent in part, that it holds to a whole
    // repaint.
    EXPECT_GT(with_strip, kStepsOfAWalk / 6);
    EXPECT_GT(frames_sent_in_part_, 10);
}

/// Letters at the start of one paragraph of many references, where a word that wraps moves every line in
/// view: the frame of each letter, which paints the window before the view's picture where most of it
/// changed and leaves out the rows that the strip covers, shows what a whole repaint shows; and so does the
/// view after the strip is turned off and on again between them, which changes nothing under it.
TEST_P(FootnoteStripRepaint, EachLetterShowsInItsOwnFrameWhatAWholeRepaintShows)
{
    WalkChances chance = begin_walk();
    start(dirs.write("notes.md", referenced_notes(true)), {});
    press(SDLK_HOME, SDL_KMOD_CTRL);
    press(SDLK_DOWN);
    settle();
    int with_strip = 0;
    constexpr int kLetters = 24;
    for (int letter = 1; letter <= kLetters && !HasFatalFailure(); ++letter) {
        type(std::string(1, static_cast<char>('a' + chance.pick(26))));
        with_strip += pane().footnotes.height > 0 ? 1 : 0;
        compare(chance.seed, letter, "a letter, in its own frame");
        settle();
        if (letter % 6 == 0)
            for (const char* name : {"the strip turned off", "the strip turned on"}) {
                command(UiCommand::FootnoteOverlay);
                settle();
                compare(chance.seed, letter, name);
            }
    }
    EXPECT_EQ(with_strip, kLetters);
}

INSTANTIATE_TEST_SUITE_P(Seeds, FootnoteStripRepaint, testing::Values(1U, 2U, 3U, 5U));

/// Two versions of a text, a word apart in one paragraph of every seven, with `differing` paragraphs
/// changed in all.
std::string version_of_a_text(int differing)
{
    std::string text = "# Versions\n";
    for (int paragraph = 0; paragraph < 900; ++paragraph)
        text += "\nParagraph " + std::to_string(paragraph) +
                (paragraph % 7 < differing ? " says another thing" : " says a thing") + ".\n";
    return text;
}

using CompareRepaint = RepaintWalk;

/// The track beside the tiles of compare mode, whose lanes are copied from their picture while the marks
/// stand, and the bars above the tiles, which a letter after a change of tile paints again in part: after
/// letters in either tile, which change the marks or leave them, the tile changed and undo, which change
/// the tabs' names and the address's mark, a scroll and a change of size, the screen shows what a whole
/// repaint shows; the tile typed into is sent before the chrome's frame.
TEST_F(CompareRepaint, TheLanesShowAfterEveryLetterWhatAWholeRepaintShows)
{
    clock_.emplace();
    start(dirs.write("first.md", version_of_a_text(0)), dirs.write("second.md", version_of_a_text(1)));
    press(SDLK_D, static_cast<SDL_Keymod>(SDL_KMOD_CTRL | SDL_KMOD_SHIFT));
    settle();
    ASSERT_TRUE(app().tile_compare);
    ASSERT_FALSE(app().tile_diffs[kMainView].lane.empty());
    int step = 0;
    compare(0, ++step, "compare mode on");
    // The first letter after each change of tile marks that tile's tab and address as changed, which
    // widens the tab and moves the field; an undo may take the marks away again.
    for (int round = 0; round < 4; ++round) {
        const int tile = round % 2 == 0 ? kMainView : kSplitView;
        focus_view(app(), tile);
        click(view_x(30 + 10 * round), view_y(60));
        settle();
        compare(0, ++step, "tile " + std::to_string(tile) + " taken");
        type("q");
        // The tile typed into goes to the screen before the chrome's frame, as a view alone does, so
        // that the bars painted again in part do not hold the letter back.
        EXPECT_GT(app().window_copies.sent, 0U) << "the letter in tile " << tile;
        settle();
        ASSERT_TRUE(buffer().dirty);
        compare(0, ++step, "a letter in tile " + std::to_string(tile) + " after it was taken");
        press(SDLK_Z, SDL_KMOD_CTRL);
        settle();
        compare(0, ++step, "the letter undone");
    }
    for (const int tile : {kMainView, kSplitView}) {
        focus_view(app(), tile);
        click(view_x(50), view_y(40));
        for (const char* letters : {"x", "y", " says another thing"}) {
            type(letters);
            settle();
            compare(0, ++step, std::string("letters in tile ") + std::to_string(tile));
        }
        press(SDLK_PAGEDOWN);
        settle();
        compare(0, ++step, "a page down");
    }
    EXPECT_TRUE(app().diff_track_picture.texture);
    drag_window_edge(0, -40);
    settle();
    compare(0, ++step, "a change of size");
}

using PagedLettersRepaint = RepaintWalk;

/// Letters, words, deletions, new paragraphs, pastes, undo and selections on a full page in the middle of a
/// long read in pages, one page a spread and two, with page turns and pauses between: the window of pages
/// placed anew after each edit draws the lines that stand as the window before showed them from what its
/// picture printed of them, and the screen shows after every step what a whole repaint shows.
TEST_P(PagedLettersRepaint, EditsOnAFullPageInTheMiddleShowWhatAWholeRepaintShows)
{
    WalkChances chance = begin_walk();
    start(dirs.write("long.md", long_read()), {});
    command(UiCommand::SetPageColumns, chance.seed % 2 == 0 ? "2" : "1");
    command(UiCommand::PagedReading);
    settle();
    ASSERT_TRUE(pane().paged_live);
    const auto click_in_text = [&] { click(view_x(10 + chance.pick(30)), view_y(10 + chance.pick(80))); };
    page_goto_spread(app(), pane(), spread_count(pane()) / 2);
    settle();
    click_in_text();
    settle();
    compare(chance.seed, 0, "the caret in the middle");
    // How many edits placed a window that shares lines with the one before, which its print takes over.
    int shared = 0;
    const auto edit = [&](const std::function<void()>& key) {
        key();
        settle();
        shared += pane().layout.kinship.head + pane().layout.kinship.tail > 0 ? 1 : 0;
    };
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"a letter", [&] { edit([&] { type(std::string(1, static_cast<char>('a' + chance.pick(26)))); }); }},
        {"letters", [&] { edit([&] { type("tide"); }); }},
        {"a word", [&] { edit([&] { type(" words of the harbour"); }); }},
        {"Backspace", [&] { edit([&] { press(SDLK_BACKSPACE); }); }},
        {"Backspaces",
         [&] {
             edit([&] {
                 for (int key = 0; key < 8; ++key)
                     press(SDLK_BACKSPACE);
             });
         }},
        {"Delete", [&] { edit([&] { press(SDLK_DELETE); }); }},
        {"Enter", [&] { edit([&] { press(SDLK_RETURN); }); }},
        {"a paste",
         [&] {
             SDL_SetClipboardText(
                 chance.pick(2) == 0 ? "pasted" : "pasted words that run on to fill a line or two more");
             edit([&] { press(SDLK_V, SDL_KMOD_CTRL); });
         }},
        {"undo", [&] { edit([&] { press(SDLK_Z, SDL_KMOD_CTRL); }); }},
        {"the caret put in the text", click_in_text},
        {"a selection",
         [&] {
             for (int key = 1 + chance.pick(10); key > 0; --key)
                 press(chance.pick(3) == 0 ? SDLK_DOWN : SDLK_RIGHT, SDL_KMOD_SHIFT);
         }},
        {"Page Down and back",
         [&] {
             press(SDLK_PAGEDOWN);
             settle();
             press(SDLK_PAGEUP);
         }},
        {"a pause", [&] { let_pass(static_cast<Ticks>(100 + chance.pick(700))); }},
    };
    take_steps(chance, steps);
    ASSERT_TRUE(pane().paged_live);
    // Else the walk would not have tried the lines taken over that it is to hold to a whole repaint.
    EXPECT_GT(shared, kStepsOfAWalk / 4);
    EXPECT_GT(frames_sent_in_part_, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, PagedLettersRepaint, testing::Values(1U, 2U, 3U, 4U));

using PageChromeRepaint = RepaintWalk;

/// The bar below the pages, its buttons lit under the pointer and its marker, the hints over the edges and
/// the lines between pages, one page a spread and two, through page turns and moves of the pointer: the
/// frame after each shows what a whole repaint shows, though the bar is drawn only where it changed.
TEST_F(PageChromeRepaint, ThePagesChromeShowsAfterEveryTurnAndMoveOfThePointerWhatAWholeRepaintShows)
{
    clock_.emplace();
    start(dirs.write("manual.md", tall_document()), {});
    settle();
    int number = 0;
    const auto step = [&](const std::string& name, const std::function<void()>& act) {
        act();
        settle();
        compare(0, ++number, name);
    };
    for (const char* columns : {"1", "2"}) {
        step("pages a spread", [&] { command(UiCommand::SetPageColumns, columns); });
        if (!pane().paged_live)
            step("the paged view", [&] { command(UiCommand::PagedReading); });
        ASSERT_TRUE(pane().paged_live);
        const int bar_h = page_bar_h(app());
        const auto bar_y = static_cast<float>(pane().view_y + pane().view_h + bar_h / 2);
        const auto back_x = static_cast<float>(pane().view_x + 2 + (bar_h + 8) / 2);
        const auto on_x = static_cast<float>(pane().view_x + pane().view_w - 2 - (bar_h + 8) / 2);
        const std::vector<std::pair<std::string, std::function<void()>>> moves = {
            {"the pointer over the button that turns back", [&] { move_mouse(back_x, bar_y); }},
            {"the pointer over the button that turns on", [&] { move_mouse(on_x, bar_y); }},
            {"the pointer over the track", [&] { move_mouse(view_x(50), bar_y); }},
            {"the pointer over the left edge", [&] { move_mouse(view_x(1), view_y(50)); }},
            {"the pointer over the right edge", [&] { move_mouse(view_x(99), view_y(40)); }},
            {"the pointer over the text", [&] { move_mouse(view_x(50), view_y(50)); }},
        };
        for (const SDL_Keycode key : {SDLK_PAGEDOWN, SDLK_PAGEDOWN, SDLK_PAGEUP}) {
            step("a page key", [&] { press(key); });
            for (const auto& [name, move] : moves)
                step(name, move);
            step("a letter", [&] { type("q"); });
            step("the button under the pointer pressed", [&] {
                move_mouse(on_x, bar_y);
                click(on_x, bar_y);
            });
        }
    }
}

using SplitRepaint = RepaintWalk;

/// The chrome of a split, which tells where it draws so that a frame sends only what changed: its divider,
/// hot under the pointer, the button on it, the track of compare mode with the frames of the tiles on it,
/// and the line that joins two carets in one block, over a document shown in both tiles side by side and
/// one above the other, and over two documents compared. After letters, lines added and taken away, the
/// pointer over each part and scrolls, the screen shows what a whole repaint shows.
TEST_F(SplitRepaint, TheSplitsChromeShowsAfterEveryStepWhatAWholeRepaintShows)
{
    clock_.emplace();
    start(dirs.write("first.md", version_of_a_text(0)), {});
    command(UiCommand::IndependentTiles);
    settle();
    ASSERT_TRUE(app().split);
    ASSERT_TRUE(shared_doc(app()));
    frames_sent_in_part_ = 0;
    int step = 0;
    const auto at_middle_of = [&](const Rect& rect) {
        move_mouse(static_cast<float>(rect.x + rect.w / 2), static_cast<float>(rect.y + rect.h / 2));
    };
    const auto in_both_tiles = [&](const std::string& arrangement) {
        // The same place in both tiles, so that the line joins the carets.
        for (const int tile : {kMainView, kSplitView}) {
            focus_view(app(), tile);
            click(view_x(40), view_y(35));
            settle();
        }
        compare(0, ++step, arrangement + ", the carets in one block");
        const std::vector<std::pair<const char*, std::function<void()>>> steps = {
            {"a letter", [&] { type("q"); }},
            {"Enter", [&] { press(SDLK_RETURN); }},
            {"Backspace", [&] { press(SDLK_BACKSPACE); }},
            {"the pointer over the divider", [&] { at_middle_of(tile_divider_rect(app())); }},
            {"a letter beside it", [&] { type("r"); }},
            {"the pointer over the button", [&] { at_middle_of(tile_mode_button_rect(app())); }},
            {"the pointer over the track", [&] { at_middle_of(tile_diff_track_rect(app())); }},
            {"the pointer over the text", [&] { move_mouse(view_x(60), view_y(60)); }},
            {"the other tile", [&] { focus_view(app(), app().focus == kMainView ? kSplitView : kMainView); }},
            {"a letter there", [&] { type("s"); }},
            {"a line down", [&] { press(SDLK_DOWN); }},
            {"a page down", [&] { press(SDLK_PAGEDOWN); }},
            {"a letter after it", [&] { type("t"); }},
        };
        for (const auto& [name, act] : steps) {
            act();
            settle();
            compare(0, ++step, arrangement + ", " + name);
        }
    };
    in_both_tiles("side by side");
    command(UiCommand::Stacked);
    settle();
    compare(0, ++step, "one above the other");
    in_both_tiles("one above the other");
    start(dirs.write("first.md", version_of_a_text(0)), dirs.write("second.md", version_of_a_text(1)));
    press(SDLK_D, static_cast<SDL_Keymod>(SDL_KMOD_CTRL | SDL_KMOD_SHIFT));
    settle();
    ASSERT_TRUE(app().tile_compare);
    compare(0, ++step, "compare mode on");
    in_both_tiles("compared");
    // Else the walk would not have tried the frames that it is to hold to a whole repaint.
    EXPECT_GT(frames_sent_in_part_, 40);
}

/// Chapters of sections under headings, with lists within lists, quotes and code: a view at a new width
/// estimates the sections below its band, which it measures once input pauses.
std::string chapters()
{
    std::string text;
    for (int chapter = 1; chapter <= 120; ++chapter) {
        const std::string number = std::to_string(chapter);
        text += "# Chapter " + number + "\n";
        for (int part = 1; part <= 3; ++part) {
            text += "\n## On part " + std::to_string(part) + " of chapter " + number +
                    "\n\nA paragraph of the part, with words enough to wrap once or twice as the window's "
                    "width steps, and a [link](x" +
                    number + ".md) among them.\n";
            text += "\n- an item that says a little\n- another item\n  - an item within it, long enough to "
                    "wrap at a narrow width of the window\n";
            text +=
                "\n> A quoted line of chapter " + number + ", long enough to wrap at one width or another.\n";
            if (part == 2)
                text += "\n```c\nint sum = 0;\n```\n";
        }
        text += "\n";
    }
    return text;
}

/// The glyphs that a layout shows in a stretch of its document, in its order.
std::vector<PositionedGlyph> glyphs_between(const LayoutResult& layout, double top, double bottom)
{
    std::vector<PositionedGlyph> shown;
    for (const PositionedGlyph& glyph : layout.glyphs)
        if (glyph.y >= top && glyph.y < bottom)
            shown.push_back(glyph);
    return shown;
}

using SettlingRepaint = RepaintWalk;

/// Steps of the window's width in a long document of chapters, pauses of any length, and letters, arrows and
/// page keys between them, some of which come while the view measures, a share a frame, what the steps
/// estimated: after each the screen shows what a whole repaint shows, and once the view rests it shows what
/// a whole layout of the document at its width shows there.
TEST_F(SettlingRepaint, StepsPausesAndKeysShowWhatAWholeRepaintShowsAndSettleToAWholeLayout)
{
    clock_.emplace();
    start(dirs.write("chapters.md", chapters()), {});
    // A few blocks a frame, so that the measuring after a pause takes many frames of a small document.
    app().blocks_measured_in_a_frame = 60;
    for (int page = 0; page < 4; ++page)
        press(SDLK_PAGEDOWN);
    let_pass(1000);
    settle();
    WalkChances chance(86);
    const std::uint32_t seed = chance.seed;
    int keys_while_measuring = 0;
    int pauses_left_measuring = 0;
    const auto measuring = [this] { return pane().layout.settles_later; };
    const auto key = [&](const std::function<void()>& act) {
        keys_while_measuring += measuring() ? 1 : 0;
        act();
    };
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"a step of the width",
         [&] {
             drag_window_edge((1 + chance.pick(30)) * (chance.pick(2) == 0 ? -1 : 1),
                              chance.pick(5) == 0 ? 1 : 0);
         }},
        {"a pause",
         [&] {
             let_pass(static_cast<Ticks>(chance.pick(401)));
             pauses_left_measuring += measuring() ? 1 : 0;
         }},
        {"a pause and a letter in its measuring",
         [&] {
             let_pass(static_cast<Ticks>(120 + chance.pick(100)));
             key([&] { type(std::string(1, static_cast<char>('a' + chance.pick(26)))); });
         }},
        {"a letter", [&] { key([&] { type(std::string(1, static_cast<char>('a' + chance.pick(26)))); }); }},
        {"Enter or Backspace",
         [&] { key([&] { press(chance.pick(2) == 0 ? SDLK_RETURN : SDLK_BACKSPACE); }); }},
        {"an arrow",
         [&] {
             const SDL_Keycode arrows[] = {SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN};
             key([&] { press(arrows[chance.pick(4)]); });
         }},
        {"Page Down or Page Up",
         [&] { key([&] { press(chance.pick(3) == 0 ? SDLK_PAGEUP : SDLK_PAGEDOWN); }); }},
    };
    // The frame of the whole repaint is to show the state that the frames before left, without a share of
    // the measuring of its own, as if input had just come.
    const auto compare_as_left = [&](int number, const char* name) {
        app().last_event = now_ticks();
        compare(seed, number, name);
    };
    for (int number = 1; number <= 60 && !HasFatalFailure(); ++number) {
        const auto& [name, act] =
            steps[static_cast<std::size_t>(chance.pick(static_cast<int>(steps.size())))];
        act();
        settle();
        compare_as_left(number, name);
    }
    // Else the walk would not have tried keys and pauses among the shares of the measuring.
    EXPECT_GT(keys_while_measuring, 3);
    EXPECT_GT(pauses_left_measuring, 2);
    for (int pause = 0; pause < 100 && (measuring() || pane().lays_out_again); ++pause)
        let_pass(500);
    ASSERT_FALSE(measuring());
    settle();
    compare_as_left(0, "at rest");
    // At rest the view shows what a layout of the whole document at its width shows where it stands.
    Pane& view = pane();
    const double top = view.scroll_y;
    const double bottom = top + static_cast<double>(view.view_h);
    const double height = view.layout.height;
    const std::vector<PositionedGlyph> shown = glyphs_between(view.layout, top, bottom);
    force_full_pane_layout(app(), view);
    EXPECT_NEAR(view.layout.height, height, 0.05);
    const std::vector<PositionedGlyph> whole = glyphs_between(view.layout, top - 0.05, bottom + 0.05);
    ASSERT_FALSE(shown.empty());
    ASSERT_EQ(shown.size(), whole.size());
    for (std::size_t each = 0; each < shown.size(); ++each) {
        const PositionedGlyph& a = shown[each];
        const PositionedGlyph& b = whole[each];
        ASSERT_EQ(std::tie(a.code_point, a.node, a.span, a.offset, a.x),
                  std::tie(b.code_point, b.node, b.span, b.offset, b.x))
            << each;
        ASSERT_NEAR(a.y, b.y, 0.05) << each;
    }
}

}  // namespace
}  // namespace quorvel::app
