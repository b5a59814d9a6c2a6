#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The secp256k1 operations behind signing, keys and private messages, and the random source they need.
// This build carries no such library: the record is empty, and every caller answers as it must when they
// are missing. A test may stand in with its own.

namespace quorvel {

struct NostrCurve {
    /// 32 random bytes; also what an empty NIP-44 nonce becomes.
    std::function<std::string()> random_bytes;
    /// The x-only public key of a secret key, both in hexadecimal.
    std::function<std::string(std::string_view secret_key)> public_key;
    /// The BIP-340 signature of an event id.
    std::function<std::string(std::string_view secret_key, std::string_view id)> sign;
    std::function<bool(std::string_view pubkey, std::string_view id, std::string_view signature)> verify;
    /// The raw X coordinate that a secret key and a peer's public key share.
    std::function<std::string(std::string_view secret_key, std::string_view peer)> shared_x;
    /// NIP-49: the 91 bytes of an encrypted secret key, and the secret key that a password opens.
    std::function<std::string(std::string_view secret_key, std::string_view password, int log_n,
                              int security)>
        encrypt_key;
    std::function<std::optional<std::string>(std::string_view encrypted, std::string_view password)>
        decrypt_key;
};

/// The backend in use; empty in this build.
const NostrCurve& nostr_curve();

/// Puts a backend in place for the rest of the run; an empty record takes it away. Call it before any
/// other thread uses these operations.
void nostr_set_curve(NostrCurve curve);

}  // namespace quorvel
