/*
 * Looks for the message that a quote was taken from, and turns the match into places in the
 * document. `find_source` tries three searches in turn and stops at the first that answers. Each
 * asks the kept postings which messages can hold the quote, by its rarest word or by its trigrams,
 * and matches the quote against the text of those alone. The approximate search counts in
 * `shared_trigrams_`, which has to be zero between searches.
 */
#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "hypertext/quote_linker.h"

// Where a quote comes from: the messages that hold its words, in the order of the chain of answers from the
// message that quotes, and then the others nearest first; exactly, among what they quote too, or nearly.

namespace quorvel::quoting {

// Takes every third entry of `quote.words` within each piece, starting anew at each. A first piece
// of seven words gives entries 0, 3 and 6, and the next piece starts at 7. A piece under three
// words gives none but still moves the start on.
std::vector<Key> trigram_cover(const Quote& quote)
{
    std::vector<Key> cover;
    std::size_t first = 0;
    for (const Index& piece : quote.pieces) {
        const std::size_t words =
            piece.text().empty() ? 0 : 1 + static_cast<std::size_t>(std::ranges::count(piece.text(), U' '));
        if (words >= 3)
            for (std::size_t at = first; at < first + words && at < quote.words.size(); at += 3)
                cover.push_back(quote.words[at]);
        first += words;
    }
    return cover;
}

std::optional<Source> Linker::find_source(MessageIndex quoting, const Quote& quote)
{
    if (!is_at_least(quote, kLinkable))
        return std::nullopt;
    // A message's own words are tried before those it quotes, so that a passage is put down to one
    // that wrote it rather than one that passed it on.
    if (auto source = find_exact(quoting, quote))
        return source;
    if (auto source = find_requoted(quoting, quote))
        return source;
    return is_at_least(quote, kApproximable) ? find_approximate(quoting, quote) : std::nullopt;
}

std::vector<MessageIndex> Linker::indices_of(Key key, const KeptPostings& postings) const
{
    std::vector<MessageIndex> indices;
    postings.for_each(key, [&](NodeId id) {
        // A node without an index is passed over. The rest come in the order of the postings, so
        // callers put them in their own.
        if (const MessageIndex index = index_of_node(id); index != kNoMessage)
            indices.push_back(index);
    });
    return indices;
}

namespace {

/// Calls `found` with the candidates in the order that `before` sorts them, until it answers a source. Only
/// those tried are put in order, as a word that every message holds makes every message a candidate and
/// mostly the first few answer.
template <typename Candidate, typename Before, typename Try>
std::optional<Source> first_in_order(std::vector<Candidate> candidates, Before before, Try found)
{
    // A standard heap has its greatest on top, so the order is turned round to have the first
    // candidate there. Each `pop_heap` moves it to the end of a range that then shrinks by one.
    const auto after = [&](const Candidate& a, const Candidate& b) { return before(b, a); };
    std::ranges::make_heap(candidates, after);
    for (auto end = candidates.end(); end != candidates.begin(); --end) {
        std::ranges::pop_heap(candidates.begin(), end, after);
        if (std::optional<Source> source = found(*(end - 1)))
            return source;
    }
    return std::nullopt;
}

/// The fewest trigrams whose count reaches `enough`.
std::size_t least_reaching(float enough)
{
    std::size_t least = 0;
    // Compared as floats, as `find_approximate` compares the counts, so that both agree at the
    // border: 4.2 gives 5, and 4.0 gives 4.
    while (static_cast<float>(least) < enough)
        ++least;
    return least;
}

}  // namespace

// Takes the smaller index from the larger, so that no distance falls below zero. Of two equally
// far the lower index is nearer: from 10, message 8 comes before 12.
bool Linker::nearer(MessageIndex quoting, MessageIndex a, MessageIndex b) const
{
    const MessageIndex to_a = a < quoting ? quoting - a : a - quoting;
    const MessageIndex to_b = b < quoting ? quoting - b : b - quoting;
    return to_a != to_b ? to_a < to_b : a < b;
}

// Tries the messages of the chain that hold the word, in chain order, by whichever way has less to
// go through. A chain of 5 with 300 holders is walked, asking of each message whether it holds the
// word; for a chain of 300 with 5 holders, the holders are ranked, and those outside the chain
// dropped.
template <typename Holds, typename Holders, typename Try>
std::optional<Source> Linker::first_answered(MessageIndex quoting, std::size_t holder_count, Holds holds,
                                             Holders holders, Try found) const
{
    std::optional<Source> source;
    std::size_t rank = 0;
    if (replies_.count(quoting) <= holder_count) {
        replies_.walk(quoting, [&](MessageIndex candidate) {
            if (holds(candidate))
                source = found(candidate, rank);
            // Messages that lack the word count too, so that the rank is the place in the whole
            // chain.
            ++rank;
            return source.has_value();
        });
        return source;
    }
    std::vector<std::pair<std::size_t, MessageIndex>> ranked;
    for (const MessageIndex candidate : holders())
        if (const std::optional<std::size_t> at = replies_.rank(quoting, candidate))
            ranked.emplace_back(*at, candidate);
    return first_in_order(std::move(ranked), std::less{},
                          [&](const std::pair<std::size_t, MessageIndex>& ranked_one) {
                              return found(ranked_one.second, ranked_one.first);
                          });
}

std::optional<Source> Linker::find_exact(MessageIndex quoting, const Quote& quote) const
{
    // An exact match needs all the words, so the rarest leaves the fewest messages to try, and
    // where none holds it there is nothing to find.
    const Key word = rarest(quote.words, [&](Key key) { return own_words_.count(key); });
    const std::size_t count = own_words_.count(word);
    if (count == 0)
        return std::nullopt;
    const auto found = [&](MessageIndex candidate, std::size_t rank) -> std::optional<Source> {
        const std::u32string& text = by_index_[candidate]->own_text;
        if (text.empty())
            return std::nullopt;
        if (const std::optional<Match> match = match_exact(quote, text))
            return Source{candidate, *match, LineChoice::Own, rank == 0};
        return std::nullopt;
    };
    std::optional<Source> source = first_answered(
        quoting, count,
        [&](MessageIndex candidate) { return own_words_.holds(word, by_index_[candidate]->node); },
        [&] { return indices_of(word, own_words_); }, found);
    if (source || !is_at_least(quote, kDistinctive))
        return source;
    // The others, nearest first; those of the chain were tried above.
    const auto other = [&](MessageIndex candidate) -> std::optional<Source> {
        if (candidate == quoting || replies_.rank(quoting, candidate).has_value())
            return std::nullopt;
        return found(candidate, 1);
    };
    // Where many messages hold the word, the nearest of them are met by looking outwards from the quote,
    // for no longer than listing them all would take.
    const auto messages = static_cast<MessageIndex>(by_index_.size());
    // Each distance takes at most two look-ups, so 80 holders allow distances up to 10 and 20
    // look-ups. With fewer than 8 holders the loop does not run.
    const std::size_t reach = count / 8;
    MessageIndex distance = 1;
    for (; distance <= reach; ++distance) {
        if (distance > quoting && quoting + distance >= messages)
            return std::nullopt;
        // The lower index goes first, as `nearer` settles a tie, so that this loop and the sorted
        // rest follow one order.
        for (const bool below : {true, false}) {
            if (below ? distance > quoting : quoting + distance >= messages)
                continue;
            const MessageIndex candidate = below ? quoting - distance : quoting + distance;
            if (!own_words_.holds(word, by_index_[candidate]->node))
                continue;
            if (std::optional<Source> source = other(candidate))
                return source;
        }
    }
    std::vector<MessageIndex> farther = indices_of(word, own_words_);
    // The loop has dealt with all holders nearer than `distance`. Where it did not run, `distance`
    // is 1 and this takes out just the quoting message.
    std::erase_if(farther, [&](MessageIndex candidate) {
        return (candidate < quoting ? quoting - candidate : candidate - quoting) < distance;
    });
    return first_in_order(
        std::move(farther), [&](MessageIndex a, MessageIndex b) { return nearer(quoting, a, b); }, other);
}

// Matches against the text of each message together with what it quotes, and within the chain
// alone.
std::optional<Source> Linker::find_requoted(MessageIndex quoting, const Quote& quote)
{
    const auto count = [&](Key key) { return own_words_.count(key) + quoted_words_.count(key); };
    const Key word = rarest(quote.words, count);
    if (count(word) == 0)
        return std::nullopt;
    const auto holds = [&](MessageIndex candidate) {
        const NodeId node = by_index_[candidate]->node;
        return own_words_.holds(word, node) || quoted_words_.holds(word, node);
    };
    const auto holders = [&] {
        std::vector<MessageIndex> indices = indices_of(word, own_words_);
        std::ranges::move(indices_of(word, quoted_words_), std::back_inserter(indices));
        // A message may hold the word both ways; sorting brings its two entries together, so that
        // it is tried once.
        std::ranges::sort(indices);
        indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
        return indices;
    };
    return first_answered(quoting, count(word), holds, holders,
                          [&](MessageIndex candidate, std::size_t) -> std::optional<Source> {
                              const std::u32string& text = full_text(*doc_, *by_index_[candidate]);
                              if (text.empty())
                                  return std::nullopt;
                              if (const std::optional<Match> match = match_exact(quote, text))
                                  return Source{candidate, *match, LineChoice::WithQuoted};
                              return std::nullopt;
                          });
}

// Leaves the count of each message it answers in `shared_trigrams_`, which must be zero on entry
// and which the caller must clear. Some of them may fall short of `enough`, so the caller has to
// sift them.
std::vector<MessageIndex> Linker::sharing_trigrams(MessageIndex quoting, const Quote& quote, float enough)
{
    std::vector<MessageIndex> sharing;
    const std::size_t least = least_reaching(enough);
    if (quote.trigrams.empty() || least > quote.trigrams.size())
        return sharing;
    // A message that holds `least` of the trigrams lacks no more than the rest, and so holds one of any
    // `size - least + 1` of them: where the rarest so many are held by few, only those few messages are
    // counted, each by looking its trigrams up.
    std::vector<std::pair<std::size_t, Key>> held;
    held.reserve(quote.trigrams.size());
    std::size_t all = 0;
    for (const Key key : quote.trigrams) {
        held.emplace_back(trigrams_.count(key), key);
        all += held.back().first;
    }
    // With 10 trigrams and 4 needed, this is 7: a message with none of those 7 holds at most 3.
    const std::size_t seeds = held.size() - least + 1;
    std::ranges::nth_element(held, held.begin() + static_cast<std::ptrdiff_t>(seeds - 1));
    held.resize(seeds);
    std::size_t seeded = 0;
    for (const auto& [count, key] : held)
        seeded += count;
    // A look-up costs about as much as reading a few holders of each trigram.
    constexpr std::size_t kHoldersALookUpReads = 8;
    // Say 10 trigrams have 10000 holders in all. Seeds with 100 holders come to 100 * 10 * 8 =
    // 8000, so look-ups are used; with 200 they come to 16000, and every list is read instead.
    if (seeded * quote.trigrams.size() * kHoldersALookUpReads > all) {
        for (const Key key : quote.trigrams)
            trigrams_.for_each(key, [&](NodeId id) {
                const MessageIndex holder = index_of_node(id);
                // The step up from zero is what lists a holder, so it is listed once however many
                // trigrams it shares.
                if (holder != kNoMessage && holder != quoting && shared_trigrams_[holder]++ == 0)
                    sharing.push_back(holder);
            });
        return sharing;
    }
    for (const auto& [count, key] : held)
        trigrams_.for_each(key, [&](NodeId id) {
            const MessageIndex holder = index_of_node(id);
            if (holder == kNoMessage || holder == quoting || shared_trigrams_[holder] != 0)
                return;
            // A mark for now, so that a holder met again under another seed is not listed twice;
            // the true count replaces it below.
            shared_trigrams_[holder] = 1;
            sharing.push_back(holder);
        });
    for (const MessageIndex holder : sharing)
        shared_trigrams_[holder] = static_cast<std::uint32_t>(std::ranges::count_if(
            quote.trigrams, [&](Key key) { return trigrams_.holds(key, by_index_[holder]->node); }));
    return sharing;
}

std::optional<Source> Linker::find_approximate(MessageIndex quoting, const Quote& quote)
{
    const float enough = kLeastFuzzyScore * static_cast<float>(quote.trigrams.size());
    // Counted only for the messages that may hold enough of the quote's trigrams, and cleared after.
    const std::vector<MessageIndex> sharing = sharing_trigrams(quoting, quote, enough);
    std::vector<std::pair<std::size_t, MessageIndex>> primary;
    std::vector<MessageIndex> others;
    for (const MessageIndex candidate : sharing) {
        if (static_cast<float>(shared_trigrams_[candidate]) >= enough) {
            if (const std::optional<std::size_t> rank = replies_.rank(quoting, candidate))
                primary.emplace_back(*rank, candidate);
            else
                others.push_back(candidate);
        }
        // Cleared for those that fell short too, as the next search would add to whatever is left.
        shared_trigrams_[candidate] = 0;
    }
    std::ranges::sort(primary);
    std::ranges::sort(others, [&](MessageIndex a, MessageIndex b) { return nearer(quoting, a, b); });

    std::optional<Source> best;
    const auto try_candidate = [&](MessageIndex candidate) {
        const std::optional<Match> match = match_fuzzy(quote, by_index_[candidate]->own_text);
        // A later candidate has to win by more than the tolerance, so in a near tie the earlier
        // stays: those of the chain before the others, and the nearer before the farther.
        if (match && (!best || match->score > best->match.score + kScoreTolerance))
            best = Source{candidate, *match};
    };
    for (const auto& [rank, candidate] : primary)
        try_candidate(candidate);
    for (const MessageIndex candidate : others)
        try_candidate(candidate);
    return best;
}

QuoteLink Linker::make_link(const Document& doc, const Message& message, const Quote& quote,
                            const Source& source) const
{
    const NodeId source_node = by_index_[source.message]->node;
    // The match's offsets count in the text of the lines chosen for it, so the same choice is
    // collected again, or they would point elsewhere.
    const Index source_text = index_of(collect_lines(doc, source_node), source.lines, Places::Kept);
    const Index& last_piece = quote.pieces.back();
    // An extract from 5 to 12 ends after character 11, not before character 12, which may stand in
    // another block or not exist. So neither the extract nor the quote's last piece may be empty.
    return {
        .message = message.node,
        .quote_start = quote.pieces.front().before(0),
        .quote_end = last_piece.after(last_piece.text().size() - 1),
        .source = source_node,
        .source_start = source_text.before(source.match.extract.start),
        .source_end = source_text.after(source.match.extract.end - 1),
        .score = source.match.score,
        .in_quoted = source.lines == LineChoice::WithQuoted,
    };
}

}  // namespace quorvel::quoting
