#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/nostr/nostr_ref.h"

// Private messages by NIP-17 and NIP-59: an unsigned message (kind 14) sealed to one reader (kind 13,
// signed by the sender) and gift-wrapped under a one-time key (kind 1059). Without a signature backend
// nothing can be wrapped, and no received wrap passes its signature check.

namespace quorvel {

/// One opened message.
struct NostrDm {
    std::string id{};      ///< Recomputed.
    std::string pubkey{};  ///< Its author, who signed the seal.
    std::string content{};
    std::string subject{};   ///< Of its last "subject" tag.
    std::string reply_to{};  ///< The first event its "e" tags name.
    std::vector<std::string> recipients{};
    std::int64_t created_at = 0;
    int kind = 0;  ///< 14 for a chat message, 15 for a file.

    bool operator==(const NostrDm&) const = default;
};

struct NostrDmConversation {
    std::vector<std::string> participants{};  ///< The others, sorted; the own key alone for notes to oneself.
    std::vector<NostrDm> messages{};          ///< Oldest first.
    std::int64_t last_created_at = 0;
};

/// One gift wrap, ready to be sent.
struct NostrGiftWrap {
    std::string recipient{};
    std::string event{};
    std::string message_id{};
};

/// The wraps of a message for its recipient and then for the sender's own key; empty on any failure.
std::vector<NostrGiftWrap> nostr_dm_wrap(std::string_view secret_key, std::string_view recipient,
                                         std::string_view text, std::int64_t created_at,
                                         std::string_view subject);

/// Opens a gift wrap addressed to the own key. On failure the reason replaces `error`, when it is given.
std::optional<NostrDm> nostr_dm_unwrap(std::string_view secret_key, std::string_view gift_wrap,
                                       std::string* error = nullptr);

/// Groups messages by the people in them, the most recent conversation first. Repeats are dropped.
std::vector<NostrDmConversation> nostr_dm_conversations(std::string_view own_pubkey,
                                                        std::vector<NostrDm> messages);

/// The complete signed event; empty when it cannot be signed, as always in this build.
std::string nostr_sign_event(std::string_view secret_key, int kind, std::string_view content,
                             const std::vector<NostrTag>& tags, std::int64_t created_at);

}  // namespace quorvel
