#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "foundation/threads.h"
#include "foundation/work_apart.h"

namespace quorvel {
namespace {

/// What a long work apart tells the test: that it has begun, and that it has stopped and how.
struct Progress {
    std::atomic<bool> begun = false;
    std::atomic<bool> stopped = false;
    std::atomic<bool> stopped_early = false;
};

/// Work that goes on until it is given up, or for ten seconds at most, looking as long work does.
WorkApart<int> long_work(std::shared_ptr<Progress> progress)
{
    return WorkApart<int>([progress] {
        struct Stopping {
            Progress& progress;
            ~Stopping()
            {
                progress.stopped_early.store(std::uncaught_exceptions() > 0);
                progress.stopped.store(true);
                progress.stopped.notify_all();
            }
        } stopping{*progress};
        progress->begun.store(true);
        progress->begun.notify_all();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            stop_if_given_up();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 1;
    });
}

// Work apart whose answer nobody will take learns so, and long work stops where it next looks: whether the
// one that waited gave it up, let go of it unanswered, or stopped waiting as asked. No other thread is told.
TEST(WorkApart, WorkWhoseAnswerWillNotBeTakenLearnsItAndStops)
{
    const std::function<void(std::optional<WorkApart<int>>&)> endings[] = {
        [](std::optional<WorkApart<int>>& work) { work->give_up(); },
        [](std::optional<WorkApart<int>>& work) { work.reset(); },
        [](std::optional<WorkApart<int>>& work) {
            EXPECT_FALSE(answer_within(std::move(*work), std::chrono::hours(1), [] { return true; }));
        },
    };
    for (const auto& end : endings) {
        const auto progress = std::make_shared<Progress>();
        std::optional<WorkApart<int>> work(long_work(progress));
        progress->begun.wait(false);
        end(work);
        EXPECT_FALSE(work_given_up());
        progress->stopped.wait(false);
        EXPECT_TRUE(progress->stopped_early.load());
    }
}

// Work that is waited for, and work run where it was asked for, is never told it was given up, however it is
// handed on meanwhile.
TEST(WorkApart, WorkThatIsAwaitedOrRunHereGoesOnToItsAnswer)
{
    const auto looks = [] {
        for (int look = 0; look < 1000; ++look)
            stop_if_given_up();
        return 7;
    };
    EXPECT_EQ(answer_within(WorkApart<int>(looks), std::chrono::minutes(1), [] { return false; }), 7);
    const ThreadsRefused refused;
    WorkApart<int> here(looks);
    ASSERT_TRUE(here.ready());
    EXPECT_EQ(here.take(), 7);
}

}  // namespace
}  // namespace quorvel
