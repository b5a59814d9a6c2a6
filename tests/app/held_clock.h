#pragma once

#include <atomic>

#include "app/shell/status_message.h"

namespace quorvel::test {

/// Holds the program's clock still until the end of the scope, from the time it showed when the scope
/// began. A wait that a test means then lasts as long as the test says, however busy the machine is.
class HeldClock {
public:
    HeldClock()
    {
        held_.store(app::now_ticks());
        app::use_tick_source([] { return held_.load(); });
    }
    ~HeldClock() { app::use_tick_source(nullptr); }
    HeldClock(const HeldClock&) = delete;
    HeldClock& operator=(const HeldClock&) = delete;

    void advance(app::Ticks milliseconds) { held_ += milliseconds; }

private:
    static inline std::atomic<app::Ticks> held_ = 0;
};

}  // namespace quorvel::test
