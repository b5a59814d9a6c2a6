#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// Keys and event ids are held as 64 hexadecimal digits in lower case.

/// Whether the text names a key, an event, a group or a view of Nostr. "nostr:" before it is optional.
bool is_nostr_ref(std::string_view text);

bool is_nostr_messages_ref(std::string_view text);

/// The key of an npub or nprofile. The relays that the latter hints at are appended to `relays`.
std::optional<std::string> nostr_decode_pubkey(std::string_view text,
                                               std::vector<std::string>* relays = nullptr);

/// The event id of a note, an nevent or 64 digits.
std::optional<std::string> nostr_decode_event_id(std::string_view text,
                                                 std::vector<std::string>* relays = nullptr);

/// A key or id as bech32 under a prefix such as "npub"; empty unless it is 64 digits.
std::string nostr_bech32(std::string_view hrp, std::string_view hex);

/// The address of a group on a "wss://" relay; empty if either is unusable.
std::string nostr_group_ref(std::string_view relay, std::string_view group_id);

/// The text without the white space around it and without "nostr:".
std::string_view strip_nostr_prefix(std::string_view text);

bool is_hex64(std::string_view text);

/// A tag of an event: its name, then its values.
using NostrTag = std::vector<std::string>;

/// The first tag of that name that has a value, or null.
const NostrTag* first_tag(const std::vector<NostrTag>& tags, std::string_view name);

}  // namespace quorvel
