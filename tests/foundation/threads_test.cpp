#include <atomic>
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "foundation/threads.h"
#include "support/system_call_filters.h"

namespace quorvel {
namespace {

TEST(Threads, WorkRunsApartWhereAThreadStarts)
{
    // Shared, since the thread may still be waking the test when the test ends.
    const auto ran = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(start_detached([ran] {
        ran->store(true);
        ran->notify_all();
    }));
    ran->wait(false);
    EXPECT_TRUE(ran->load());
}

// Under a limit on processes, a thread that cannot start must not end the program.
TEST(ThreadsDeathTest, WorkRunsHereWhereNoThreadStarts)
{
    const auto ran_here = [] {
        bool ran = false;
        const bool refused = test::refuse_new_threads() && !start_detached([] {});
        run_apart_or_here([&ran] { ran = true; });
        return refused && ran;
    };
    EXPECT_EXIT(std::_Exit(ran_here() ? 0 : 1), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quorvel
