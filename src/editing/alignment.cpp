#include "editing/alignment.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

namespace quorvel {
namespace {

using Tokens = std::span<const DiffToken>;

/// Enough for 4096 tokens on each side, and so few that every length fits in 16 bits.
constexpr std::size_t kMaxComparisons = std::size_t{1} << 24;

/// The most tokens that the search for the fewest edits takes in or leaves out before it gives way to the
/// table of common lengths. What it keeps of each step grows with the square of this: 16 MB.
constexpr std::ptrdiff_t kMostEdits = 2048;

/// Which tokens of each side are in the common subsequence.
struct Matches {
    std::vector<bool> in_a;
    std::vector<bool> in_b;

    void pair(std::ptrdiff_t a, std::ptrdiff_t b)
    {
        in_a[static_cast<std::size_t>(a)] = true;
        in_b[static_cast<std::size_t>(b)] = true;
    }
};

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

/// The furthest that paths of one number of edits reach along each diagonal k = x - y of the grid of the two
/// sequences, x counting tokens of `a` and y those of `b`; -1 on a diagonal that none reaches.
class FurthestReach {
public:
    FurthestReach(std::ptrdiff_t a_size, std::ptrdiff_t b_size) : a_size_(a_size), b_size_(b_size) {}

    /// Where a path of one more edit begins on diagonal `k`, before it follows the tokens that agree: one
    /// token of `a` left out after the furthest path on k - 1, or one of `b` taken in after that on k + 1,
    /// whichever gets further, taking in on a tie. -1 if neither stays within the grid.
    std::ptrdiff_t start(std::ptrdiff_t k) const
    {
        const std::ptrdiff_t from_left = reach(k - 1);
        const std::ptrdiff_t from_below = reach(k + 1);
        const std::ptrdiff_t leaving_out = from_left < 0 || from_left >= a_size_ ? -1 : from_left + 1;
        const std::ptrdiff_t taking_in = from_below < 0 || from_below - k > b_size_ ? -1 : from_below;
        return std::max(leaving_out, taking_in);
    }

    /// Whether the path that `start(k)` begins took a token of `b` in.
    bool took_in(std::ptrdiff_t k) const
    {
        const std::ptrdiff_t from_below = reach(k + 1);
        return from_below >= 0 && from_below - k <= b_size_ && from_below == start(k);
    }

    std::ptrdiff_t reach(std::ptrdiff_t k) const
    {
        const std::ptrdiff_t index = k + edits_ + 1;
        return index < 0 || index >= static_cast<std::ptrdiff_t>(reaches_.size())
                   ? -1
                   : reaches_[static_cast<std::size_t>(index)];
    }

    /// The reaches of `edits` edits, on diagonals -edits to edits.
    void set(std::ptrdiff_t edits, std::vector<std::int32_t> reaches)
    {
        edits_ = edits;
        reaches_ = std::move(reaches);
        reaches_.insert(reaches_.begin(), -1);
        reaches_.push_back(-1);
    }

private:
    std::ptrdiff_t a_size_;
    std::ptrdiff_t b_size_;
    std::ptrdiff_t edits_ = -1;
    std::vector<std::int32_t> reaches_;
};

/// A longest common subsequence found as the path of fewest edits through the grid, in time that grows with
/// the sequences and the edits between them rather than with their product; none if that takes more than
/// `kMostEdits`.
std::optional<Matches> fewest_edits(Tokens a, Tokens b)
{
    const auto a_size = static_cast<std::ptrdiff_t>(a.size());
    const auto b_size = static_cast<std::ptrdiff_t>(b.size());
    const auto follow = [&](std::ptrdiff_t x, std::ptrdiff_t k) {
        while (x < a_size && x - k < b_size &&
               a[static_cast<std::size_t>(x)] == b[static_cast<std::size_t>(x - k)])
            ++x;
        return x;
    };
    // The reaches after each number of edits, for the way back.
    std::vector<std::vector<std::int32_t>> steps;
    FurthestReach before(a_size, b_size);
    bool arrived = false;
    for (std::ptrdiff_t edits = 0; !arrived && edits <= std::min(kMostEdits, a_size + b_size); ++edits) {
        std::vector<std::int32_t> reaches(static_cast<std::size_t>(2 * edits + 1), -1);
        for (std::ptrdiff_t k = -edits; k <= edits; k += 2) {
            const std::ptrdiff_t start = edits == 0 ? 0 : before.start(k);
            if (start < 0)
                continue;
            const std::ptrdiff_t x = follow(start, k);
            reaches[static_cast<std::size_t>(k + edits)] = static_cast<std::int32_t>(x);
            arrived = arrived || (x == a_size && x - k == b_size);
        }
        steps.push_back(reaches);
        before.set(edits, std::move(reaches));
    }
    if (!arrived)
        return std::nullopt;

    Matches matches{std::vector<bool>(a.size()), std::vector<bool>(b.size())};
    std::ptrdiff_t x = a_size;
    std::ptrdiff_t y = b_size;
    for (auto edits = static_cast<std::ptrdiff_t>(steps.size()) - 1; edits >= 0; --edits) {
        if (edits > 0) {
            FurthestReach previous(a_size, b_size);
            previous.set(edits - 1, std::move(steps[static_cast<std::size_t>(edits - 1)]));
            const std::ptrdiff_t k = x - y;
            const std::ptrdiff_t start = previous.start(k);
            const bool took_in = previous.took_in(k);
            for (; x > start; --x)
                matches.pair(x - 1, x - 1 - k);
            y = x - k;
            // Back over the edit itself, to the end of the path before it.
            if (took_in)
                --y;
            else
                --x;
        } else {
            for (; x > 0; --x, --y)
                matches.pair(x - 1, y - 1);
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

    const Tokens a_middle = a.first(a.size() - tail);
    const Tokens b_middle = b.first(b.size() - tail);
    std::optional<Matches> matches = fewest_edits(a_middle, b_middle);
    if (!matches)
        matches = longest_common_subsequence(a_middle, b_middle);
    return {unmatched_positions(matches->in_a, head), unmatched_positions(matches->in_b, head)};
}

}  // namespace quorvel
