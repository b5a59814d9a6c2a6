#pragma once

#include <optional>
#include <string_view>

#include "document/node.h"

namespace quorvel {

/// What Org trims from the ends of a text.
inline constexpr std::string_view kOrgSpaces = " \t\r";

/// The characters that may open a construct: math, links, footnote references and emphasis.
inline constexpr std::string_view kOrgOpeners = "$\\[*/+=~";

/// Org has no escapes, so a zero-width space stands in for one. Written after a character that would open a
/// construct, it keeps that a character; written before a marker within emphasis, it keeps the marker from
/// closing it. The reader drops it in both places.
inline constexpr std::string_view kOrgGuard = "\u200B";

/// Written before an emphasis marker that follows a letter, a word joiner lets it open all the same.
inline constexpr std::string_view kOrgJoiner = "\u2060";

/// The guard written after an opener. Org's own readers take a zero-width space for a blank, before which
/// a "$" may end a formula, and a word joiner for a letter, before which it cannot: so a "$" has that.
constexpr std::string_view org_guard_after(char opener)
{
    return opener == '$' ? kOrgJoiner : kOrgGuard;
}

/// Whether an emphasis marker opens after this character, when the reader is looking there.
constexpr bool org_emphasis_may_follow(char c)
{
    return c == ' ' || c == '\t' || c == '(' || c == '[';
}

/// Whether the reader, reading plain text, stops to look at an emphasis marker after this character.
constexpr bool org_emphasis_is_sought_after(char c)
{
    return c == ' ' || c == '\t' || c == '(';
}

/// Appends the runs of Org text to a node. What forms no construct is plain text.
void parse_org_inlines(Node& node, std::string_view text);

/// Removes a leading "[fn:label]" and answers the label.
std::optional<std::string_view> take_org_footnote_label(std::string_view& text);

}  // namespace quorvel
