#include "hypertext/flat_text.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <utility>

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
Caret append_block(FlatBuilder& builder, const Node& block)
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

std::vector<QuoteMatch> find_passages(std::string_view text, const TextQuote& quote, std::size_t limit)
{
    std::vector<QuoteMatch> matches;
    // Kept from one occurrence of the start to the next, so that the end is not searched for afresh.
    std::size_t end_at = 0;
    for (std::size_t from = text.find(quote.start); from != kNowhere && matches.size() < limit;
         from = text.find(quote.start, from + 1)) {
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

std::vector<QuoteMatch> find_positions(std::string_view text, const TextQuote& quote, std::size_t limit)
{
    const std::string_view landmark = quote.prefix.empty() ? quote.suffix : quote.prefix;
    std::vector<QuoteMatch> matches;
    if (landmark.empty())
        return matches;
    for (std::size_t at = text.find(landmark); at != kNowhere && matches.size() < limit;
         at = text.find(landmark, at + 1)) {
        std::size_t position = at + quote.prefix.size();
        if (!starts_after(text, position, quote.suffix))
            continue;
        if (!quote.suffix.empty() && text[position] == ' ')
            ++position;
        matches.push_back({position, position});
    }
    return matches;
}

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
        const Node& block = doc.get(id);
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
    return quote.start.empty() ? find_positions(flat.text, quote, limit)
                               : find_passages(flat.text, quote, limit);
}

}  // namespace quorvel
