#pragma once

#include <string>
#include <string_view>

// The targets of links and citations, as the user types them.

namespace quorvel {

/// Views into the typed text.
struct TypedLink {
    std::string_view href;
    std::string_view rel;  ///< Empty when none was given.
};

/// Reads "target", "target rel=word" or "target {rel=word}".
TypedLink parse_typed_link(std::string_view text);

/// The key in "key", "#key", "cite:key" or "cite:#key".
std::string_view parse_typed_citation_key(std::string_view text);

/// An anchor named by these words, on one line, as a one-line prompt can show and edit it.
std::string suggest_link_target(std::string_view words);

/// The key of a citation or reference that nothing else names.
inline constexpr std::string_view kDefaultCitationKey = "key";

/// A short key of lower-case letters, digits and hyphens for a citation of these words.
std::string suggest_citation_key(std::string_view words);

}  // namespace quorvel
