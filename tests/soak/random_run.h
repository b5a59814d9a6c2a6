#pragma once

#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>

#include "app/app_fixture.h"
#include "support/scoped_env.h"

// The whole program under a stream of random input: typed text, keys and chords, clicks, drags and the
// wheel over the window, commands, the shipped examples, tabs, splits, resizes and restarts. The stream
// follows from its seed alone, so that a run which goes wrong can be replayed.

namespace quorvel::app {

/// The seed and length of a run, and how to replay it.
struct RunPlan {
    std::uint64_t seed = 1;
    int events = 1000;

    std::string replay() const;
};

/// What a finished run went through.
struct RunTally {
    int events = 0;
    int edits = 0;  ///< Events after which the focused document had changed.
    int most_tabs = 0;
    int restarts = 0;        ///< The program quit, or was stopped, and started again on its session.
    int guarded_writes = 0;  ///< Answers to a save prompt that would have written outside the run's folder.
    double seconds = 0;
};

/// The program on SDL's dummy driver, kept within its own temporary folder: the user directories, the home
/// folder and the working directory all lie there, no file dialog opens, no desktop bus answers and no other
/// program starts.
class RandomRun : public AppFixture {
protected:
    RandomRun();
    ~RandomRun() override;

    /// Feeds the events of the plan. Throws, naming the plan and the event, when the program throws; when it
    /// stops answering or a sanitizer stops it, the process ends with the same words.
    RunTally run(const RunPlan& plan);

private:
    void next_event();
    void type_text();
    void press_chord();
    void click_somewhere();
    void drag_somewhere();
    void turn_wheel();
    void run_command();
    void open_example();
    void drop_file();
    void resize_window();
    void rest_or_restart();
    void restart();
    void count_effects(std::uint64_t edits_before);
    std::uint64_t focused_edits();

    /// Presses Return, unless the open prompt would then write outside the run's folder.
    void press_return(SDL_Keymod modifiers);
    bool writes_outside(std::string_view typed) const;

    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }
    bool one_in(int count) { return pick(count) == 0; }
    template <typename Item>
    const Item& one_of(std::span<const Item> items)
    {
        return items[pick(static_cast<int>(items.size()))];
    }
    float coordinate(int extent);
    void note(std::string_view what);

    test::ScopedEnv home_;
    test::ScopedEnv search_path_;
    test::ScopedEnv desktop_bus_;
    std::string previous_directory_;
    std::mt19937_64 random_;
    int event_ = -1;
    RunTally tally_;
};

}  // namespace quorvel::app
