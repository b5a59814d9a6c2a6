#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "document/node.h"

namespace quorvel {

/// What Org trims from the ends of a text.
inline constexpr std::string_view kOrgSpaces = " \t\r";

/// The characters that may open a construct: math, links, footnote references and emphasis.
inline constexpr std::string_view kOrgOpeners = "$\\[*/+=~";

/// The characters that open constructs which only Org's own readers know: underline, targets, macros and
/// export snippets. They are guarded as openers are, for those readers' sake.
inline constexpr std::string_view kOrgForeignOpeners = "_<{@";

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

/// Whether Org's own readers let emphasis open after this character: a blank or any of "-('\"{".
constexpr bool org_emphasis_opens_after(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '-' || c == '(' || c == '\'' || c == '"' || c == '{';
}

/// Whether the text ends with a word that opens inline code when "_" follows it.
bool ends_with_org_inline_code_word(std::string_view text);

/// Appends the runs of Org text to a node. What forms no construct is plain text.
void parse_org_inlines(Node& node, std::string_view text);

/// The target that a link to `href` is written with, so that Org's readers and this one take it for what it
/// is: a relative path gets "file:" before it, and the link must then have a description, which is where
/// this reader looks for it.
std::string org_link_target(std::string_view href);

/// Removes a leading "[fn:label]" and answers the label.
std::optional<std::string_view> take_org_footnote_label(std::string_view& text);

}  // namespace quorvel
