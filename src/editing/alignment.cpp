#include "editing/alignment.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <tuple>
#include <unordered_map>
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
    std::vector<char> in_a;
    std::vector<char> in_b;

    void pair(std::ptrdiff_t a, std::ptrdiff_t b)
    {
        in_a[static_cast<std::size_t>(a)] = 1;
        in_b[static_cast<std::size_t>(b)] = 1;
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

std::vector<std::size_t> unmatched_positions(const std::vector<char>& matched, std::size_t first)
{
    std::vector<std::size_t> positions;
    for (std::size_t index = 0; index < matched.size(); ++index)
        if (!matched[index])
            positions.push_back(first + index);
    return positions;
}

/// The most stretches deep that anchoring splits one inside another before a stretch left is aligned
/// without it.
constexpr int kMostAnchorings = 24;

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

/// Of pairs in the order of their places in `a`, a longest run whose places in `b` rise too.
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

class Aligner {
public:
    Aligner(std::size_t token_bound, Matches& matches)
        : counts_(TokenCounts::kept_for(token_bound)), matches_(matches)
    {
    }

    /// Pairs the common tokens of two stretches.
    void align(const Stretches& stretches, int depth)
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

private:
    void pair(const Stretches& stretches, Places places)
    {
        matches_.pair(static_cast<std::ptrdiff_t>(stretches.first.in_a + places.in_a),
                      static_cast<std::ptrdiff_t>(stretches.first.in_b + places.in_b));
    }

    /// Aligns two stretches that differ at both ends: exactly where the differences are few or the
    /// stretches short; else along the tokens that each holds once, aligning what lies between them.
    void align_middle(const Stretches& stretches, int depth)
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

    TokenCounts& counts_;
    Matches& matches_;
};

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

Unaligned align_sequences(Tokens old_tokens, Tokens new_tokens)
{
    const auto head =
        static_cast<std::size_t>(std::ranges::mismatch(old_tokens, new_tokens).in1 - old_tokens.begin());
    const Tokens a = old_tokens.subspan(head);
    const Tokens b = new_tokens.subspan(head);
    const auto tail = static_cast<std::size_t>(
        std::mismatch(a.rbegin(), a.rend(), b.rbegin(), b.rend()).first - a.rbegin());

    const Matches matches = align_stretches(a.first(a.size() - tail), b.first(b.size() - tail));
    return {unmatched_positions(matches.in_a, head), unmatched_positions(matches.in_b, head)};
}

/// What holds a long alignment in place: the stretch left once the ends that both sequences share are set
/// aside, the tokens of it that each side holds once (the pairs), of which those of the one longest run that
/// follows in both are the anchors and the others, few, are left out, and how many of each token each side
/// holds there, with the sum of their places, which is the place of one held once. Every place is counted
/// from the beginning of the whole sequence, so that the stretch's ends move without moving what it holds.
struct KeptAlignment::Anchored {
    static constexpr std::uint32_t kNone = UINT32_MAX;

    /// The most pairs left out of the anchors, each of which must cross more anchors than there are of them.
    static constexpr std::size_t kMostLeftOut = 64;

    std::vector<DiffToken> a;  ///< Both sequences whole, as last aligned.
    std::vector<DiffToken> b;
    std::size_t head = 0;  ///< The tokens that both begin with, and end with, outside the stretch.
    std::size_t tail = 0;
    std::vector<std::uint32_t> count_a;  ///< By token, within the stretch.
    std::vector<std::uint32_t> count_b;
    std::vector<std::uint32_t> places_a;  ///< By token: the sum of its places in the stretch, wrapping.
    std::vector<std::uint32_t> places_b;
    std::size_t edits = 0;  ///< The fewest tokens that any alignment of the stretch leaves out.
    std::size_t loose = 0;  ///< Tokens that both sides hold, one of them more than once.
    std::vector<std::uint32_t> partner_of_a;  ///< By place: an anchor's place on the other side.
    std::vector<std::uint32_t> partner_of_b;
    std::vector<char> in_a;  ///< Whether each place of the stretch is aligned.
    std::vector<char> in_b;
    std::vector<DiffToken> left_out;  ///< The pairs that cross anchors, as a block moved elsewhere does.

    std::size_t end_a() const { return a.size() - tail; }
    std::size_t end_b() const { return b.size() - tail; }

    void count(DiffToken token, std::size_t place, bool in_a, int by)
    {
        std::vector<std::uint32_t>& counts = in_a ? count_a : count_b;
        std::vector<std::uint32_t>& places = in_a ? places_a : places_b;
        if (token >= counts.size()) {
            const std::size_t size = std::max<std::size_t>(std::size_t{token} + 1, 2 * counts.size());
            for (std::vector<std::uint32_t>* grown : {&count_a, &count_b, &places_a, &places_b})
                grown->resize(size);
        }
        counts[token] += static_cast<std::uint32_t>(by);
        places[token] += static_cast<std::uint32_t>(by) * static_cast<std::uint32_t>(place);
    }

    std::size_t surplus(DiffToken token) const
    {
        const std::uint32_t in_a = count_a[token];
        const std::uint32_t in_b = count_b[token];
        return in_a > in_b ? in_a - in_b : in_b - in_a;
    }

    /// Whether each side holds the token once in the stretch.
    bool pairs(DiffToken token) const { return count_a[token] == 1 && count_b[token] == 1; }
    Places places_of(DiffToken token) const { return {places_a[token], places_b[token]}; }

    /// A token that an alignment could pair in more than one way.
    bool is_loose(DiffToken token) const { return count_a[token] > 0 && count_b[token] > 0 && !pairs(token); }

    /// Whether the search for the fewest edits would be tried on the stretch, as few tokens differ. That
    /// finds a longest common subsequence, and the anchors hold the one alignment there is when every token
    /// that both sides hold is a pair, and the anchors the one longest run of them that follows in both.
    bool searched_for_fewest_edits() const { return edits <= static_cast<std::size_t>(kMostEdits); }
    bool held_by_anchors() const { return !searched_for_fewest_edits() || loose == 0; }

    /// The anchor before the place `from` of side a, or none.
    std::optional<std::size_t> anchor_before(std::size_t from) const
    {
        while (from > head)
            if (partner_of_a[--from] != kNone)
                return from;
        return std::nullopt;
    }
    /// The first anchor at or after the place `from` of side a, or none.
    std::optional<std::size_t> anchor_from(std::size_t from) const
    {
        for (; from < end_a(); ++from)
            if (partner_of_a[from] != kNone)
                return from;
        return std::nullopt;
    }

    /// The anchor before the place `from` of side b, named by its place in side a.
    std::optional<std::size_t> anchor_before_in_b(std::size_t from) const
    {
        while (from > head)
            if (partner_of_b[--from] != kNone)
                return partner_of_b[from];
        return std::nullopt;
    }

    /// Whether a pair crosses more than `least` anchors. One that crosses more anchors than there are pairs
    /// left out is in no longest run that follows in both: a run that took it in would leave all those out,
    /// and could take in no more than the others left out in their place.
    bool crosses_more_than(Places pair, std::size_t least) const
    {
        std::size_t crossed = 0;
        for (auto before = anchor_before(pair.in_a); before && partner_of_a[*before] > pair.in_b;
             before = anchor_before(*before))
            if (++crossed > least)
                return true;
        for (auto after = anchor_from(pair.in_a + 1); after && partner_of_a[*after] < pair.in_b;
             after = anchor_from(*after + 1))
            if (++crossed > least)
                return true;
        return false;
    }

    /// Whether the anchors are the one longest run of the pairs that follows in both: then every way of
    /// finding a longest run finds them, and those of the whole alignment do too. So it is when every pair
    /// left out crosses more anchors than there are pairs left out.
    bool anchors_the_one_longest_run() const
    {
        return left_out.size() <= kMostLeftOut && std::ranges::all_of(left_out, [&](DiffToken token) {
                   return crosses_more_than(places_of(token), left_out.size());
               });
    }

    /// The stretches between two anchors, or between an end and the anchor next to it, named by the place in
    /// side a of the anchor that begins them (none for the first), in order.
    std::vector<std::optional<std::size_t>> all_gaps() const
    {
        std::vector<std::optional<std::size_t>> gaps{std::nullopt};
        for (std::size_t place = head; place < end_a(); ++place)
            if (partner_of_a[place] != kNone)
                gaps.emplace_back(place);
        return gaps;
    }
};

namespace {

using Anchored = KeptAlignment::Anchored;

/// The places from and to which the gap that `left` begins lies, on both sides.
std::pair<Places, Places> gap_bounds(const Anchored& kept, std::optional<std::size_t> left)
{
    const Places from =
        left ? Places{*left + 1, kept.partner_of_a[*left] + std::size_t{1}} : Places{kept.head, kept.head};
    const std::optional<std::size_t> right = kept.anchor_from(from.in_a);
    const Places to = right ? Places{*right, kept.partner_of_a[*right]} : Places{kept.end_a(), kept.end_b()};
    return {from, to};
}

/// Aligns the gap that `left` begins again, as the whole alignment aligns what lies between two anchors.
void align_gap(Anchored& kept, std::optional<std::size_t> left)
{
    const auto [from, to] = gap_bounds(kept, left);
    std::fill(kept.in_a.begin() + static_cast<std::ptrdiff_t>(from.in_a),
              kept.in_a.begin() + static_cast<std::ptrdiff_t>(to.in_a), 0);
    std::fill(kept.in_b.begin() + static_cast<std::ptrdiff_t>(from.in_b),
              kept.in_b.begin() + static_cast<std::ptrdiff_t>(to.in_b), 0);
    Matches matches{std::move(kept.in_a), std::move(kept.in_b)};
    const Stretches whole{kept.a, kept.b, {}};
    Aligner(kept.count_a.size(), matches).align(whole.between(from, to), 1);
    kept.in_a = std::move(matches.in_a);
    kept.in_b = std::move(matches.in_b);
}

void set_anchor(Anchored& kept, Places places, bool anchored)
{
    kept.partner_of_a[places.in_a] = anchored ? static_cast<std::uint32_t>(places.in_b) : Anchored::kNone;
    kept.partner_of_b[places.in_b] = anchored ? static_cast<std::uint32_t>(places.in_a) : Anchored::kNone;
    kept.in_a[places.in_a] = anchored ? 1 : 0;
    kept.in_b[places.in_b] = anchored ? 1 : 0;
}

/// The stretch of two long sequences, held in place by its anchors, if the whole alignment holds it so and
/// they are the one longest run of its pairs that follows in both: where the sequences differ in many
/// places, or where they have nothing in common but their pairs; else none.
std::unique_ptr<Anchored> anchor(Tokens old_tokens, Tokens new_tokens)
{
    auto kept = std::make_unique<Anchored>();
    kept->head =
        static_cast<std::size_t>(std::ranges::mismatch(old_tokens, new_tokens).in1 - old_tokens.begin());
    const Tokens a_rest = old_tokens.subspan(kept->head);
    const Tokens b_rest = new_tokens.subspan(kept->head);
    kept->tail = static_cast<std::size_t>(
        std::mismatch(a_rest.rbegin(), a_rest.rend(), b_rest.rbegin(), b_rest.rend()).first -
        a_rest.rbegin());
    const Tokens a = a_rest.first(a_rest.size() - kept->tail);
    const Tokens b = b_rest.first(b_rest.size() - kept->tail);
    if (a.size() * b.size() <= kMaxComparisons)
        return nullptr;
    for (std::size_t i = 0; i < a.size(); ++i)
        kept->count(a[i], kept->head + i, true, 1);
    for (std::size_t j = 0; j < b.size(); ++j)
        kept->count(b[j], kept->head + j, false, 1);
    std::vector<char> seen(kept->count_a.size());
    for (const Tokens tokens : {a, b})
        for (const DiffToken token : tokens)
            if (!std::exchange(seen[token], 1)) {
                kept->edits += kept->surplus(token);
                kept->loose += kept->is_loose(token);
            }
    if (!kept->held_by_anchors())
        return nullptr;

    kept->a.assign(old_tokens.begin(), old_tokens.end());
    kept->b.assign(new_tokens.begin(), new_tokens.end());
    kept->partner_of_a.assign(old_tokens.size(), Anchored::kNone);
    kept->partner_of_b.assign(new_tokens.size(), Anchored::kNone);
    kept->in_a.assign(old_tokens.size(), 0);
    kept->in_b.assign(new_tokens.size(), 0);
    // Mostly the pairs all follow in both, and are the anchors; else the longest run of them that does.
    bool rising = true;
    std::size_t last_in_b = 0;
    for (std::size_t i = kept->head; i < kept->end_a() && rising; ++i)
        if (kept->pairs(kept->a[i])) {
            const std::size_t in_b = kept->places_b[kept->a[i]];
            rising = last_in_b <= in_b;
            last_in_b = in_b + 1;
        }
    if (rising) {
        for (std::size_t i = kept->head; i < kept->end_a(); ++i)
            if (kept->pairs(kept->a[i]))
                set_anchor(*kept, kept->places_of(kept->a[i]), true);
    } else {
        std::vector<Places> pairs;
        for (std::size_t i = kept->head; i < kept->end_a(); ++i)
            if (kept->pairs(kept->a[i]))
                pairs.push_back(kept->places_of(kept->a[i]));
        const std::vector<Places> anchors = rising_pairs(pairs);
        if (pairs.size() - anchors.size() > Anchored::kMostLeftOut)
            return nullptr;
        for (const Places places : anchors)
            set_anchor(*kept, places, true);
        for (const Places places : pairs)
            if (kept->partner_of_a[places.in_a] == Anchored::kNone)
                kept->left_out.push_back(kept->a[places.in_a]);
    }
    if (!kept->anchor_from(kept->head))
        return nullptr;
    if (!kept->anchors_the_one_longest_run())
        return nullptr;
    for (const std::optional<std::size_t> gap : kept->all_gaps())
        align_gap(*kept, gap);
    return kept;
}

/// The places from `from` up to `to` that `matched` leaves out.
std::vector<std::size_t> unmatched_between(const std::vector<char>& matched, std::size_t from, std::size_t to)
{
    std::vector<std::size_t> positions;
    for (std::size_t index = from; index < to; ++index)
        if (!matched[index])
            positions.push_back(index);
    return positions;
}

/// Puts in `positions`, which is in order, the places from `from` up to `to` that `matched` leaves out, in
/// place of those it held there.
void patch_unmatched(std::vector<std::size_t>& positions, const std::vector<char>& matched, std::size_t from,
                     std::size_t to)
{
    const auto begin = std::ranges::lower_bound(positions, from);
    const auto end = std::lower_bound(begin, positions.end(), to);
    const std::vector<std::size_t> now = unmatched_between(matched, from, to);
    const auto at = positions.erase(begin, end);
    positions.insert(at, now.begin(), now.end());
}

/// A token replaced at a place of one side.
struct Replacement {
    bool in_a = false;
    std::size_t place = 0;
    DiffToken before = 0;
    DiffToken after = 0;
};

/// The places of one side that the stretch holds, from its first up to past its last.
struct Span {
    std::size_t from = 0;
    std::size_t to = 0;
};

/// Follows the replacements through the kept stretch, whose ends move where the sequences now begin or end
/// alike in more or fewer tokens: answers false where the whole alignment would no longer hold it in place
/// by anchors that are the one longest run of its pairs, and then leaves `kept` spoilt.
bool follow(Anchored& kept, const std::vector<Replacement>& replacements, Unaligned& unaligned)
{
    const std::array<Span, 2> before{Span{kept.head, kept.end_a()}, Span{kept.head, kept.end_b()}};
    std::size_t lowest = kept.head;
    for (const Replacement& replacement : replacements) {
        (replacement.in_a ? kept.a : kept.b)[replacement.place] = replacement.after;
        lowest = std::min(lowest, replacement.place);
    }
    // Below the lowest place replaced, both begin alike as they did.
    std::size_t head = lowest;
    while (head < kept.a.size() && head < kept.b.size() && kept.a[head] == kept.b[head])
        ++head;
    const Tokens a_rest = Tokens(kept.a).subspan(std::min(head, kept.a.size()));
    const Tokens b_rest = Tokens(kept.b).subspan(std::min(head, kept.b.size()));
    const auto tail = static_cast<std::size_t>(
        std::mismatch(a_rest.rbegin(), a_rest.rend(), b_rest.rbegin(), b_rest.rend()).first -
        a_rest.rbegin());
    const std::array<Span, 2> now{Span{head, kept.a.size() - tail}, Span{head, kept.b.size() - tail}};
    for (std::size_t side = 0; side < 2; ++side)
        if (now[side].from >= now[side].to || now[side].from >= before[side].to ||
            before[side].from >= now[side].to)
            return false;
    if ((now[0].to - head) * (now[1].to - head) <= kMaxComparisons)
        return false;

    // The tokens whose counts change, with whether and where each paired before and whether it was left out
    // of the anchors: those replaced in the stretch, and those that its moved ends take in or leave out.
    struct Touched {
        DiffToken token;
        bool paired;
        bool left_out;
        Places places;
    };
    std::vector<Touched> touched;
    const auto touch = [&](DiffToken token) {
        if (std::ranges::any_of(touched, [&](const Touched& t) { return t.token == token; }))
            return;
        const bool paired = token < kept.count_a.size() && kept.pairs(token);
        touched.push_back({token, paired,
                           paired && std::ranges::find(kept.left_out, token) != kept.left_out.end(),
                           paired ? kept.places_of(token) : Places{}});
    };
    const auto in_stretch = [&](const Replacement& replacement) {
        const Span span = before[replacement.in_a ? 0 : 1];
        return replacement.place >= span.from && replacement.place < span.to;
    };
    for (const Replacement& replacement : replacements)
        if (in_stretch(replacement)) {
            touch(replacement.before);
            touch(replacement.after);
        }
    // The places that a moved end takes in, counted up, or leaves out, counted down.
    const auto each_moved_place = [&](auto visit) {
        for (std::size_t side = 0; side < 2; ++side) {
            const Span was = before[side];
            const Span is = now[side];
            for (std::size_t place = std::min(was.from, is.from); place < std::max(was.from, is.from);
                 ++place)
                visit(side == 0, place, is.from < was.from ? 1 : -1);
            for (std::size_t place = std::min(was.to, is.to); place < std::max(was.to, is.to); ++place)
                visit(side == 0, place, is.to > was.to ? 1 : -1);
        }
    };
    each_moved_place([&](bool in_a, std::size_t place, int) { touch((in_a ? kept.a : kept.b)[place]); });
    for (const Touched& t : touched)
        if (t.token < kept.count_a.size()) {
            kept.edits -= kept.surplus(t.token);
            kept.loose -= kept.is_loose(t.token);
        }
    for (const Replacement& replacement : replacements)
        if (in_stretch(replacement)) {
            kept.count(replacement.before, replacement.place, replacement.in_a, -1);
            kept.count(replacement.after, replacement.place, replacement.in_a, 1);
        }
    each_moved_place([&](bool in_a, std::size_t place, int by) {
        kept.count((in_a ? kept.a : kept.b)[place], place, in_a, by);
    });
    for (const Touched& t : touched) {
        kept.edits += kept.surplus(t.token);
        kept.loose += kept.is_loose(t.token);
    }
    if (!kept.held_by_anchors())
        return false;

    // Anchors that went, then pairs that came, each of which anchors where it falls between its neighbours
    // on both sides and is left out where it crosses them.
    std::vector<std::size_t> dirty_a;
    std::vector<std::size_t> dirty_b;
    for (const Replacement& replacement : replacements)
        (replacement.in_a ? dirty_a : dirty_b).push_back(replacement.place);
    std::vector<Places> added;
    for (const Touched& t : touched) {
        const bool paired = kept.pairs(t.token);
        const Places places = paired ? kept.places_of(t.token) : Places{};
        const bool moved = paired != t.paired || places.in_a != t.places.in_a || places.in_b != t.places.in_b;
        if (!moved)
            continue;
        if (t.left_out) {
            std::erase(kept.left_out, t.token);
        } else if (t.paired) {
            set_anchor(kept, t.places, false);
            dirty_a.push_back(t.places.in_a);
            dirty_b.push_back(t.places.in_b);
        }
        if (paired)
            added.push_back(places);
    }
    // The stretch takes its new ends, and its first and last gaps are aligned again where they moved; what
    // lies outside it now is alike.
    kept.head = head;
    kept.tail = tail;
    for (auto* const dirty : {&dirty_a, &dirty_b}) {
        const Span span = now[dirty == &dirty_a ? 0 : 1];
        std::erase_if(*dirty, [&](std::size_t place) { return place < span.from || place >= span.to; });
    }
    for (auto [positions, side] : {std::pair{&unaligned.in_old, 0}, std::pair{&unaligned.in_new, 1}}) {
        positions->erase(std::ranges::lower_bound(*positions, now[side].to), positions->end());
        positions->erase(positions->begin(), std::ranges::lower_bound(*positions, now[side].from));
    }
    if (now[0].from != before[0].from) {
        dirty_a.push_back(now[0].from);
        dirty_b.push_back(now[1].from);
    }
    if (now[0].to != before[0].to) {
        dirty_a.push_back(now[0].to - 1);
        dirty_b.push_back(now[1].to - 1);
    }
    for (const Places places : added) {
        if (kept.partner_of_b[places.in_b] != Anchored::kNone)
            return false;
        const std::optional<std::size_t> left = kept.anchor_before(places.in_a);
        const std::optional<std::size_t> right = kept.anchor_from(places.in_a + 1);
        if ((left && kept.partner_of_a[*left] >= places.in_b) ||
            (right && kept.partner_of_a[*right] <= places.in_b)) {
            kept.left_out.push_back(kept.a[places.in_a]);
            continue;
        }
        set_anchor(kept, places, true);
        dirty_a.push_back(places.in_a);
        dirty_b.push_back(places.in_b);
    }
    if (!kept.anchors_the_one_longest_run())
        return false;

    // The gaps that hold a place changed, named by the anchor before them; an anchor changed begins one and
    // ends the one before.
    std::vector<std::optional<std::size_t>> gaps;
    const auto gaps_at = [&](std::size_t place_in_a) {
        gaps.push_back(kept.anchor_before(place_in_a));
        if (kept.partner_of_a[place_in_a] != Anchored::kNone)
            gaps.emplace_back(place_in_a);
    };
    for (const std::size_t place : dirty_a)
        gaps_at(place);
    for (const std::size_t place : dirty_b) {
        if (kept.partner_of_b[place] != Anchored::kNone)
            gaps_at(kept.partner_of_b[place]);
        else
            gaps.push_back(kept.anchor_before_in_b(place));
    }
    std::ranges::sort(gaps);
    gaps.erase(std::ranges::unique(gaps).begin(), gaps.end());
    for (const std::optional<std::size_t> gap : gaps) {
        align_gap(kept, gap);
        const auto [from, to] = gap_bounds(kept, gap);
        // With the anchor that begins it, which may be new.
        const Places start = gap ? Places{*gap, kept.partner_of_a[*gap]} : from;
        patch_unmatched(unaligned.in_old, kept.in_a, start.in_a, to.in_a);
        patch_unmatched(unaligned.in_new, kept.in_b, start.in_b, to.in_b);
    }
    return true;
}

}  // namespace

KeptAlignment::KeptAlignment() = default;
KeptAlignment::KeptAlignment(KeptAlignment&&) noexcept = default;
KeptAlignment& KeptAlignment::operator=(KeptAlignment&&) noexcept = default;
KeptAlignment::~KeptAlignment() = default;

const Unaligned& KeptAlignment::align(Tokens old_tokens, Tokens new_tokens,
                                      const std::vector<std::size_t>* replaced_old,
                                      const std::vector<std::size_t>* replaced_new)
{
    if (anchored_ && replaced_old && replaced_new && old_tokens.size() == anchored_->a.size() &&
        new_tokens.size() == anchored_->b.size()) {
        Anchored& kept = *anchored_;
        std::vector<Replacement> replacements;
        for (const auto& [replaced, tokens, held, in_a] :
             {std::tuple{replaced_old, old_tokens, &kept.a, true},
              std::tuple{replaced_new, new_tokens, &kept.b, false}})
            for (const std::size_t place : *replaced) {
                if (place >= tokens.size() || tokens[place] == (*held)[place])
                    continue;
                if (std::ranges::none_of(replacements, [&](const Replacement& r) {
                        return r.in_a == in_a && r.place == place;
                    }))
                    replacements.push_back({in_a, place, (*held)[place], tokens[place]});
            }
        followed_ = replacements.empty() || follow(kept, replacements, unaligned_);
        if (followed_)
            return unaligned_;
    }
    followed_ = false;
    anchored_ = anchor(old_tokens, new_tokens);
    if (!anchored_) {
        unaligned_ = align_sequences(old_tokens, new_tokens);
        return unaligned_;
    }
    unaligned_ = {unmatched_between(anchored_->in_a, anchored_->head, anchored_->end_a()),
                  unmatched_between(anchored_->in_b, anchored_->head, anchored_->end_b())};
    return unaligned_;
}

}  // namespace quorvel
