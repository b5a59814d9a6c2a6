#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/nostr/nostr_ref.h"

// Events (NIP-01) are read straight from their JSON text. An id is always computed from the canonical
// serialisation, never taken from the event's own `id` member.

namespace quorvel {

/// How far an event could be checked. Only `Signed` vouches for its author.
enum class NostrVerifyResult : std::uint8_t {
    Invalid,   ///< Not well formed, or its id or signature is wrong in value or form.
    HashOnly,  ///< The id is right and the signature has its form, but nothing confirmed the signature.
    Signed,
};

/// The members of a well-formed event that its id covers.
struct NostrEvent {
    std::string id{};  ///< Computed: 64 lower-case hexadecimal digits.
    std::string pubkey{};
    std::int64_t created_at = 0;
    int kind = 0;
    std::vector<NostrTag> tags{};
    std::string content{};
};

/// The JSON string literal of a text, quotes included, escaped as the id computation writes it.
std::string nostr_json_string(std::string_view text);

/// The tags as the canonical serialisation writes them: an array of arrays of strings.
std::string nostr_tags_json(const std::vector<NostrTag>& tags);

/// Reads an event strictly: one lower-case key, `created_at` and `kind` as plain unsigned numbers (kind at
/// most 65535), a content string and an array of string arrays as tags, each member present once.
std::optional<NostrEvent> nostr_read_event(std::string_view event);

/// The id of a well-formed event.
std::optional<std::string> nostr_event_id(std::string_view event);

/// Reads the `tags` array into `tags`, which is emptied first. False for a missing, repeated or
/// malformed array; the tags read before the fault stay.
bool nostr_event_tags(std::string_view event, std::vector<NostrTag>& tags);

/// The string member `name` of the event's top level, when it occurs there exactly once.
std::optional<std::string> nostr_event_string(std::string_view event, std::string_view name);

/// The unsigned number member `name` of the event's top level, when it occurs there exactly once.
std::optional<std::int64_t> nostr_event_number(std::string_view event, std::string_view name);

/// Checks the id against the content, and the form and value of the signature.
NostrVerifyResult nostr_verify_event(std::string_view event);

/// Whether a BIP-340 signature over an id holds for a key. This build has no secp256k1 and says false.
bool nostr_verify_bip340(std::string_view pubkey, std::string_view id, std::string_view signature);

}  // namespace quorvel
