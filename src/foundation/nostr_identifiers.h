#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The bech32 forms (NIP-19) of Nostr keys and event ids, which are otherwise 64 hexadecimal digits.

namespace quorvel {

/// The most characters of an identifier, with all its hints.
inline constexpr std::size_t kLongestNostrIdentifier = 5000;

/// The text without white space around it and without a leading "nostr:" in any case.
std::string_view strip_nostr_prefix(std::string_view text);

/// Whether the text is 64 hexadecimal digits of either case.
bool is_hex64(std::string_view text);

/// A key or id in bech32 under a prefix such as "npub" or "note"; empty unless `is_hex64(hex)`.
std::string nostr_bech32(std::string_view prefix, std::string_view hex);

/// The public key of an npub or nprofile, in lower case. Relay hints are appended to `relays`.
std::optional<std::string> nostr_decode_pubkey(std::string_view text,
                                               std::vector<std::string>* relays = nullptr);

/// The id of a note, an nevent or a hexadecimal id, in lower case. Relay hints are appended to `relays`.
std::optional<std::string> nostr_decode_event_id(std::string_view text,
                                                 std::vector<std::string>* relays = nullptr);

}  // namespace quorvel
