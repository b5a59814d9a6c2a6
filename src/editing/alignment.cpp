#include "editing/alignment.h"

#include <algorithm>

namespace quorvel {
namespace {

using Tokens = std::span<const DiffToken>;

/// Enough for 4096 tokens on each side, and so few that every length fits in 16 bits.
constexpr std::size_t kMaxComparisons = std::size_t{1} << 24;

/// The length of the longest common subsequence of every two beginnings.
class CommonLengths {
public:
    CommonLengths(Tokens a, Tokens b) : columns_(b.size() + 1), lengths_((a.size() + 1) * columns_)
    {
        for (std::size_t i = 1; i <= a.size(); ++i)
            for (std::size_t j = 1; j <= b.size(); ++j)
                lengths_[i * columns_ + j] = a[i - 1] == b[j - 1]
                                                 ? static_cast<std::uint16_t>(at(i - 1, j - 1) + 1)
                                                 : std::max(at(i - 1, j), at(i, j - 1));
    }

    std::uint16_t at(std::size_t i, std::size_t j) const { return lengths_[i * columns_ + j]; }

private:
    std::size_t columns_;
    std::vector<std::uint16_t> lengths_;
};

/// Which tokens of each side are in the common subsequence.
struct Matches {
    std::vector<bool> in_a;
    std::vector<bool> in_b;
};

Matches longest_common_subsequence(Tokens a, Tokens b)
{
    Matches matches{std::vector<bool>(a.size()), std::vector<bool>(b.size())};
    if (a.size() * b.size() > kMaxComparisons)
        return matches;

    const CommonLengths lengths(a, b);
    for (std::size_t i = a.size(), j = b.size(); i > 0 && j > 0;) {
        if (a[i - 1] == b[j - 1]) {
            matches.in_a[--i] = true;
            matches.in_b[--j] = true;
        } else if (lengths.at(i - 1, j) < lengths.at(i, j - 1)) {
            --j;
        } else {
            --i;
        }
    }
    return matches;
}

std::vector<std::size_t> unmatched_positions(const std::vector<bool>& matched, std::size_t first)
{
    std::vector<std::size_t> positions;
    for (std::size_t index = 0; index < matched.size(); ++index)
        if (!matched[index])
            positions.push_back(first + index);
    return positions;
}

}  // namespace

Unaligned align_sequences(Tokens old_tokens, Tokens new_tokens)
{
    const auto head =
        static_cast<std::size_t>(std::ranges::mismatch(old_tokens, new_tokens).in1 - old_tokens.begin());
    const Tokens a = old_tokens.subspan(head);
    const Tokens b = new_tokens.subspan(head);
    const auto tail = static_cast<std::size_t>(
        std::mismatch(a.rbegin(), a.rend(), b.rbegin(), b.rend()).first - a.rbegin());

    const Matches matches = longest_common_subsequence(a.first(a.size() - tail), b.first(b.size() - tail));
    return {unmatched_positions(matches.in_a, head), unmatched_positions(matches.in_b, head)};
}

}  // namespace quorvel
