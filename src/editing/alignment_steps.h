#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "editing/alignment.h"

// The steps of aligning two token sequences that the alignment kept through replacements shares with the
// alignment of the whole.

namespace quorvel::alignment {

using Tokens = std::span<const DiffToken>;

/// Enough for 4096 tokens on each side, and so few that every length fits in 16 bits.
inline constexpr std::size_t kMaxComparisons = std::size_t{1} << 24;

/// The most tokens that the search for the fewest edits takes in or leaves out before it gives way to the
/// table of common lengths. What it keeps of each step grows with the square of this: 16 MB.
inline constexpr std::ptrdiff_t kMostEdits = 2048;

/// Which tokens of each side are in the common subsequence.
struct Matches {
    std::vector<char> in_a;
    std::vector<char> in_b;

    void pair(std::ptrdiff_t a, std::ptrdiff_t b)
    {
        in_a[static_cast<std::size_t>(a)] = 1;
        in_b[static_cast<std::size_t>(b)] = 1;
    }
};

/// A place in each of the two sequences.
struct Places {
    std::size_t in_a = 0;
    std::size_t in_b = 0;
};

/// Stretches of the two sequences, and where they begin in the whole of each.
struct Stretches {
    Tokens a;
    Tokens b;
    Places first;

    /// Those from `from` up to `to`, both counted from the beginnings of these.
    Stretches between(Places from, Places to) const
    {
        return {a.subspan(from.in_a, to.in_a - from.in_a),
                b.subspan(from.in_b, to.in_b - from.in_b),
                {first.in_a + from.in_a, first.in_b + from.in_b}};
    }
    Stretches from(Places from) const { return between(from, {a.size(), b.size()}); }
};

/// Of pairs in the order of their places in `a`, a longest run whose places in `b` rise too.
std::vector<Places> rising_pairs(const std::vector<Places>& pairs);

class TokenCounts;

/// Pairs the common tokens of stretches of two sequences into `matches`, which covers both whole: exactly
/// where the differences are few or the stretches short; else along the tokens that each stretch holds
/// once, aligning what lies between them the same way.
class Aligner {
public:
    /// For tokens below `token_bound`.
    Aligner(std::size_t token_bound, Matches& matches);

    /// Pairs the common tokens of two stretches, `depth` stretches deep in others.
    void align(const Stretches& stretches, int depth);

private:
    void pair(const Stretches& stretches, Places places)
    {
        matches_.pair(static_cast<std::ptrdiff_t>(stretches.first.in_a + places.in_a),
                      static_cast<std::ptrdiff_t>(stretches.first.in_b + places.in_b));
    }
    /// Aligns two stretches that differ at both ends.
    void align_middle(const Stretches& stretches, int depth);

    TokenCounts& counts_;
    Matches& matches_;
};

}  // namespace quorvel::alignment
