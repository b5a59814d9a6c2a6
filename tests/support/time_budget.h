#pragma once

#include <chrono>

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

}  // namespace quorvel::test
