#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quorvel {

/// Stands for a text that is being compared: equal texts have equal tokens.
using DiffToken = std::uint32_t;

/// The positions in two sequences that lie outside what they have in common, in ascending order.
struct Unaligned {
    std::vector<std::size_t> in_old;
    std::vector<std::size_t> in_new;
};

/// Aligns two sequences along a longest common subsequence, in time that grows with their lengths and the
/// number of tokens that differ rather than with the product of their lengths. Where thousands differ in
/// stretches too long for that, the tokens that each stretch holds once hold the alignment in place, and
/// what lies between them is aligned the same way, so that the common subsequence may then fall short of
/// the longest; a stretch of more than a few thousand tokens on each side with none such is unaligned.
Unaligned align_sequences(std::span<const DiffToken> old_tokens, std::span<const DiffToken> new_tokens);

}  // namespace quorvel
