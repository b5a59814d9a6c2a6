#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace quorvel {

/// The CRC-32 that gzip and ZIP store (RFC 1952).
std::uint32_t crc32(std::string_view bytes);

/// The Adler-32 that zlib stores (RFC 1950).
std::uint32_t adler32(std::string_view bytes);

/// The 64-bit FNV-1a hash of a run of bytes or code points, each unit taken whole. The offset basis is
/// this system's own, not the published one: the cache's names on disk and the quote keys depend on it.
template <typename Unit>
constexpr std::uint64_t fnv1a_hash(std::basic_string_view<Unit> units)
{
    std::uint64_t hash = 0x14650FB0739D0383;
    for (const Unit unit : units)
        hash = (hash ^ static_cast<std::make_unsigned_t<Unit>>(unit)) * 0x100000001B3;
    return hash;
}

/// The name under which the caches keep what came from an address: its `fnv1a_hash` in 16 hex digits.
std::string cache_file_name(std::string_view address);

}  // namespace quorvel
