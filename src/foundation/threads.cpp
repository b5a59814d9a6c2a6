#include "foundation/threads.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace quorvel {
namespace {

struct StartedThread {
    std::thread thread;
    std::shared_ptr<const std::atomic<bool>> ended;
};

struct StartedThreads {
    std::mutex mutex;
    std::vector<StartedThread> running;
    std::atomic<bool> ending = false;
    std::atomic<int> refusals = 0;  ///< How many `ThreadsRefused` live.
};

StartedThreads& started()
{
    // Never destroyed: a thread that nobody ended may still be running as the process exits.
    static StartedThreads& threads = *new StartedThreads;
    return threads;
}

/// Joins the threads whose work is done, which takes no time, so that the list holds only live ones.
void join_ended(std::vector<StartedThread>& running)
{
    std::erase_if(running, [](StartedThread& started) {
        if (!started.ended->load(std::memory_order_acquire))
            return false;
        started.thread.join();
        return true;
    });
}

/// As the process exits: what is done is joined, and what still runs is let go, so that an exit never
/// waits for work that nobody asked to end.
void let_go_of_started_threads()
{
    StartedThreads& threads = started();
    const std::lock_guard lock(threads.mutex);
    join_ended(threads.running);
    for (StartedThread& running : threads.running)
        running.thread.detach();
    threads.running.clear();
}

/// Lowers the calling thread to the least share of the processor. On Linux each thread has a nice value of
/// its own, and lowering it needs no right; the thread ends with its work and never raises it again.
void take_leftover_share()
{
    constexpr int kLeftoverNice = 19;
    // Where the system refuses, the work runs at the share it has, which only makes it sooner.
    static_cast<void>(setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kLeftoverNice));
}

}  // namespace

bool start_thread(std::function<void()> work)
{
    static const bool let_go_at_exit = std::atexit(let_go_of_started_threads) == 0;
    static_cast<void>(let_go_at_exit);
    StartedThreads& threads = started();
    if (threads.refusals.load(std::memory_order_relaxed) > 0)
        return false;
    const std::lock_guard lock(threads.mutex);
    join_ended(threads.running);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    try {
        // Room first: once the thread runs, nothing may fail before it is in the list.
        threads.running.reserve(threads.running.size() + 1);
        std::thread thread([work = std::move(work), ended] {
            work();
            ended->store(true, std::memory_order_release);
        });
        threads.running.push_back({std::move(thread), std::move(ended)});
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

bool start_unwaited_thread(std::function<void()> work)
{
    if (started().refusals.load(std::memory_order_relaxed) > 0)
        return false;
    try {
        std::thread(std::move(work)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void run_apart_or_here(const std::function<void()>& work, ThreadShare share)
{
    std::function<void()> apart = work;
    if (share == ThreadShare::Leftover)
        apart = [work] {
            take_leftover_share();
            work();
        };
    if (!start_thread(std::move(apart)))
        work();
}

ThreadsRefused::ThreadsRefused()
{
    started().refusals.fetch_add(1, std::memory_order_relaxed);
}

ThreadsRefused::~ThreadsRefused()
{
    started().refusals.fetch_sub(1, std::memory_order_relaxed);
}

bool threads_asked_to_end()
{
    return started().ending.load(std::memory_order_relaxed);
}

void end_started_threads()
{
    StartedThreads& threads = started();
    threads.ending.store(true, std::memory_order_relaxed);
    // A thread may start another as it ends, which the next round waits for.
    for (;;) {
        std::vector<StartedThread> running;
        {
            const std::lock_guard lock(threads.mutex);
            running = std::exchange(threads.running, {});
        }
        if (running.empty())
            break;
        for (StartedThread& thread : running)
            thread.thread.join();
    }
    threads.ending.store(false, std::memory_order_relaxed);
}

}  // namespace quorvel
