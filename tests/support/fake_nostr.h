/*
 * Swaps in a curve and an account book built on hashing and plain containers, for as long as a
 * scope object lives. Signatures, checks and shared secrets all start from `fake_public_key`, so
 * results made from a secret agree with those made from its public key. The installed callbacks
 * capture the object itself, and the account callbacks work on its public fields, which a test can
 * fill beforehand or read afterwards.
 */
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/byte_coding.h"
#include "foundation/sha256.h"
#include "foundation/text.h"
#include "services/nostr/curve_backend.h"
#include "services/nostr/local_cache.h"

// Stand-ins for the secp256k1 backend and the account book of the local cache, which this build lacks.
// They are no cryptography: they only keep the relations that callers rely on (a secret has one public
// key, a signature holds for its key, two keys share one secret each way, a password opens its own key).

namespace quorvel::test {

/// The public key that the fake curve gives a secret key.
inline std::string fake_public_key(std::string_view secret)
{
    // Lower case first, so that a hex secret gives one key however its digits are written.
    return sha256_hex("public:" + ascii_lower(secret));
}

class ScopedFakeNostr {
public:
    ScopedFakeNostr()
    {
        // The draw counter starts at 0 in each object, so every scope repeats the same sequence,
        // beginning with the hash of "random:1".
        nostr_set_curve(NostrCurve{
            .random_bytes = [this] { return sha256("random:" + std::to_string(++draws_)); },
            .public_key = [](std::string_view secret) { return fake_public_key(secret); },
            .sign = [](std::string_view secret,
                       std::string_view id) { return signature(fake_public_key(secret), id); },
            .verify = [](std::string_view pubkey, std::string_view id,
                         std::string_view sig) { return sig == signature(ascii_lower(pubkey), id); },
            .shared_x =
                [](std::string_view secret, std::string_view peer) {
                    const std::string own = fake_public_key(secret);
                    const std::string other = ascii_lower(peer);
                    // Sorting the two public keys makes both sides hash the same string: with keys
                    // A and B, either side gets the hash of A followed by B if A sorts first.
                    return sha256(std::min(own, other) + std::max(own, other));
                },
            .encrypt_key =
                [](std::string_view secret, std::string_view password, int, int) {
                    // For a 32-byte secret: one lead byte, the secret at 1 to 32, the password's
                    // hash at 33 to 64, then 26 zeros, 91 bytes in all. `decrypt_key` reads by
                    // these offsets.
                    return "\x02" + hex_decode(secret).value() + sha256(password) + std::string(26, '\0');
                },
            .decrypt_key = [](std::string_view encrypted,
                              std::string_view password) -> std::optional<std::string> {
                if (encrypted.substr(33, 32) != sha256(password))
                    return std::nullopt;
                return hex_encode(encrypted.substr(1, 32));
            },
        });
        nostr_set_account_book(NostrAccountBook{
            .list = [this] { return accounts; },
            .add =
                [this](std::string_view label, std::string_view pubkey) {
                    const auto same = std::ranges::find(accounts, pubkey, &NostrLocalIdentity::pubkey);
                    if (same != accounts.end())
                        same->label = label;
                    else
                        accounts.push_back({std::string(pubkey), std::string(label)});
                    // Counts relabelled accounts too, so it can exceed the size of `accounts`.
                    ++additions;
                    return true;
                },
            .remove =
                [this](std::string_view pubkey) {
                    // Keeps `active` from naming an account that has been removed.
                    if (active == pubkey)
                        active.clear();
                    return std::erase_if(accounts,
                                         [&](const auto& account) { return account.pubkey == pubkey; }) > 0;
                },
            .active = [this] { return active; },
            .set_active =
                [this](std::string_view pubkey) {
                    active = pubkey;
                    return true;
                },
        });
    }
    // A copy would uninstall the callbacks on its own destruction while the first object still
    // lived.
    ScopedFakeNostr(const ScopedFakeNostr&) = delete;
    ScopedFakeNostr& operator=(const ScopedFakeNostr&) = delete;
    ~ScopedFakeNostr()
    {
        // Must happen before the fields go, as the callbacks point at them. Whatever was installed
        // earlier is not put back, so scopes do not nest.
        nostr_set_curve({});
        nostr_set_account_book({});
    }

    std::vector<NostrLocalIdentity> accounts;
    std::string active;
    int additions = 0;

private:
    static std::string signature(const std::string& pubkey, std::string_view id)
    {
        const std::string half = sha256_hex(pubkey + std::string(id));
        return half + half;
    }

    int draws_ = 0;
};

}  // namespace quorvel::test
