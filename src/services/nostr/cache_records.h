#pragma once

#include <cstdint>
#include <string>

// What the local Nostr cache answers with. Keys and ids are 64 hexadecimal digits.

namespace quorvel {

/// How far an event has been checked.
enum class NostrVerification : std::uint8_t { Unverified, HashOnly, Signed };

struct NostrCacheStats {
    std::int64_t events = 0;
    std::int64_t notes = 0;
    std::int64_t profiles = 0;
    std::int64_t people = 0;
    std::int64_t relays = 0;
    std::int64_t signed_events = 0;
    std::int64_t legacy_events = 0;  ///< Stored before events were checked.
    std::int64_t groups = 0;
};

struct NostrLocalIdentity {
    std::string pubkey{};
    std::string label{};

    bool operator==(const NostrLocalIdentity&) const = default;
};

struct NostrCachedPerson {
    std::string pubkey{};
    std::string name{};
    std::string picture{};  ///< The address of the profile's picture.
    std::string about{};
    std::int64_t notes = 0;
    std::int64_t events = 0;
    NostrVerification verification = NostrVerification::Unverified;  ///< Of the profile.
};

struct NostrCachedEvent {
    std::string id{};
    std::string author{};
    std::string author_name{};  ///< Empty when no profile is known.
    std::string excerpt{};
    int kind = 0;
    NostrVerification verification = NostrVerification::Unverified;
};

struct NostrCachedGroup {
    std::string relay{};
    std::string id{};
    std::string name{};
    std::string about{};
    std::string parent{};
    std::int64_t events = 0;
    std::int64_t messages = 0;
    std::int64_t members = 0;
    NostrVerification verification = NostrVerification::Unverified;
    bool relay_authenticated = false;  ///< The relay itself vouches for the group's description.
    bool is_private = false;
    bool hidden = false;
    bool restricted = false;
    bool closed = false;
};

}  // namespace quorvel
