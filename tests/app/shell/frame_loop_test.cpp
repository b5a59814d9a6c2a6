// The main loop as it runs, on a clock that the test holds: keys come at every moment of its cycle, in the
// rest between frames, in the wait for the display's next frame, and while a frame is drawn and sent, for
// the clock moves on a little with every look at it. The loop never sleeps past a key that waits, and
// whenever it goes to rest until the caret's next blink, or until the next event, the screen shows what a
// whole repaint of the same moment shows: a key's picture is shown at once, not at the blink or the next key.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/app_fixture.h"
#include "app/drawing/pane_drawing.h"
#include "app/prompts/prompt.h"
#include "app/sent_screen.h"
#include "app/shell/frame_loop.h"
#include "app/shell/frame_pacing.h"
#include "app/shell/status_message.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

constexpr std::uint64_t kNsPerMs = 1'000'000;

/// How far the clock moves with each look at it while a frame runs: a frame takes time, in which keys come.
/// On a quiet machine a frame takes a few milliseconds; on a busy one it may take ten times as long.
constexpr std::uint64_t kQuietLookNs = 150'000;
constexpr std::uint64_t kBusyLookNs = 2'000'000;

/// Rests this long or shorter are the loop's steps while work on other threads may end; the screen is
/// looked at in the longer ones, which only the caret's blink or an event ends.
constexpr std::int32_t kShortRestMs = 50;

/// Sections of short paragraphs, many pages tall and small in bytes.
std::string tall_document()
{
    constexpr int kParagraphs = 640;
    constexpr int kInSection = 8;
    std::string text = "# A long manual\n\nIts first paragraph, near the top.\n";
    for (int at = 0; at < kParagraphs; ++at) {
        if (at % kInSection == 0)
            text += "\n## Section " + std::to_string(at / kInSection + 1) + "\n";
        text += "\nA short paragraph with `code` and a [link](x" + std::to_string(at % kInSection) +
                ".md), to page through and to type into.\n";
    }
    return text;
}

class FrameLoop : public AppFixture {
protected:
    struct Arrival {
        std::uint64_t at_ns;
        SDL_Event event;
    };

    ~FrameLoop() override { use_tick_source(nullptr); }

    /// A key's press, its text where it types a letter, and its release a moment later, from `at_ns` on.
    void schedule(std::uint64_t at_ns, SDL_Keycode key, SDL_Keymod modifiers, std::uint64_t release_ns)
    {
        arrivals_.push_back({at_ns, key_event(key, true, modifiers)});
        if (key == SDLK_X) {
            SDL_Event text{};
            text.type = SDL_EVENT_TEXT_INPUT;
            text.text.windowID = key_event(key, true).key.windowID;
            text.text.text = "x";
            arrivals_.push_back({at_ns, text});
        }
        arrivals_.push_back({at_ns + release_ns, key_event(key, false)});
    }

    /// Series of keys, each at a random moment after the one before: soon enough to land in the frames
    /// that the one before set going, or late enough to meet the loop at rest, before the blink or at it.
    void schedule_series(std::mt19937& random)
    {
        std::uniform_int_distribution<std::uint64_t> gap_ms(0, 700);
        std::uniform_int_distribution<std::uint64_t> release_ns(0, 30 * kNsPerMs);
        std::uniform_int_distribution<std::uint64_t> within_ms(0, kNsPerMs - 1);
        std::uint64_t at = held_ns_ + 500 * kNsPerMs;
        const auto add = [&](SDL_Keycode key, SDL_Keymod modifiers, int count, bool settle_first) {
            for (int i = 0; i < count; ++i) {
                at += (settle_first && i == 0 ? 1000 : gap_ms(random)) * kNsPerMs + within_ms(random);
                schedule(at, key, modifiers, release_ns(random));
            }
        };
        add(SDLK_HOME, SDL_KMOD_CTRL, 1, true);
        add(SDLK_PAGEDOWN, SDL_KMOD_NONE, 14, true);
        add(SDLK_END, SDL_KMOD_CTRL, 1, true);
        add(SDLK_X, SDL_KMOD_NONE, kLetters / 2, true);
        add(SDLK_HOME, SDL_KMOD_CTRL, 1, true);
        add(SDLK_DOWN, SDL_KMOD_NONE, 2, false);
        add(SDLK_X, SDL_KMOD_NONE, kLetters - kLetters / 2, false);
        // The locked page has no caret: a rest there lasts until the next event.
        add(SDLK_F2, SDL_KMOD_NONE, 1, true);
        add(SDLK_HOME, SDL_KMOD_CTRL, 1, true);
        add(SDLK_PAGEDOWN, SDL_KMOD_NONE, 14, true);
        add(SDLK_F2, SDL_KMOD_NONE, 1, true);
        end_ns_ = at + 2000 * kNsPerMs;
    }

    /// The find bar opened, and letters typed into it at random moments of the loop's cycle, each pressed
    /// and released at once, as a quick typist's keys and XTest's come, or a moment apart.
    void schedule_finding(std::mt19937& random)
    {
        std::uniform_int_distribution<std::uint64_t> gap_ms(20, 400);
        std::uniform_int_distribution<std::uint64_t> release_ns(0, 3 * kNsPerMs);
        std::uniform_int_distribution<std::uint64_t> within_ms(0, kNsPerMs - 1);
        std::uint64_t at = held_ns_ + 500 * kNsPerMs;
        if (!find_prompt_open(app())) {
            schedule(at, SDLK_F, SDL_KMOD_CTRL, release_ns(random));
            at += 1000 * kNsPerMs;
        }
        for (int i = 0; i < kLetters; ++i) {
            at += gap_ms(random) * kNsPerMs + within_ms(random);
            schedule(at, SDLK_X, SDL_KMOD_NONE, i % 2 == 0 ? 0 : release_ns(random));
        }
        end_ns_ = at + 2000 * kNsPerMs;
    }

    /// Runs the loop until every key has come and the loop rests after the last, the clock moving on by
    /// `step_ns` with each look at it.
    void run_loop(std::uint64_t step_ns)
    {
        look_step_ns_ = step_ns;
        current_ = this;
        main_thread_ = std::this_thread::get_id();
        use_tick_source([] { return current_->look(); });
        LoopWaits waits{
            .now_ns = [this] { return look_ns(); },
            .wait_for_event = [this](std::int32_t ms) { return wait(ms); },
            .delay =
                [this](std::uint64_t ns) {
                    // A sleep is no wait on the queue: it may hold a key that came in it for a look's
                    // length, no longer, and none that waited before it.
                    const bool waiting = input_queued();
                    note_chrome_input_held();
                    pass_to(held_ns_ + ns);
                    if (waiting || (ns > kNsPerMs && input_queued()))
                        ++sleeps_with_input_queued;
                    stop_when_done();
                },
            .frame_ended = [this] { take_frame(); },
        };
        run_main_loop(app(), waits);
    }

    static constexpr int kLetters = 20;

    int keys_shown_late = 0;
    int sleeps_with_input_queued = 0;
    int rests_looked_at = 0;
    int waits_with_chrome_input = 0;

private:
    /// The chrome takes one change of the keys a frame, and holds the rest, such as a letter's text that
    /// came with its key's press, for the next: the loop waits for no display's frame before that one.
    void note_chrome_input_held()
    {
        if (app().ui->input_queued())
            ++waits_with_chrome_input;
    }

    Ticks look()
    {
        // Other threads read the clock too; only the loop's own looks let time pass.
        if (std::this_thread::get_id() == main_thread_)
            return static_cast<Ticks>(look_ns() / kNsPerMs);
        return static_cast<Ticks>(held_ns_.load() / kNsPerMs);
    }

    std::uint64_t look_ns()
    {
        if (!held_still_)
            pass_to(held_ns_ + look_step_ns_);
        return held_ns_;
    }

    /// Lets the clock run on to `ns`, queueing whatever comes by then.
    void pass_to(std::uint64_t ns)
    {
        held_ns_ = std::max<std::uint64_t>(held_ns_, ns);
        while (!arrivals_.empty() && arrivals_.front().at_ns <= held_ns_) {
            SDL_PushEvent(&arrivals_.front().event);
            arrivals_.pop_front();
            keys_since_look_ = true;
        }
    }

    /// Ends the loop once every key has come and its time has run out.
    bool stop_when_done()
    {
        if (arrivals_.empty() && held_ns_ >= end_ns_)
            app().running = false;
        return !app().running;
    }

    static bool input_queued()
    {
        return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_EVENT_KEY_DOWN, SDL_EVENT_TEXT_INPUT) > 0;
    }

    bool queued() const
    {
        return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_EVENT_FIRST, SDL_EVENT_LAST) > 0;
    }

    bool wait(std::int32_t ms)
    {
        if (queued())
            return true;
        note_chrome_input_held();
        const bool resting =
            time_to_next_frame(app(), static_cast<Ticks>(held_ns_ / kNsPerMs)) > kShortRestMs;
        if (resting && keys_since_look_)
            look_at_rest();
        if (stop_when_done())
            return false;
        const std::uint64_t until = held_ns_ + static_cast<std::uint64_t>(ms) * kNsPerMs;
        const std::uint64_t next = arrivals_.empty() ? until : std::min(until, arrivals_.front().at_ns);
        pass_to(std::max<std::uint64_t>(next, held_ns_));
        return queued();
    }

    /// The loop goes to rest: the screen shows what a whole repaint does.
    void look_at_rest()
    {
        keys_since_look_ = false;
        ++rests_looked_at;
        const std::string shown = screen_;
        // The whole repaint is of the same moment, in which no key comes.
        held_still_ = true;
        repaint_whole_window(app());
        SDL_SetRenderDrawColor(app().sdl_renderer, 255, 0, 255, 255);
        SDL_RenderClear(app().sdl_renderer);
        run_frame(app());
        take_frame();
        held_still_ = false;
        if (shown != screen_)
            ++keys_shown_late;
    }

    void take_frame()
    {
        const SurfaceHandle shot(SDL_RenderReadPixels(app().sdl_renderer, nullptr));
        const std::string window(static_cast<const char*>(shot->pixels),
                                 static_cast<std::size_t>(shot->pitch * shot->h));
        test::take_sent_parts(screen_, window, shot->w, app().renderer.sent());
    }

    static inline FrameLoop* current_ = nullptr;
    std::thread::id main_thread_;
    std::uint64_t look_step_ns_ = kQuietLookNs;
    bool held_still_ = false;
    std::atomic<std::uint64_t> held_ns_ = 10'000 * kNsPerMs;
    std::uint64_t end_ns_ = 0;
    std::deque<Arrival> arrivals_;
    bool keys_since_look_ = false;
    std::string screen_;
};

TEST_F(FrameLoop, EveryKeyIsOnTheScreenWhenTheLoopRestsWhereverInItsCycleTheKeyCame)
{
    start_with(tall_document());
    ASSERT_TRUE(run_frames_until([this] {
        return std::ranges::none_of(app().panes,
                                    [](const Pane& pane) { return pane.status_counts.made_apart(); }) &&
               std::ranges::none_of(app().buffers,
                                    [](const DocBuffer& buffer) { return buffer.first_counts != nullptr; });
    }));
    const struct {
        std::uint32_t seed;
        std::uint64_t look_ns;
    } runs[] = {{1, kQuietLookNs}, {2, kQuietLookNs}, {3, kBusyLookNs}, {4, kBusyLookNs}};
    const auto letters = [this] { return std::ranges::count(markup(), 'x'); };
    for (const auto& [seed, look_ns] : runs) {
        const auto letters_before = letters();
        std::mt19937 random(seed);
        schedule_series(random);
        app().running = true;
        run_loop(look_ns);
        EXPECT_EQ(sleeps_with_input_queued, 0) << "seed " << seed;
        EXPECT_EQ(keys_shown_late, 0) << "seed " << seed << ", of " << rests_looked_at << " rests";
        EXPECT_GT(rests_looked_at, 20) << "seed " << seed;
        EXPECT_EQ(letters() - letters_before, kLetters) << "seed " << seed;
        keys_shown_late = sleeps_with_input_queued = rests_looked_at = 0;
    }
}

// The find bar's field takes a letter a frame after its key's press, as the chrome takes one change of the
// keys a frame: that frame comes at once, not a display's period later, wherever in the cycle the key came.
TEST_F(FrameLoop, ALetterTypedIntoTheFindBarIsDrawnWithoutWaitingForTheDisplaysNextFrame)
{
    start_with(tall_document());
    for (const auto& [seed, look_ns] : {std::pair{5U, kQuietLookNs}, std::pair{6U, kBusyLookNs}}) {
        const std::size_t typed_before = app().prompt.text.size();
        std::mt19937 random(seed);
        schedule_finding(random);
        app().running = true;
        run_loop(look_ns);
        ASSERT_TRUE(find_prompt_open(app())) << "seed " << seed;
        EXPECT_EQ(app().prompt.text, std::string(typed_before + kLetters, 'x')) << "seed " << seed;
        EXPECT_EQ(waits_with_chrome_input, 0) << "seed " << seed;
        EXPECT_EQ(sleeps_with_input_queued, 0) << "seed " << seed;
        EXPECT_EQ(keys_shown_late, 0) << "seed " << seed << ", of " << rests_looked_at << " rests";
        keys_shown_late = sleeps_with_input_queued = rests_looked_at = waits_with_chrome_input = 0;
    }
}

}  // namespace
}  // namespace quorvel::app
