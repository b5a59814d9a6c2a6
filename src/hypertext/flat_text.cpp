#include "hypertext/flat_text.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/text_queries.h"
#include "foundation/ascii.h"
#include "foundation/text.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

constexpr std::size_t kNowhere = std::string_view::npos;

/// The text so far, and the place that a character must have to carry on the last run.
struct FlatBuilder {
    FlatText flat;
    Caret next;
};

/// Appends text without white space, whose first character stands at `place`.
void append_word(FlatBuilder& builder, std::string_view bytes, std::uint32_t characters, Caret place)
{
    FlatText& flat = builder.flat;
    if (flat.runs.empty() || place != builder.next)
        flat.runs.push_back({flat.written.size(), place});
    flat.written += bytes;
    builder.next = {place.node, place.span, place.offset + characters};
}

void append_space(FlatBuilder& builder, Caret place)
{
    const std::string& written = builder.flat.written;
    if (!written.empty() && !written.ends_with(' '))
        append_word(builder, " ", 1, place);
}

/// The bytes and characters from one place up to the next white space.
struct Word {
    std::size_t size = 0;
    std::uint32_t characters = 0;
};

Word word_at(std::string_view text, std::size_t at)
{
    Word word;
    std::size_t end = at;
    for (; end < text.size() && !is_xml_space(text[end]); ++word.characters)
        end += is_ascii(text[end]) ? 1 : utf8_decode(text, end).size;
    word.size = end - at;
    return word;
}

/// Appends the text of a block and a space after it, and answers the place at its end.
Caret append_block(FlatBuilder& builder, NodeView block)
{
    Caret end{block.id};
    for (Caret place{block.id}; place.span < block.spans.size(); ++place.span) {
        const std::string_view text = block.spans[place.span].text;
        place.offset = 0;
        for (std::size_t at = 0; at < text.size();) {
            if (is_xml_space(text[at])) {
                append_space(builder, place);
                ++at;
                ++place.offset;
                continue;
            }
            const Word word = word_at(text, at);
            append_word(builder, text.substr(at, word.size), word.characters, place);
            at += word.size;
            place.offset += word.characters;
        }
        end = place;
    }
    append_space(builder, end);
    return end;
}

/// Where a run ends: at the next, or at the end of the text.
std::size_t run_end(const FlatText& flat, std::vector<FlatRun>::const_iterator run)
{
    return std::next(run) == flat.runs.end() ? flat.written.size() : std::next(run)->from;
}

/// The text of a run.
std::string_view run_text(const FlatText& flat, std::vector<FlatRun>::const_iterator run)
{
    return std::string_view(flat.written).substr(run->from, run_end(flat, run) - run->from);
}

std::string normalize(std::string_view text)
{
    return ascii_lower(collapse_whitespace(text, kXmlSpaces));
}

TextQuote normalized(const TextQuote& quote)
{
    return {normalize(quote.prefix), normalize(quote.start), normalize(quote.end), normalize(quote.suffix)};
}

bool ends_before(std::string_view text, std::size_t position, std::string_view context)
{
    return trimmed_right(text.substr(0, position), " ").ends_with(context);
}

bool starts_after(std::string_view text, std::size_t position, std::string_view context)
{
    return trimmed_left(text.substr(position), " ").starts_with(context);
}

/// Where a quote's key occurs in a text, in order: by searching for it, or from the first few occurrences
/// found beforehand, and past the last of them, if there may be more, by searching on.
class KeyPlaces {
public:
    KeyPlaces(std::string_view text, std::string_view key) : text_(text), key_(key) {}
    KeyPlaces(std::string_view text, std::string_view key, std::span<const std::size_t> known, bool complete)
        : text_(text), key_(key), known_(known), complete_(complete), listed_(true)
    {
    }

    /// The first occurrence at or after `from`.
    std::size_t from(std::size_t from) const
    {
        if (!listed_)
            return text_.find(key_, from);
        if (const auto next = std::ranges::lower_bound(known_, from); next != known_.end())
            return *next;
        return complete_ ? kNowhere : text_.find(key_, from);
    }

private:
    std::string_view text_;
    std::string_view key_;
    std::span<const std::size_t> known_;
    bool complete_ = false;
    bool listed_ = false;
};

std::vector<QuoteMatch> find_passages(std::string_view text, const TextQuote& quote, const KeyPlaces& starts,
                                      std::size_t limit)
{
    std::vector<QuoteMatch> matches;
    // Kept from one occurrence of the start to the next, so that the end is not searched for afresh.
    std::size_t end_at = 0;
    for (std::size_t from = starts.from(0); from != kNowhere && matches.size() < limit;
         from = starts.from(from + 1)) {
        if (const std::size_t after_start = from + quote.start.size(); end_at < after_start)
            end_at = text.find(quote.end, after_start);
        if (end_at == kNowhere)
            break;
        const std::size_t to = end_at + quote.end.size();
        if (ends_before(text, from, quote.prefix) && starts_after(text, to, quote.suffix))
            matches.push_back({from, to});
    }
    return matches;
}

/// What a quote of a position is found by: the context before it, or else the one after it.
std::string_view landmark(const TextQuote& quote)
{
    return quote.prefix.empty() ? quote.suffix : quote.prefix;
}

std::vector<QuoteMatch> find_positions(std::string_view text, const TextQuote& quote,
                                       const KeyPlaces& landmarks, std::size_t limit)
{
    std::vector<QuoteMatch> matches;
    if (landmark(quote).empty())
        return matches;
    for (std::size_t at = landmarks.from(0); at != kNowhere && matches.size() < limit;
         at = landmarks.from(at + 1)) {
        std::size_t position = at + quote.prefix.size();
        if (!starts_after(text, position, quote.suffix))
            continue;
        if (!quote.suffix.empty() && text[position] == ' ')
            ++position;
        matches.push_back({position, position});
    }
    return matches;
}

/// The text that a quote is looked for by.
std::string_view search_key(const TextQuote& quote)
{
    return quote.start.empty() ? landmark(quote) : std::string_view(quote.start);
}

std::vector<QuoteMatch> find_by_key(std::string_view text, const TextQuote& quote, const KeyPlaces& keys,
                                    std::size_t limit)
{
    return quote.start.empty() ? find_positions(text, quote, keys, limit)
                               : find_passages(text, quote, keys, limit);
}

/// Keys are told apart in the one pass over the text by their first bytes, this many; shorter ones are
/// searched for each alone.
constexpr std::size_t kGram = 8;
/// The occurrences of each key that the pass notes; a key that occurs more often is searched for on past
/// them, as one alone is.
constexpr std::size_t kNotedOccurrences = 16;

std::uint64_t gram_at(std::string_view text, std::size_t at)
{
    std::uint64_t gram = 0;
    std::memcpy(&gram, text.data() + at, kGram);
    return gram;
}

/// Where each of many keys of at least `kGram` bytes first occurs in a text, found in one pass over it.
class ManyKeys {
public:
    explicit ManyKeys(std::span<const std::string_view> keys) : keys_(keys), noted_(keys.size())
    {
        for (std::size_t index = 0; index < keys.size(); ++index) {
            if (keys[index].size() < kGram)
                continue;
            const std::uint64_t gram = gram_at(keys[index], 0);
            seen_[bucket(gram)] = true;
            by_gram_[gram].push_back(index);
        }
    }

    void scan(std::string_view text)
    {
        for (std::size_t at = 0; at + kGram <= text.size(); ++at) {
            const std::uint64_t gram = gram_at(text, at);
            if (!seen_[bucket(gram)])
                continue;
            const auto found = by_gram_.find(gram);
            if (found == by_gram_.end())
                continue;
            for (const std::size_t index : found->second)
                if (noted_[index].size() <= kNotedOccurrences && text.substr(at).starts_with(keys_[index]))
                    noted_[index].push_back(at);
        }
    }

    bool searched(std::size_t index) const { return keys_[index].size() >= kGram; }

    KeyPlaces places(std::string_view text, std::size_t index) const
    {
        const std::vector<std::size_t>& noted = noted_[index];
        // One more than is kept is noted, so that a list that reaches it tells that there may be others.
        const bool complete = noted.size() <= kNotedOccurrences;
        return {text, keys_[index], std::span(noted).first(std::min(noted.size(), kNotedOccurrences)),
                complete};
    }

    static std::size_t bucket(std::uint64_t gram) { return (gram * 0x9E3779B97F4A7C15ull) >> (64 - 16); }

private:
    std::span<const std::string_view> keys_;
    std::vector<std::vector<std::size_t>> noted_;
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> by_gram_;
    std::bitset<std::size_t{1} << 16> seen_;
};

}  // namespace

FlatText flatten(const Document& doc, NodeId scope)
{
    return flatten_blocks(doc, text_nodes(doc, scope == kNoNode ? doc.root : scope));
}

FlatText flatten_blocks(const Document& doc, std::span<const NodeId> blocks)
{
    FlatBuilder builder;
    FlatText& flat = builder.flat;
    for (const NodeId id : blocks) {
        const NodeView block = doc.get(id);
        const Caret end = append_block(builder, block);
        if (!block.spans.empty())
            flat.end = end;
    }
    if (flat.written.ends_with(' ')) {
        flat.written.pop_back();
        if (flat.runs.back().from == flat.written.size())
            flat.runs.pop_back();
    }
    flat.text = ascii_lower(flat.written);
    return std::move(builder.flat);
}

Caret flat_place(const FlatText& flat, std::size_t byte)
{
    if (byte >= flat.written.size())
        return flat.end;
    const auto run = std::prev(std::ranges::upper_bound(flat.runs, byte, {}, &FlatRun::from));
    const auto characters =
        static_cast<std::uint32_t>(utf8_char_index(run_text(flat, run), byte - run->from));
    return {run->place.node, run->place.span, run->place.offset + characters};
}

std::size_t flat_offset(const Document& doc, const FlatText& flat, Caret caret)
{
    const auto after = std::ranges::partition_point(
        flat.runs, [&](const FlatRun& run) { return caret_cmp(doc, run.place, caret) < 0; });
    if (after == flat.runs.begin())
        return 0;
    const auto run = std::prev(after);
    // A run that begins before the caret lies wholly before it, unless the caret is in the same span.
    if (caret.node != run->place.node || caret.span != run->place.span)
        return run_end(flat, run);
    return run->from + utf8_byte_offset(run_text(flat, run), caret.offset - run->place.offset);
}

std::optional<QuoteReach> quote_reach(const TextQuote& quote)
{
    const TextQuote wanted = normalized(quote);
    if (!wanted.end.empty())
        return std::nullopt;
    // A context is read past one space beside the passage, as `ends_before` and `starts_after` read it.
    return QuoteReach{wanted.prefix.size() + 1, wanted.start.size(), wanted.suffix.size() + 1};
}

std::vector<QuoteMatch> find_quote(const FlatText& flat, const TextQuote& quote, std::size_t limit)
{
    return find_normalized_quote(flat, normalized(quote), limit);
}

TextQuote normalized_quote(const TextQuote& quote)
{
    return normalized(quote);
}

std::vector<QuoteMatch> find_normalized_quote(const FlatText& flat, const TextQuote& quote, std::size_t limit)
{
    return find_by_key(flat.text, quote, KeyPlaces(flat.text, search_key(quote)), limit);
}

std::vector<std::vector<QuoteMatch>>
find_normalized_quotes(const FlatText& flat, std::span<const TextQuote> quotes, std::size_t limit)
{
    std::vector<std::string_view> keys;
    for (const TextQuote& quote : quotes)
        keys.push_back(search_key(quote));
    ManyKeys many(keys);
    many.scan(flat.text);
    std::vector<std::vector<QuoteMatch>> matches;
    for (std::size_t index = 0; index < quotes.size(); ++index) {
        const KeyPlaces places =
            many.searched(index) ? many.places(flat.text, index) : KeyPlaces(flat.text, keys[index]);
        matches.push_back(find_by_key(flat.text, quotes[index], places, limit));
    }
    return matches;
}

QuoteKeys::QuoteKeys(std::span<const TextQuote> quotes) : buckets_(std::size_t{1} << 16)
{
    for (std::size_t index = 0; index < quotes.size(); ++index) {
        const std::string_view key = search_key(quotes[index]);
        if (key.size() < kGram) {
            short_.push_back(index);
            continue;
        }
        const std::uint64_t gram = gram_at(key, 0);
        grams_.emplace_back(gram, index);
        buckets_[ManyKeys::bucket(gram)] = true;
    }
    std::ranges::sort(grams_);
}

std::vector<QuoteKeys::Held> QuoteKeys::held_in(const FlatText& flat, std::span<const TextQuote> quotes,
                                                std::size_t limit) const
{
    // A quote is matched only where its key stands, so those whose keys the text does not hold are passed.
    const std::string_view text = flat.text;
    std::vector<std::size_t> candidates = short_;
    for (std::size_t at = 0; at + kGram <= text.size(); ++at) {
        const std::uint64_t gram = gram_at(text, at);
        if (!buckets_[ManyKeys::bucket(gram)])
            continue;
        const auto [first, last] =
            std::equal_range(grams_.begin(), grams_.end(), std::pair{gram, std::size_t{0}},
                             [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto each = first; each != last; ++each)
            if (text.substr(at).starts_with(search_key(quotes[each->second])))
                candidates.push_back(each->second);
    }
    std::ranges::sort(candidates);
    const auto [repeated, end] = std::ranges::unique(candidates);
    candidates.erase(repeated, end);
    std::vector<Held> held;
    for (const std::size_t quote : candidates)
        if (std::vector<QuoteMatch> matches = find_normalized_quote(flat, quotes[quote], limit);
            !matches.empty())
            held.push_back({quote, std::move(matches)});
    return held;
}

}  // namespace quorvel
