#pragma once

#include <optional>
#include <string_view>

#include "hypertext/thread_lines.h"

namespace quorvel::quoting {

/// The least share of a quote's trigrams that an approximate match must have.
inline constexpr float kLeastFuzzyScore = 0.6f;

/// Where a quote was found in a normalised text, and how well it fits.
struct Match {
    Extract extract{};
    float score = 1;
};

/// Finds all pieces of a quote, as whole words and in their order.
std::optional<Match> match_exact(const Quote& quote, std::u32string_view text);

/// Finds the stretch, not much longer than the quote, that has the most of its trigrams.
std::optional<Match> match_fuzzy(const Quote& quote, std::u32string_view text);

}  // namespace quorvel::quoting
