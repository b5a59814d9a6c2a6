#pragma once

#include <atomic>
#include <cstdint>

namespace quorvel {

/// The byte progress of one transfer. A transfer writes it on its own thread while others read it.
struct TransferMeter {
    std::atomic<std::int64_t> received = 0;
    std::atomic<std::int64_t> expected = -1;    ///< -1 while unknown.
    std::atomic<std::int64_t> started_ms = -1;  ///< Steady-clock milliseconds; -1 before it began.
    const std::atomic<bool>* cancel = nullptr;  ///< The transfer stops once this is set.
};

/// The meter through which a transfer on the calling thread reports its bytes; null on every new thread,
/// and a transfer that finds none reports nothing.
TransferMeter*& thread_transfer_meter();

/// Points the calling thread's meter somewhere else for as long as it lives.
class ScopedTransferMeter {
public:
    explicit ScopedTransferMeter(TransferMeter* meter);
    ScopedTransferMeter(const ScopedTransferMeter&) = delete;
    ScopedTransferMeter& operator=(const ScopedTransferMeter&) = delete;
    ~ScopedTransferMeter();

private:
    TransferMeter* previous_;
};

/// Milliseconds of the steady clock, the time base of `TransferMeter::started_ms`.
std::int64_t steady_ms();

}  // namespace quorvel
