#pragma once

#include <functional>

// Every thread that the program starts goes through here, so that the program can end them all before what
// they read goes away: the settings, the seams that tests fill, the folders they work in.

namespace quorvel {

/// Runs `work` on a thread of its own, which `end_started_threads` waits for. False where the system will
/// start no more threads for this process, as under a limit on processes; then nothing has run. Safe on
/// any thread.
[[nodiscard]] bool start_thread(std::function<void()> work);

/// Runs `work` on a thread of its own that `end_started_threads` does not wait for, as a read of a file that
/// may never answer: the work owns all that it reads, so that it may outlive the rest of the program. False
/// where the system will start no more threads; then nothing has run. Safe on any thread.
[[nodiscard]] bool start_unwaited_thread(std::function<void()> work);

/// How much of the processor work apart may take beside the window's thread.
enum class ThreadShare {
    /// As much as any thread of the program.
    Even,
    /// What the program's other threads leave, for work that no frame waits for: where the processor is
    /// busy, or has one core, it does not hold the frames back, and where it is free it runs as soon.
    Leftover,
};

/// Runs `work` on a thread of its own, or else here and now, for work that ends by itself and that the
/// caller polls for either way. Only a thread started for it takes `share`; work run here runs as the
/// caller does.
void run_apart_or_here(const std::function<void()>& work, ThreadShare share = ThreadShare::Even);

/// While one lives, no thread starts, as under a limit on processes: work that would run apart runs here
/// and is done by the time the caller looks, so that a test fixes the order of what it checks.
class ThreadsRefused {
public:
    ThreadsRefused();
    ~ThreadsRefused();
    ThreadsRefused(const ThreadsRefused&) = delete;
    ThreadsRefused& operator=(const ThreadsRefused&) = delete;
};

/// Whether the program is ending its threads: long work looks now and then and stops early when it is.
bool threads_asked_to_end();

/// Asks every thread started here to end, and waits until each has. Threads may be started again after.
/// Called by the thread that started the program, never by one of its own.
void end_started_threads();

}  // namespace quorvel
