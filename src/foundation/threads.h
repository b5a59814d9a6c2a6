#pragma once

#include <system_error>
#include <thread>

namespace quorvel {

/// Runs a copy of `work` on a thread of its own, left to end by itself. False where the system will start
/// no more threads for this process, as under a limit on processes; then nothing has run.
template <typename Work>
[[nodiscard]] bool start_detached(const Work& work)
{
    try {
        std::thread(work).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

/// Runs `work` on a thread of its own, or else here and now, for work that ends by itself and that the
/// caller polls for either way.
template <typename Work>
void run_apart_or_here(const Work& work)
{
    if (!start_detached(work))
        work();
}

}  // namespace quorvel
