#pragma once

#include <algorithm>
#include <cstddef>
#include <ctime>

#include <gtest/gtest.h>

#include "support/time_budget.h"

// Whether work ends promptly, judged without a fixed time limit, which a busy machine overruns: the time
// is the processor time of this process, which leaves out what the machine gives to other programs, and it
// is compared with like work measured in the same run.

namespace quorvel::test {

/// The least processor time, in seconds, that `work` takes in `runs` runs.
template <typename Work>
double processor_seconds(Work&& work, int runs = 1)
{
    double least = 0;
    for (int run = 0; run < runs; ++run) {
        const std::clock_t start = std::clock();
        work();
        const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        least = run == 0 ? seconds : std::min(least, seconds);
    }
    return least;
}

/// Succeeds when `work` on the input that `make` builds for a size takes less than three times as long per
/// unit of size at `large` as at a sixteenth of it. So sixteen times the input may take 48 times as long;
/// quadratic work takes 256 times as long. The last input that `work` is given is the large one.
template <typename Make, typename Work>
testing::AssertionResult grows_linearly(Make make, Work work, std::size_t large)
{
    constexpr std::size_t kFactor = 16;
    constexpr double kLeeway = 3;
    // Only the large input needs fresh memory, which a busy virtual machine is slow to hand out, and a
    // sanitizer slower still: it maps each large block afresh, with the shadow that it keeps beside it.
    constexpr double kPageFaults = 0.6 * kSlowdown;
    const auto small_input = make(large / kFactor);
    const auto large_input = make(large);
    const double small = processor_seconds([&] { work(small_input); }, 2);
    const double limit = kFactor * kLeeway * small + kPageFaults;
    // A stalled machine can spoil one reading, but no reading can be too short, and a stall does not
    // multiply the work.
    double taken = limit;
    for (int attempt = 0; attempt < 4 && taken >= limit && taken < 4 * limit; ++attempt)
        taken = processor_seconds([&] { work(large_input); });
    if (taken < limit)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "size " << large << " took " << taken << " s, and a sixteenth of it " << small << " s";
}

}  // namespace quorvel::test
