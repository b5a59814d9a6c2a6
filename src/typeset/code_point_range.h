#pragma once

#include <algorithm>
#include <span>

namespace quorvel {

/// The code points from `first` to `last`, both included.
struct CodePointRange {
    char32_t first;
    char32_t last = first;

    constexpr bool contains(char32_t cp) const { return cp >= first && cp <= last; }
};

constexpr bool in_ranges(char32_t cp, std::span<const CodePointRange> ranges)
{
    return std::ranges::any_of(ranges, [cp](CodePointRange range) { return range.contains(cp); });
}

}  // namespace quorvel
