#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The ChaCha20 stream cipher of RFC 8439.

namespace quorvel {

inline constexpr std::size_t kChaCha20KeySize = 32;
inline constexpr std::size_t kChaCha20NonceSize = 12;

/// XORs the key stream over the bytes, starting at block `counter`, so the same call encrypts and
/// decrypts. Does nothing unless the key and the nonce have their sizes. Leaves no key material behind.
void chacha20_xor(std::string_view key, std::string_view nonce, std::uint32_t counter, std::span<char> bytes);

}  // namespace quorvel
