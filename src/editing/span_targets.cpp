/*
 * Splits typed link and citation targets into their parts, and makes suggestions for them from
 * selected words. Parsing answers views into the caller's text, while suggestions are new strings.
 */
#include "editing/span_targets.h"

#include <cstddef>

#include "foundation/text.h"

namespace quorvel {
namespace {

constexpr std::string_view kRelClause = "rel=";
constexpr std::string_view kBeforeRelClause = " \t{";
constexpr std::size_t kLongestSuggestedKey = 32;

/// A "rel=" within the address, as in "watch?rel=0", is not the clause.
std::size_t find_rel_clause(std::string_view text)
{
    std::size_t at = text.find(kRelClause);
    while (at != std::string_view::npos && at > 0 && !is_one_of(text[at - 1], kBeforeRelClause))
        at = text.find(kRelClause, at + 1);
    return at;
}

}  // namespace

TypedLink parse_typed_link(std::string_view text)
{
    const std::size_t clause = find_rel_clause(text);
    if (clause == std::string_view::npos)
        return {.href = text, .rel = {}};
    // In "a.html {rel=next}" the clause is at 8; trimming "a.html {" leaves "a.html", and "next}"
    // is cut at the brace.
    return {.href = trimmed_right(text.substr(0, clause), kBeforeRelClause),
            .rel = before_any(trimmed_left(text.substr(clause + kRelClause.size())), " \t}")};
}

std::string_view parse_typed_citation_key(std::string_view text)
{
    // The order matters: "cite:#key" loses both prefixes, but "#cite:key" keeps "cite:key".
    consume_prefix(text, "cite:");
    consume_prefix(text, "#");
    return text;
}

std::string suggest_link_target(std::string_view words)
{
    return "#" + collapse_whitespace(words);
}

std::string suggest_citation_key(std::string_view words)
{
    std::string spelled;
    // Working byte by byte leaves pure ASCII, so the cut to length cannot split a character. "Foo
    // Bar!" becomes "foo-bar-", then "foo-bar".
    for (const char c : words)
        spelled += is_ascii_alnum(c) ? ascii_lower(c) : '-';
    const std::string_view key = trimmed(spelled, "-").substr(0, kLongestSuggestedKey);
    return std::string(key.empty() ? kDefaultCitationKey : key);
}

}  // namespace quorvel
