#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "foundation/threads.h"
#include "support/system_call_filters.h"

namespace quorvel {
namespace {

TEST(Threads, WorkRunsApartWhereAThreadStarts)
{
    // Shared, since the thread may still be waking the test when the test ends.
    const auto ran = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(start_thread([ran] {
        ran->store(true);
        ran->notify_all();
    }));
    ran->wait(false);
    EXPECT_TRUE(ran->load());
}

// The end of the program's threads waits for each, so that what they read may go once it returns; work that
// would go on for long stops when asked, and so does one that a thread starts as it ends.
TEST(Threads, AnEndAsksEveryStartedThreadToStopAndWaitsForIt)
{
    std::atomic<int> stopped = 0;
    bool late_ran = false;
    const auto long_work = [&] {
        while (!threads_asked_to_end())
            std::this_thread::yield();
        ++stopped;
    };
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(start_thread(long_work));
    ASSERT_TRUE(start_thread([&] {
        long_work();
        run_apart_or_here([&] { late_ran = true; });
    }));
    end_started_threads();
    EXPECT_EQ(stopped.load(), 4);
    EXPECT_TRUE(late_ran);
    EXPECT_FALSE(threads_asked_to_end());

    bool ran_after = false;
    ASSERT_TRUE(start_thread([&] { ran_after = true; }));
    end_started_threads();
    EXPECT_TRUE(ran_after);
}

// Under a limit on processes, a thread that cannot start must not end the program.
TEST(ThreadsDeathTest, WorkRunsHereWhereNoThreadStarts)
{
    const auto ran_here = [] {
        bool ran = false;
        const bool refused = test::refuse_new_threads() && !start_thread([] {});
        run_apart_or_here([&ran] { ran = true; });
        return refused && ran;
    };
    EXPECT_EXIT(std::_Exit(ran_here() ? 0 : 1), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quorvel
