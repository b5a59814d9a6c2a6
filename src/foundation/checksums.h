#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel {

/// The CRC-32 that gzip and ZIP store (RFC 1952).
std::uint32_t crc32(std::string_view bytes);

/// The Adler-32 that zlib stores (RFC 1950).
std::uint32_t adler32(std::string_view bytes);

/// The name under which the caches keep what came from an address: its 64-bit FNV-1a hash in 16 hex digits.
/// The offset basis is this system's own, not the published one, and the names on disk depend on it.
std::string cache_file_name(std::string_view address);

}  // namespace quorvel
