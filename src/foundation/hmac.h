#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// HMAC (RFC 2104) and HKDF (RFC 5869) over SHA-256. Bytes travel in strings, as with `sha256`; the
// intermediate values that hold key material are wiped before they are released.

namespace quorvel {

/// The 32-byte authentication code of a message under a key of any length.
std::string hmac_sha256(std::string_view key, std::string_view message);

/// HKDF-Extract: the pseudo-random key that a salt draws from input keying material.
std::string hkdf_sha256_extract(std::string_view salt, std::string_view input_key);

/// HKDF-Expand: `length` bytes of output keying material; empty when `length` exceeds 255 blocks of 32.
std::string hkdf_sha256_expand(std::string_view pseudo_random_key, std::string_view info, std::size_t length);

}  // namespace quorvel
