#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <tuple>
#include <utility>

#include "editing/alignment.h"
#include "editing/alignment_steps.h"

namespace quorvel {

using alignment::Aligner;
using alignment::kMaxComparisons;
using alignment::kMostEdits;
using alignment::Matches;
using alignment::Places;
using alignment::rising_pairs;
using alignment::Stretches;
using alignment::Tokens;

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

/// Counts the tokens of the stretch that two sequences leave once the ends they share are set aside, with
/// the edits and the loose tokens they make: false where the stretch is short enough to align whole, or the
/// whole alignment would not hold it in place by anchors.
bool count_stretch(Anchored& kept, Tokens old_tokens, Tokens new_tokens)
{
    kept.head =
        static_cast<std::size_t>(std::ranges::mismatch(old_tokens, new_tokens).in1 - old_tokens.begin());
    const Tokens a_rest = old_tokens.subspan(kept.head);
    const Tokens b_rest = new_tokens.subspan(kept.head);
    kept.tail = static_cast<std::size_t>(
        std::mismatch(a_rest.rbegin(), a_rest.rend(), b_rest.rbegin(), b_rest.rend()).first -
        a_rest.rbegin());
    const Tokens a = a_rest.first(a_rest.size() - kept.tail);
    const Tokens b = b_rest.first(b_rest.size() - kept.tail);
    if (a.size() * b.size() <= kMaxComparisons)
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        kept.count(a[i], kept.head + i, true, 1);
    for (std::size_t j = 0; j < b.size(); ++j)
        kept.count(b[j], kept.head + j, false, 1);
    std::vector<char> seen(kept.count_a.size());
    for (const Tokens tokens : {a, b})
        for (const DiffToken token : tokens)
            if (!std::exchange(seen[token], 1)) {
                kept.edits += kept.surplus(token);
                kept.loose += kept.is_loose(token);
            }
    return kept.held_by_anchors();
}

/// Sets the anchors of the stretch: its pairs, where they all follow in both, as they mostly do; else the
/// longest run of them that does, the others left out, false where too many are.
bool choose_anchors(Anchored& kept)
{
    bool rising = true;
    std::size_t last_in_b = 0;
    for (std::size_t i = kept.head; i < kept.end_a() && rising; ++i)
        if (kept.pairs(kept.a[i])) {
            const std::size_t in_b = kept.places_b[kept.a[i]];
            rising = last_in_b <= in_b;
            last_in_b = in_b + 1;
        }
    if (rising) {
        for (std::size_t i = kept.head; i < kept.end_a(); ++i)
            if (kept.pairs(kept.a[i]))
                set_anchor(kept, kept.places_of(kept.a[i]), true);
        return true;
    }
    std::vector<Places> pairs;
    for (std::size_t i = kept.head; i < kept.end_a(); ++i)
        if (kept.pairs(kept.a[i]))
            pairs.push_back(kept.places_of(kept.a[i]));
    const std::vector<Places> anchors = rising_pairs(pairs);
    if (pairs.size() - anchors.size() > Anchored::kMostLeftOut)
        return false;
    for (const Places places : anchors)
        set_anchor(kept, places, true);
    for (const Places places : pairs)
        if (kept.partner_of_a[places.in_a] == Anchored::kNone)
            kept.left_out.push_back(kept.a[places.in_a]);
    return true;
}

/// The stretch of two long sequences, held in place by its anchors, if the whole alignment holds it so and
/// they are the one longest run of its pairs that follows in both: where the sequences differ in many
/// places, or where they have nothing in common but their pairs; else none.
std::unique_ptr<Anchored> anchor(Tokens old_tokens, Tokens new_tokens)
{
    auto kept = std::make_unique<Anchored>();
    if (!count_stretch(*kept, old_tokens, new_tokens))
        return nullptr;
    kept->a.assign(old_tokens.begin(), old_tokens.end());
    kept->b.assign(new_tokens.begin(), new_tokens.end());
    kept->partner_of_a.assign(old_tokens.size(), Anchored::kNone);
    kept->partner_of_b.assign(new_tokens.size(), Anchored::kNone);
    kept->in_a.assign(old_tokens.size(), 0);
    kept->in_b.assign(new_tokens.size(), 0);
    if (!choose_anchors(*kept) || !kept->anchor_from(kept->head) || !kept->anchors_the_one_longest_run())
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

/// The tokens whose counts a change moves, with whether and where each paired before and whether it was left
/// out of the anchors: those replaced in the stretch, and those that its moved ends take in or leave out.
struct Touched {
    DiffToken token;
    bool paired;
    bool left_out;
    Places places;
};

/// What following replacements through the kept stretch works on: the places of each side that the stretch
/// held before them and holds now, the tokens whose counts change, the places whose gaps are aligned again
/// and the pairs that came.
struct Following {
    Following(Anchored& anchored, const std::vector<Replacement>& replaced)
        : kept(anchored), replacements(replaced)
    {
    }

    Anchored& kept;
    const std::vector<Replacement>& replacements;
    std::array<Span, 2> before{};
    std::array<Span, 2> now{};
    std::size_t head = 0;  ///< The tokens that both sequences now begin with, and end with, outside it.
    std::size_t tail = 0;
    std::vector<Touched> touched{};
    std::vector<std::size_t> dirty_a{};
    std::vector<std::size_t> dirty_b{};
    std::vector<Places> added{};

    bool in_stretch(const Replacement& replacement) const
    {
        const Span span = before[replacement.in_a ? 0 : 1];
        return replacement.place >= span.from && replacement.place < span.to;
    }
};

/// Writes the replacements into the kept sequences and finds the stretch's new ends: false where it no longer
/// overlaps what it held on either side, or is so short that the whole alignment would not anchor it.
bool take_replacements(Following& following)
{
    Anchored& kept = following.kept;
    following.before = {Span{kept.head, kept.end_a()}, Span{kept.head, kept.end_b()}};
    std::size_t lowest = kept.head;
    for (const Replacement& replacement : following.replacements) {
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
    following.head = head;
    following.tail = tail;
    following.now = {Span{head, kept.a.size() - tail}, Span{head, kept.b.size() - tail}};
    const std::array<Span, 2>& before = following.before;
    const std::array<Span, 2>& now = following.now;
    for (std::size_t side = 0; side < 2; ++side)
        if (now[side].from >= now[side].to || now[side].from >= before[side].to ||
            before[side].from >= now[side].to)
            return false;
    return (now[0].to - head) * (now[1].to - head) > kMaxComparisons;
}

/// Calls `visit(in_a, place, by)` for each place that a moved end of the stretch takes in, with `by` 1, or
/// leaves out, with `by` -1.
template <typename Visit>
void for_each_moved_place(const Following& following, Visit visit)
{
    for (std::size_t side = 0; side < 2; ++side) {
        const Span was = following.before[side];
        const Span is = following.now[side];
        for (std::size_t place = std::min(was.from, is.from); place < std::max(was.from, is.from); ++place)
            visit(side == 0, place, is.from < was.from ? 1 : -1);
        for (std::size_t place = std::min(was.to, is.to); place < std::max(was.to, is.to); ++place)
            visit(side == 0, place, is.to > was.to ? 1 : -1);
    }
}

/// Notes the tokens whose counts the change moves, as they stood before it.
void note_touched(Following& following)
{
    Anchored& kept = following.kept;
    std::vector<Touched>& touched = following.touched;
    const auto touch = [&](DiffToken token) {
        if (std::ranges::any_of(touched, [&](const Touched& t) { return t.token == token; }))
            return;
        const bool paired = token < kept.count_a.size() && kept.pairs(token);
        touched.push_back({token, paired,
                           paired && std::ranges::find(kept.left_out, token) != kept.left_out.end(),
                           paired ? kept.places_of(token) : Places{}});
    };
    for (const Replacement& replacement : following.replacements)
        if (following.in_stretch(replacement)) {
            touch(replacement.before);
            touch(replacement.after);
        }
    for_each_moved_place(following,
                         [&](bool in_a, std::size_t place, int) { touch((in_a ? kept.a : kept.b)[place]); });
}

/// Counts the tokens of the stretch again where the change moved them, with the edits and the loose tokens
/// they make: false where the whole alignment would no longer hold the stretch by anchors.
bool recount(Following& following)
{
    Anchored& kept = following.kept;
    note_touched(following);
    for (const Touched& t : following.touched)
        if (t.token < kept.count_a.size()) {
            kept.edits -= kept.surplus(t.token);
            kept.loose -= kept.is_loose(t.token);
        }
    for (const Replacement& replacement : following.replacements)
        if (following.in_stretch(replacement)) {
            kept.count(replacement.before, replacement.place, replacement.in_a, -1);
            kept.count(replacement.after, replacement.place, replacement.in_a, 1);
        }
    for_each_moved_place(following, [&](bool in_a, std::size_t place, int by) {
        kept.count((in_a ? kept.a : kept.b)[place], place, in_a, by);
    });
    for (const Touched& t : following.touched) {
        kept.edits += kept.surplus(t.token);
        kept.loose += kept.is_loose(t.token);
    }
    return kept.held_by_anchors();
}

/// Lets go of the anchors and the pairs left out that the change moved, noting their places as changed, and
/// the pairs that came, which are placed once the stretch has its new ends.
void let_go_of_moved_pairs(Following& following)
{
    Anchored& kept = following.kept;
    for (const Replacement& replacement : following.replacements)
        (replacement.in_a ? following.dirty_a : following.dirty_b).push_back(replacement.place);
    for (const Touched& t : following.touched) {
        const bool paired = kept.pairs(t.token);
        const Places places = paired ? kept.places_of(t.token) : Places{};
        const bool moved = paired != t.paired || places.in_a != t.places.in_a || places.in_b != t.places.in_b;
        if (!moved)
            continue;
        if (t.left_out) {
            std::erase(kept.left_out, t.token);
        } else if (t.paired) {
            set_anchor(kept, t.places, false);
            following.dirty_a.push_back(t.places.in_a);
            following.dirty_b.push_back(t.places.in_b);
        }
        if (paired)
            following.added.push_back(places);
    }
}

/// The stretch takes its new ends, and its first and last gaps are aligned again where they moved; what lies
/// outside it now is alike.
void take_new_ends(Following& following, Unaligned& unaligned)
{
    Anchored& kept = following.kept;
    const std::array<Span, 2>& before = following.before;
    const std::array<Span, 2>& now = following.now;
    kept.head = following.head;
    kept.tail = following.tail;
    for (auto* const dirty : {&following.dirty_a, &following.dirty_b}) {
        const Span span = now[dirty == &following.dirty_a ? 0 : 1];
        std::erase_if(*dirty, [&](std::size_t place) { return place < span.from || place >= span.to; });
    }
    for (auto [positions, side] : {std::pair{&unaligned.in_old, 0}, std::pair{&unaligned.in_new, 1}}) {
        positions->erase(std::ranges::lower_bound(*positions, now[side].to), positions->end());
        positions->erase(positions->begin(), std::ranges::lower_bound(*positions, now[side].from));
    }
    if (now[0].from != before[0].from) {
        following.dirty_a.push_back(now[0].from);
        following.dirty_b.push_back(now[1].from);
    }
    if (now[0].to != before[0].to) {
        following.dirty_a.push_back(now[0].to - 1);
        following.dirty_b.push_back(now[1].to - 1);
    }
}

/// Each pair that came anchors where it falls between its neighbours on both sides, and is left out where it
/// crosses them: false where its place on side b is an anchor's already.
bool anchor_pairs_added(Following& following)
{
    Anchored& kept = following.kept;
    for (const Places places : following.added) {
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
        following.dirty_a.push_back(places.in_a);
        following.dirty_b.push_back(places.in_b);
    }
    return true;
}

/// Aligns again the gaps that hold a place changed, named by the anchor before them (an anchor changed
/// begins one and ends the one before), and puts what they leave out in `unaligned`.
void align_gaps_changed(Following& following, Unaligned& unaligned)
{
    Anchored& kept = following.kept;
    std::vector<std::optional<std::size_t>> gaps;
    const auto gaps_at = [&](std::size_t place_in_a) {
        gaps.push_back(kept.anchor_before(place_in_a));
        if (kept.partner_of_a[place_in_a] != Anchored::kNone)
            gaps.emplace_back(place_in_a);
    };
    for (const std::size_t place : following.dirty_a)
        gaps_at(place);
    for (const std::size_t place : following.dirty_b) {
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
}

/// Follows the replacements through the kept stretch, whose ends move where the sequences now begin or end
/// alike in more or fewer tokens: answers false where the whole alignment would no longer hold it in place
/// by anchors that are the one longest run of its pairs, and then leaves `kept` spoilt.
bool follow(Anchored& kept, const std::vector<Replacement>& replacements, Unaligned& unaligned)
{
    Following following(kept, replacements);
    if (!take_replacements(following) || !recount(following))
        return false;
    let_go_of_moved_pairs(following);
    take_new_ends(following, unaligned);
    if (!anchor_pairs_added(following) || !kept.anchors_the_one_longest_run())
        return false;
    align_gaps_changed(following, unaligned);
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
