#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The signing keys kept between runs, in the file "nostr-keys" of a directory that the caller names.
// Every call reads the file afresh and every change writes it whole, closed to other users from its first
// byte, under one lock of the store's own. A file that cannot be read is never written over. The store
// does not ask `no_save`: its callers do.

namespace quorvel {

/// One account whose secret key is kept: encrypted by a password, or plain.
struct NostrKey {
    std::string pubkey{};     ///< 64 lower-case hexadecimal digits.
    std::string ncryptsec{};  ///< Or empty.
    std::string created{};    ///< Free text; the date it was kept.
    std::string nsec{};       ///< Or empty.

    bool operator==(const NostrKey&) const = default;
};

/// The keys in the order of the file; empty with the reason in `error` when it cannot be read.
std::vector<NostrKey> nostr_keys_list(const std::string& directory, std::string* error = nullptr);

/// Keeps a key, in the place of the one with its public key or else at the end.
bool nostr_keys_put(const std::string& directory, NostrKey key, std::string* error = nullptr);

/// Forgets the key of a public key, compared byte for byte.
bool nostr_keys_remove(const std::string& directory, std::string_view pubkey, std::string* error = nullptr);

/// Reads the text of the file; nothing, with the reason, if any entry is malformed or repeated.
std::optional<std::vector<NostrKey>> nostr_keys_parse(std::string_view text, std::string* error = nullptr);

std::string nostr_keys_serialize(const std::vector<NostrKey>& keys);

}  // namespace quorvel
