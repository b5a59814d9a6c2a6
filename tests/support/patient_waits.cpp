#include "support/patient_waits.h"

#include <chrono>
#include <utility>

namespace quorvel::test {

// Longer than any test may run: a read that never answers shows as a test that runs out of time.
PatientWaits::PatientWaits() : kept_(std::exchange(window_wait(), WaitAllowance(std::chrono::hours(1)))) {}

PatientWaits::~PatientWaits()
{
    window_wait() = kept_;
    window_wait().renew();
}

}  // namespace quorvel::test
