/*
 * Picks an address out of dropped text by testing it line by line until one qualifies. A line
 * qualifies as a local file, as a web or Gemini address with a host, or as one with a native
 * prefix and something after it. Other lines, such as the "#" comments of a URI list, are passed
 * over.
 */
#include "foundation/dropped_address.h"

#include <algorithm>

#include "foundation/paths.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

constexpr std::string_view kSchemesWithHost[] = {"http://", "https://", "gemini://"};

constexpr std::string_view kNativePrefixes[] = {
    "hn:",       "reddit:",        "lemmy:", "matrix:",      "discourse:", "lobsters:",
    "fourchan:", "stackexchange:", "bsky:",  "flarum:",      "lesswrong:", "news:",
    "nntp:",     "nntps:",         "snews:", "nostr:",       "wikipedia:", "feed:",
    "sitemap:",  "search:",        "db:",    "db-original:", "draft:",
};

/// What follows the first of the prefixes that the line has; empty when it has none.
std::string_view after_any_prefix(std::string_view line, WordList prefixes)
{
    for (std::string_view prefix : prefixes) {
        if (consume_prefix(line, prefix))
            return line;
    }
    return {};
}

bool names_a_host(std::string_view line)
{
    const std::string_view rest = after_any_prefix(line, kSchemesWithHost);
    return !rest.empty() && !is_one_of(rest.front(), "#/?");
}

std::string address_in_line(std::string_view line)
{
    // The caller has trimmed the ends, so a space found here lies within the line, as in prose.
    if (std::ranges::any_of(line, [](char c) { return c == ' ' || is_ascii_control(c); }))
        return {};
    if (line.starts_with("file://"))
        return file_url_path(line);
    if (names_a_host(line) || !after_any_prefix(line, kNativePrefixes).empty())
        return std::string(line);
    return {};
}

}  // namespace

std::string dropped_navigation_target(std::string_view text)
{
    while (!text.empty()) {
        std::string address = address_in_line(trimmed(take_line(text), kXmlSpaces));
        // A file address whose path comes back empty doesn't end the search.
        if (!address.empty())
            return address;
    }
    return {};
}

}  // namespace quorvel
