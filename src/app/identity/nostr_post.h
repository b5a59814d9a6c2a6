#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "services/nostr/publish_result.h"

// A publish runs elsewhere and reports through a shared record, which the frame collects once it is done.

namespace quorvel::app {

/// Filled by a publisher, which sets `done` last; the frame reads the rest only after it sees `done`.
struct NostrPublishShared {
    std::atomic<bool> done = false;
    std::vector<NostrPublishResult> results;
    std::string event_id;  ///< May be empty.
    std::string error;     ///< Empty unless the publish failed as a whole.
};

/// One of the things that can be published: a note, the inbox list, a reply.
struct NostrPost {
    std::shared_ptr<NostrPublishShared> pending;  ///< The publish in flight, if any.
    std::string event_id;                         ///< Of the last event published.
    std::string status;                           ///< The last outcome.
    std::vector<NostrPublishResult> results;      ///< Of the last finished publish, by relay.
    std::uint64_t published = 0;                  ///< Publishes that at least one relay accepted.
};

}  // namespace quorvel::app
