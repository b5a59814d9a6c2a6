/*
 * Keeps one meter pointer per thread; each scope restores the pointer it found, so nested scopes
 * must end in reverse order, on the thread that made them.
 */
#include "foundation/transfer_meter.h"

#include <chrono>

namespace quorvel {

TransferMeter*& thread_transfer_meter()
{
    thread_local TransferMeter* meter = nullptr;
    return meter;
}

ScopedTransferMeter::ScopedTransferMeter(TransferMeter* meter) : previous_(thread_transfer_meter())
{
    thread_transfer_meter() = meter;
}

ScopedTransferMeter::~ScopedTransferMeter()
{
    thread_transfer_meter() = previous_;
}

std::int64_t steady_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace quorvel
