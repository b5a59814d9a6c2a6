#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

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

int nice_of_this_thread()
{
    return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
}

// Work that takes what the other threads leave runs below the thread that started it; where it runs here, as
// no thread starts, the caller's own share must stay as it was.
TEST(Threads, WorkThatTakesTheLeftoverShareRunsBelowItsCallerOnlyApart)
{
    const int caller = nice_of_this_thread();
    if (caller >= 19)
        GTEST_SKIP() << "the test runs at the lowest share already";
    std::atomic<int> apart = caller;
    run_apart_or_here([&] { apart = nice_of_this_thread(); }, ThreadShare::Leftover);
    end_started_threads();
    EXPECT_GT(apart.load(), caller);
    EXPECT_EQ(nice_of_this_thread(), caller);

    std::atomic<int> even = -100;
    run_apart_or_here([&] { even = nice_of_this_thread(); });
    end_started_threads();
    EXPECT_EQ(even.load(), caller);

    int here = -100;
    {
        const ThreadsRefused refused;
        run_apart_or_here([&] { here = nice_of_this_thread(); }, ThreadShare::Leftover);
    }
    EXPECT_EQ(here, caller);
    EXPECT_EQ(nice_of_this_thread(), caller);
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
