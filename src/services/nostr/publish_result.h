#pragma once

#include <string>

namespace quorvel {

/// What one relay answered to an event.
struct NostrPublishResult {
    std::string relay{};
    bool accepted = false;
    std::string message{};
};

}  // namespace quorvel
