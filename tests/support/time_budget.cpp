/*
 * Measures work by two clocks and judges both against one budget. A watch stores both readings
 * when it is made, and each query subtracts them from a new reading, so it can be asked repeatedly
 * while it runs.
 */
#include "support/time_budget.h"

#include <ctime>

namespace quorvel::test {

namespace {

std::chrono::nanoseconds threads_ran()
{
    timespec spent{};
    // This clock adds up the processor time of all threads in the process.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &spent);
    return std::chrono::seconds(spent.tv_sec) + std::chrono::nanoseconds(spent.tv_nsec);
}

}  // namespace

Stopwatch::Stopwatch() : ran_at_start_(threads_ran()), started_(std::chrono::steady_clock::now()) {}

std::chrono::nanoseconds Stopwatch::ran() const
{
    return threads_ran() - ran_at_start_;
}

std::chrono::nanoseconds Stopwatch::passed() const
{
    return std::chrono::steady_clock::now() - started_;
}

::testing::AssertionResult ended_within(const Stopwatch& watch, std::chrono::milliseconds budget)
{
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    const std::chrono::nanoseconds ran = watch.ran();
    const std::chrono::nanoseconds passed = watch.passed();
    // With a budget of 50 ms, 30 ms run and 400 ms passed succeed, while 50 ms run or 500 ms
    // passed fail.
    if (ran < budget && passed < 10 * budget)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the threads ran " << duration_cast<milliseconds>(ran).count()
                                         << " ms and " << duration_cast<milliseconds>(passed).count()
                                         << " ms passed, against " << budget.count() << " ms";
}

}  // namespace quorvel::test
