#pragma once

#include <cstddef>

namespace quorvel {

/// Folds a value into a running hash, so that the order of the values counts.
inline void mix_hash(std::size_t& hash, std::size_t value)
{
    constexpr std::size_t kGoldenRatio = 0x9e3779b97f4a7c15;
    hash ^= value + kGoldenRatio + (hash << 6) + (hash >> 2);
}

}  // namespace quorvel
