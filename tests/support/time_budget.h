#pragma once

#include <chrono>

#include <gtest/gtest.h>

namespace quorvel::test {

/// How many times longer work takes here than in the optimised build. The debug builds run the code
/// unoptimised, and a sanitizer checks every access besides.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr int kSlowdown = 40;
#elif !defined(NDEBUG)
inline constexpr int kSlowdown = 10;
#else
inline constexpr int kSlowdown = 1;
#endif

/// A limit on the time that work meant to end promptly may take, given as the optimised build's.
/// Runaway work still overshoots it by far.
constexpr std::chrono::milliseconds time_budget(std::chrono::milliseconds optimised)
{
    return optimised * kSlowdown;
}

/// The time some work took, told two ways: how long the program's threads ran, which a busy machine
/// hardly moves, and how long the wall clock passed, which also holds the time other programs ran
/// meanwhile. Started where it is made.
class Stopwatch {
public:
    Stopwatch();
    [[nodiscard]] std::chrono::nanoseconds ran() const;
    [[nodiscard]] std::chrono::nanoseconds passed() const;

private:
    std::chrono::nanoseconds ran_at_start_;
    std::chrono::steady_clock::time_point started_;
};

/// Whether the work a watch has timed ended promptly: its threads ran for less than `budget`, and the
/// wall clock passed less than ten times it. Work that runs on too long shows in the first on any machine;
/// a wait for something that never answers runs no thread, and shows in the second.
::testing::AssertionResult ended_within(const Stopwatch& watch, std::chrono::milliseconds budget);

}  // namespace quorvel::test
