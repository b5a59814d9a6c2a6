#pragma once

#include <optional>
#include <string>
#include <string_view>

// Payloads of private messages by NIP-44 version 2. Keys and nonces are passed as 64 hexadecimal digits.

namespace quorvel {

/// The length to which a plaintext of 1 to 65535 bytes is padded.
unsigned nostr_nip44_padded_len(unsigned unpadded);

/// The key that a secret key shares with a peer's public key, in lower-case hexadecimal. Empty when the
/// peer's key is malformed, and always in this build, which has no secp256k1.
std::string nostr_nip44_conversation_key(std::string_view secret_key, std::string_view peer_public_key);

/// The payload text of a plaintext of 1 to 65535 bytes; empty on any failure, an empty nonce included.
std::string nostr_nip44_encrypt(std::string_view conversation_key, std::string_view plaintext,
                                std::string_view nonce);

/// The plaintext of a payload text. On failure the reason replaces `error`, when it is given.
std::optional<std::string> nostr_nip44_decrypt(std::string_view conversation_key, std::string_view payload,
                                               std::string* error = nullptr);

}  // namespace quorvel
