#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvel {

/// The number of bits set. Where the processor is not known to count bits itself, this is quicker than the
/// library's call.
inline std::size_t count_bits(std::uint64_t bits)
{
    bits -= bits >> 1 & 0x5555555555555555;
    bits = (bits & 0x3333333333333333) + (bits >> 2 & 0x3333333333333333);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0F;
    return static_cast<std::size_t>(bits * 0x0101010101010101 >> 56);
}

}  // namespace quorvel
