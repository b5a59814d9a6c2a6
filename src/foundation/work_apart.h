#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "foundation/threads.h"

// A file that a document names may never answer a read: one on a stalled network or FUSE mount, or a
// device that shows as a regular file, as the kernel's log does. Such work runs apart from the window's
// thread, which waits for it only so long.

namespace quorvel {

/// What work apart throws to stop early where its answer is no longer awaited. The work then ends with
/// no answer, which nobody would take.
struct WorkGivenUp {};

/// Whether the work apart that runs on this thread has been given up by the one that awaited it, as a
/// document read apart is once the program is asked to end: long work looks now and then and stops early
/// where it has. False on any other thread, and for work run where it was asked for.
bool work_given_up();

/// Throws `WorkGivenUp` where `work_given_up()`.
void stop_if_given_up();

/// While one lives, `work_given_up` on this thread answers what `given_up` holds.
class GivenUpWatch {
public:
    explicit GivenUpWatch(const std::atomic<bool>& given_up);
    ~GivenUpWatch();
    GivenUpWatch(const GivenUpWatch&) = delete;
    GivenUpWatch& operator=(const GivenUpWatch&) = delete;

private:
    const std::atomic<bool>* outer_;
};

/// Work whose answer is awaited on a thread of its own that the end of the program does not wait for.
/// Moved, not copied; its answer is taken once, and the work is given up where it goes unanswered.
template <typename Answer>
class WorkApart {
public:
    WorkApart() = default;

    /// Starts the work, which owns all that it reads, or does it here and now where no thread can be started.
    explicit WorkApart(std::function<Answer()> work) : shared_(std::make_shared<Shared>())
    {
        auto run = [shared = shared_, work = std::move(work)] {
            std::optional<Answer> answer;
            try {
                const GivenUpWatch watch(shared->given_up);
                answer.emplace(work());
            } catch (const WorkGivenUp&) {
                return;
            }
            const std::lock_guard lock(shared->mutex);
            shared->answer = std::move(answer);
            shared->answered.notify_all();
        };
        if (!start_unwaited_thread(run))
            run();
    }

    WorkApart(WorkApart&& other) noexcept : shared_(std::exchange(other.shared_, nullptr)) {}

    WorkApart& operator=(WorkApart&& other) noexcept
    {
        if (this != &other) {
            give_up();
            shared_ = std::exchange(other.shared_, nullptr);
        }
        return *this;
    }

    WorkApart(const WorkApart&) = delete;
    WorkApart& operator=(const WorkApart&) = delete;

    ~WorkApart() { give_up(); }

    /// Whether it was started and its answer is not taken yet.
    bool started() const { return shared_ != nullptr; }

    /// Lets the work know that its answer will not be taken, so that long work stops where it next looks.
    /// The work is no longer started afterwards.
    void give_up()
    {
        if (const std::shared_ptr<Shared> shared = std::exchange(shared_, nullptr))
            shared->given_up.store(true, std::memory_order_relaxed);
    }

    /// Whether the answer is there, waiting up to `bound` for it.
    bool wait_for(std::chrono::nanoseconds bound) const
    {
        std::unique_lock lock(shared_->mutex);
        return shared_->answered.wait_for(lock, bound, [&] { return shared_->answer.has_value(); });
    }

    bool ready() const { return wait_for(std::chrono::nanoseconds{0}); }

    /// The answer, once `ready`; the work is no longer started afterwards.
    Answer take()
    {
        const std::shared_ptr<Shared> shared = std::exchange(shared_, nullptr);
        const std::lock_guard lock(shared->mutex);
        return std::move(*shared->answer);
    }

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable answered;
        std::optional<Answer> answer;
        std::atomic<bool> given_up = false;
    };

    std::shared_ptr<Shared> shared_;
};

/// The work's answer once it comes, or nothing where `bound` passes or `give_up`, asked every few
/// milliseconds, says so first, as when the program is asked to end meanwhile; the work is then given up.
template <typename Answer>
std::optional<Answer> answer_within(WorkApart<Answer> work, std::chrono::nanoseconds bound,
                                    const std::function<bool()>& give_up)
{
    constexpr std::chrono::milliseconds kLookEvery{10};
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!work.wait_for(std::min<std::chrono::nanoseconds>(kLookEvery, bound))) {
        if (std::chrono::steady_clock::now() >= end || give_up())
            return std::nullopt;
    }
    return work.take();
}

/// How long the window's thread waits for work apart before it goes on without the answer. Answers that
/// come in time cost it nothing; once a wait has run out, as for a file that does not answer, no other
/// waits until the allowance is renewed, so that however many files hang, the thread waits once.
class WaitAllowance {
public:
    explicit WaitAllowance(std::chrono::nanoseconds each_wait) : each_wait_(each_wait) {}

    /// Lets waits run again, as a new frame begins.
    void renew() { spent_ = false; }

    /// Whether the work's answer is there, waiting for it while the allowance lasts.
    template <typename Answer>
    bool wait(const WorkApart<Answer>& work)
    {
        if (spent_)
            return work.ready();
        const bool answered = work.wait_for(each_wait_);
        spent_ = !answered;
        return answered;
    }

private:
    std::chrono::nanoseconds each_wait_;
    bool spent_ = false;
};

/// How long the window's thread waits for a file before it goes on without it.
inline constexpr std::chrono::milliseconds kWindowWait{100};

/// The allowance of the window's thread, shared by all that it reads apart, which the frame loop renews
/// once a frame: however many files of whatever kind hang, a frame waits for one of them.
inline WaitAllowance& window_wait()
{
    static WaitAllowance allowance{kWindowWait};
    return allowance;
}

}  // namespace quorvel
