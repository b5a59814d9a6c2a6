#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/nostr/nostr_ref.h"

// How a reply ties into its thread: NIP-10 for text notes, NIP-29 for group chat, NIP-22 comments for
// everything else that can be answered. Ids and keys are written in lower case.

namespace quorvel {

/// The event to publish as a reply; kind 0, no tags and the reason when no reply is possible.
struct NostrReplyPlan {
    int kind = 0;
    std::vector<NostrTag> tags{};
    std::string error{};

    bool operator==(const NostrReplyPlan&) const = default;
};

/// Plans the reply of `self` to an event seen on `relay` (which may be empty).
NostrReplyPlan nostr_reply_plan(int kind, std::string_view id, std::string_view pubkey,
                                const std::vector<NostrTag>& tags, std::string_view relay,
                                std::string_view self);

/// The NIP-10 tags of a reply to a text note; empty for a malformed id.
std::vector<NostrTag> nostr_reply_tags(std::string_view id, std::string_view pubkey,
                                       const std::vector<NostrTag>& tags, std::string_view relay,
                                       std::string_view self);

/// The first five distinct relays of a private-message inbox list, without trailing slashes.
std::vector<std::string> nostr_dm_relay_tags(const std::vector<NostrTag>& tags);

/// The tags of an event's JSON text, read leniently: whatever could be read, never a failure.
std::vector<NostrTag> nostr_event_tags(std::string_view json);

}  // namespace quorvel
