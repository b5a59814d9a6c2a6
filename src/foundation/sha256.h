#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel {

inline constexpr std::size_t kSha256Size = 32;
inline constexpr std::size_t kSha256HexSize = 2 * kSha256Size;
inline constexpr std::size_t kSha256BlockSize = 64;

/// The SHA-256 digest (FIPS 180-4) as 32 raw bytes.
std::string sha256(std::string_view bytes);

/// The SHA-256 digest as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

/// Whether the text has the form of a `sha256_hex` result.
bool is_sha256_hex(std::string_view text);

}  // namespace quorvel
