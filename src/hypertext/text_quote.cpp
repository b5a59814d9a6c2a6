/*
 * Reads and writes a quote as fields between commas, where a dash ending the first field or
 * beginning the last marks it as context. Parsing splits before it decodes, and formatting escapes
 * commas, dashes and ampersands within the words, so they are not taken for marks.
 */
#include "hypertext/text_quote.h"

#include <span>
#include <vector>

#include "foundation/percent_coding.h"
#include "foundation/text.h"
#include "hypertext/locator.h"

namespace quorvel {
namespace {

std::string quote_encode(std::string_view text)
{
    return percent_encode_unless(text, [](char c) { return stands_in_selector(c) && !is_one_of(c, ",-&"); });
}

bool is_well_formed(const TextQuote& quote)
{
    const bool has_context = !quote.prefix.empty() || !quote.suffix.empty();
    // An end needs a start; without either, some context must fix the position.
    return !quote.start.empty() || (quote.end.empty() && has_context);
}

}  // namespace

std::optional<TextQuote> parse_text_quote(std::string_view text)
{
    std::vector<std::string_view> all_fields = split(text, ',');
    std::span<std::string_view> fields = all_fields;

    TextQuote quote;
    // A lone field is the start even if it ends in a dash, so one field is left in any case.
    if (fields.size() > 1 && consume_suffix(fields.front(), "-")) {
        quote.prefix = percent_decode(fields.front());
        fields = fields.subspan(1);
    }
    if (fields.size() > 1 && consume_prefix(fields.back(), "-")) {
        quote.suffix = percent_decode(fields.back());
        fields = fields.first(fields.size() - 1);
    }
    if (fields.size() > 2)
        return std::nullopt;
    quote.start = percent_decode(fields.front());
    if (fields.size() == 2)
        quote.end = percent_decode(fields.back());
    return is_well_formed(quote) ? std::optional(quote) : std::nullopt;
}

std::string format_text_quote(const TextQuote& quote)
{
    // A position keeps both marks and an empty start between them, as in "a-,,-b"; from "a-,-b"
    // the second field would be read as the start.
    const bool is_position = quote.start.empty();
    std::string text;
    if (is_position || !quote.prefix.empty())
        text += quote_encode(quote.prefix) + "-,";
    text += quote_encode(quote.start);
    if (!quote.end.empty())
        text += "," + quote_encode(quote.end);
    if (is_position || !quote.suffix.empty())
        text += ",-" + quote_encode(quote.suffix);
    return text;
}

}  // namespace quorvel
