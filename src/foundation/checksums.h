#pragma once

#include <cstdint>
#include <string_view>

namespace quorvel {

/// The CRC-32 that gzip and ZIP store (RFC 1952).
std::uint32_t crc32(std::string_view bytes);

/// The Adler-32 that zlib stores (RFC 1950).
std::uint32_t adler32(std::string_view bytes);

}  // namespace quorvel
