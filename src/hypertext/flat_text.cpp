#include "hypertext/flat_text.h"

#include <string_view>

#include "document/text_queries.h"
#include "foundation/text.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

constexpr std::size_t kNowhere = std::string_view::npos;

void append_character(FlatText& flat, std::string_view bytes, Caret place)
{
    flat.written += bytes;
    flat.map.insert(flat.map.end(), bytes.size(), place);
}

void append_space(FlatText& flat, Caret place)
{
    if (!flat.written.empty() && !flat.written.ends_with(' '))
        append_character(flat, " ", place);
}

void append_block(FlatText& flat, const Node& block)
{
    for (Caret place{block.id}; place.span < block.spans.size(); ++place.span) {
        const std::string_view text = block.spans[place.span].text;
        place.offset = 0;
        for (std::size_t at = 0; at < text.size(); ++place.offset) {
            const std::size_t size = utf8_decode(text, at).size;
            if (is_xml_space(text[at]))
                append_space(flat, place);
            else
                append_character(flat, text.substr(at, size), place);
            at += size;
        }
    }
    append_space(flat, caret_at_end(block));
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
    FlatText flat;
    Caret end;
    for (const NodeId id : text_nodes(doc, scope == kNoNode ? doc.root : scope)) {
        const Node& block = doc.get(id);
        append_block(flat, block);
        if (!block.spans.empty())
            end = caret_at_end(block);
    }
    if (flat.written.ends_with(' ')) {
        flat.written.pop_back();
        flat.map.pop_back();
    }
    flat.map.push_back(end);
    flat.text = ascii_lower(flat.written);
    return flat;
}

std::vector<QuoteMatch> find_quote(const FlatText& flat, const TextQuote& quote, std::size_t limit)
{
    const TextQuote wanted = normalized(quote);
    return wanted.start.empty() ? find_positions(flat.text, wanted, limit)
                                : find_passages(flat.text, wanted, limit);
}

}  // namespace quorvel
