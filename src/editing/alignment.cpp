#include "editing/alignment.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

#include "editing/alignment_steps.h"

namespace quorvel {
namespace alignment {
namespace {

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
    Matches matches{std::vector<char>(a.size()), std::vector<char>(b.size())};
    if (a.size() * b.size() > kMaxComparisons)
        return matches;

    const CommonLengths lengths(a, b);
    for (std::size_t i = a.size(), j = b.size(); i > 0 && j > 0;) {
        if (a[i - 1] == b[j - 1]) {
            matches.in_a[--i] = 1;
            matches.in_b[--j] = 1;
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

    Matches matches{std::vector<char>(a.size()), std::vector<char>(b.size())};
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

/// The most stretches deep that anchoring splits one inside another before a stretch left is aligned
/// without it.
constexpr int kMostAnchorings = 24;

}  // namespace

/// Counts of tokens, by token, for stretches of two sequences whose tokens lie below a bound that the
/// counts were made for; each count is back at zero once a question is answered, and nothing is allocated
/// while any is not.
class TokenCounts {
public:
    /// The counts of this thread, for tokens below `bound`. They are kept from one comparison to the next,
    /// as compare mode makes one at each letter, unless they grow past a few MB.
    static TokenCounts& kept_for(std::size_t bound)
    {
        constexpr std::size_t kMostKept = std::size_t{1} << 20;
        thread_local TokenCounts kept;
        if (kept.in_a_.size() > kMostKept && bound <= kMostKept)
            kept = TokenCounts();
        if (kept.in_a_.size() < bound) {
            kept.in_a_.resize(bound);
            kept.in_b_.resize(bound);
            kept.place_in_b_.resize(bound);
        }
        return kept;
    }

    /// The fewest tokens that any alignment of the two stretches leaves out: those of each kind that one
    /// side has more of.
    std::size_t fewest_edits(Tokens a, Tokens b)
    {
        for (const DiffToken token : a)
            ++in_a_[token];
        for (const DiffToken token : b)
            ++in_b_[token];
        std::size_t edits = 0;
        for (const DiffToken token : a)
            edits += difference(token);
        for (const DiffToken token : b)
            edits += difference(token);
        clear(a, b);
        return edits;
    }

    /// The places of the tokens that each stretch holds once, in the order of `a`.
    std::vector<Places> unique_pairs(Tokens a, Tokens b)
    {
        std::vector<Places> pairs;
        pairs.reserve(std::min(a.size(), b.size()));
        for (const DiffToken token : a)
            ++in_a_[token];
        for (std::size_t j = 0; j < b.size(); ++j) {
            ++in_b_[b[j]];
            place_in_b_[b[j]] = static_cast<std::uint32_t>(j);
        }
        for (std::size_t i = 0; i < a.size(); ++i)
            if (in_a_[a[i]] == 1 && in_b_[a[i]] == 1)
                pairs.push_back({i, place_in_b_[a[i]]});
        clear(a, b);
        return pairs;
    }

private:
    /// The surplus of one side's count of `token`, taken once: the count is cleared as it is read.
    std::size_t difference(DiffToken token)
    {
        const std::uint32_t a = in_a_[token];
        const std::uint32_t b = in_b_[token];
        in_a_[token] = 0;
        in_b_[token] = 0;
        return a > b ? a - b : b - a;
    }

    void clear(Tokens a, Tokens b)
    {
        for (const DiffToken token : a)
            in_a_[token] = 0;
        for (const DiffToken token : b)
            in_b_[token] = 0;
    }

    std::vector<std::uint32_t> in_a_;
    std::vector<std::uint32_t> in_b_;
    std::vector<std::uint32_t> place_in_b_;
};

std::vector<Places> rising_pairs(const std::vector<Places>& pairs)
{
    // The pair that ends the best rising run of each length, and for each pair the one before it.
    std::vector<std::size_t> ends;
    std::vector<std::size_t> before(pairs.size(), SIZE_MAX);
    for (std::size_t index = 0; index < pairs.size(); ++index) {
        const std::size_t in_b = pairs[index].in_b;
        // Pairs mostly follow on from the longest run, as the blocks of two versions of a text do.
        const auto longer =
            !ends.empty() && pairs[ends.back()].in_b < in_b
                ? ends.end()
                : std::ranges::partition_point(ends, [&](std::size_t end) { return pairs[end].in_b < in_b; });
        if (longer != ends.begin())
            before[index] = *(longer - 1);
        if (longer == ends.end())
            ends.push_back(index);
        else
            *longer = index;
    }
    std::vector<Places> run;
    for (std::size_t index = ends.empty() ? SIZE_MAX : ends.back(); index != SIZE_MAX; index = before[index])
        run.push_back(pairs[index]);
    std::ranges::reverse(run);
    return run;
}

Aligner::Aligner(std::size_t token_bound, Matches& matches)
    : counts_(TokenCounts::kept_for(token_bound)), matches_(matches)
{
}

void Aligner::align(const Stretches& stretches, int depth)
{
    const Tokens a = stretches.a;
    const Tokens b = stretches.b;
    const auto head = static_cast<std::size_t>(std::ranges::mismatch(a, b).in1 - a.begin());
    const Tokens a_rest = a.subspan(head);
    const Tokens b_rest = b.subspan(head);
    const auto tail = static_cast<std::size_t>(
        std::mismatch(a_rest.rbegin(), a_rest.rend(), b_rest.rbegin(), b_rest.rend()).first -
        a_rest.rbegin());
    for (std::size_t index = 0; index < head; ++index)
        pair(stretches, {index, index});
    for (std::size_t index = 1; index <= tail; ++index)
        pair(stretches, {a.size() - index, b.size() - index});
    align_middle(stretches.between({head, head}, {a.size() - tail, b.size() - tail}), depth);
}

void Aligner::align_middle(const Stretches& stretches, int depth)
{
    const Tokens a = stretches.a;
    const Tokens b = stretches.b;
    // Stretches of a token each differ, or they would not have been told apart.
    if (a.empty() || b.empty() || (a.size() == 1 && b.size() == 1))
        return;
    std::optional<Matches> exact;
    if (counts_.fewest_edits(a, b) <= static_cast<std::size_t>(kMostEdits))
        exact = fewest_edits(a, b);
    if (!exact && a.size() * b.size() <= kMaxComparisons)
        exact = longest_common_subsequence(a, b);
    if (exact) {
        for (std::size_t i = 0; i < a.size(); ++i)
            matches_.in_a[stretches.first.in_a + i] |= exact->in_a[i];
        for (std::size_t j = 0; j < b.size(); ++j)
            matches_.in_b[stretches.first.in_b + j] |= exact->in_b[j];
        return;
    }
    if (depth >= kMostAnchorings)
        return;
    const std::vector<Places> anchors = rising_pairs(counts_.unique_pairs(a, b));
    Places next;
    for (const Places anchor : anchors) {
        align(stretches.between(next, anchor), depth + 1);
        pair(stretches, anchor);
        next = {anchor.in_a + 1, anchor.in_b + 1};
    }
    if (!anchors.empty())
        align(stretches.from(next), depth + 1);
}

namespace {

std::vector<std::size_t> unmatched_positions(const std::vector<char>& matched, std::size_t first)
{
    std::vector<std::size_t> positions;
    for (std::size_t index = 0; index < matched.size(); ++index)
        if (!matched[index])
            positions.push_back(first + index);
    return positions;
}

/// The tokens of both sequences renumbered from 0 in the order they first appear, where their own numbers
/// spread too far for counts kept by number.
struct DenseTokens {
    std::vector<DiffToken> a;
    std::vector<DiffToken> b;
    std::size_t bound = 0;
};

DenseTokens dense_tokens(Tokens a, Tokens b)
{
    std::unordered_map<DiffToken, DiffToken> numbers;
    const auto renumber = [&](Tokens tokens) {
        std::vector<DiffToken> dense;
        dense.reserve(tokens.size());
        for (const DiffToken token : tokens)
            dense.push_back(numbers.try_emplace(token, static_cast<DiffToken>(numbers.size())).first->second);
        return dense;
    };
    DenseTokens result{renumber(a), renumber(b)};
    result.bound = numbers.size();
    return result;
}

Matches align_stretches(Tokens a, Tokens b)
{
    if (a.size() * b.size() <= kMaxComparisons) {
        std::optional<Matches> exact = fewest_edits(a, b);
        return exact ? std::move(*exact) : longest_common_subsequence(a, b);
    }
    Matches matches{std::vector<char>(a.size()), std::vector<char>(b.size())};
    DiffToken largest = 0;
    for (const Tokens tokens : {a, b})
        for (const DiffToken token : tokens)
            largest = std::max(largest, token);
    if (largest < 4 * (a.size() + b.size()) + 4096) {
        Aligner(std::size_t{largest} + 1, matches).align({a, b, {}}, 0);
        return matches;
    }
    const DenseTokens dense = dense_tokens(a, b);
    Aligner(dense.bound, matches).align({dense.a, dense.b, {}}, 0);
    return matches;
}

}  // namespace
}  // namespace alignment

Unaligned align_sequences(alignment::Tokens old_tokens, alignment::Tokens new_tokens)
{
    const auto head =
        static_cast<std::size_t>(std::ranges::mismatch(old_tokens, new_tokens).in1 - old_tokens.begin());
    const alignment::Tokens a = old_tokens.subspan(head);
    const alignment::Tokens b = new_tokens.subspan(head);
    const auto tail = static_cast<std::size_t>(
        std::mismatch(a.rbegin(), a.rend(), b.rbegin(), b.rend()).first - a.rbegin());

    const alignment::Matches matches =
        alignment::align_stretches(a.first(a.size() - tail), b.first(b.size() - tail));
    return {alignment::unmatched_positions(matches.in_a, head),
            alignment::unmatched_positions(matches.in_b, head)};
}

}  // namespace quorvel
