#pragma once

#include "foundation/work_apart.h"

namespace quorvel::test {

/// While it lives, the window's thread waits for each read apart until it answers, as though the machine
/// were never busy: a test that lays out pictures or included files checks what they hold, and a read that
/// a sanitizer or a busy machine slowed past the window's bound would otherwise leave a picture awaited in
/// one layout and in place in the next. `HangingFiles`, which tests the bound, puts it back while it lives.
class PatientWaits {
public:
    PatientWaits();
    ~PatientWaits();
    PatientWaits(const PatientWaits&) = delete;
    PatientWaits& operator=(const PatientWaits&) = delete;

private:
    WaitAllowance kept_;
};

}  // namespace quorvel::test
