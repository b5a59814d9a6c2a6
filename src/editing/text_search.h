#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/caret.h"

// Search without regard to case. A match may cross spans but never blocks, and blocks at or under a node of
// `skip` are not searched.

namespace quorvel {

/// A code point as it is compared: Latin, Greek and Cyrillic in lower case.
char32_t fold_code_point(char32_t code_point);

/// The text as it is compared, code point for code point.
std::u32string fold_text(std::string_view text);

/// The first match that begins at or after the caret, going round the end of the document.
std::optional<Selection> find_next(const Document& doc, std::string_view needle, Caret from,
                                   std::span<const NodeId> skip = {});

/// The last match that ends at or before the caret, going round the start of the document.
std::optional<Selection> find_prev(const Document& doc, std::string_view needle, Caret from,
                                   std::span<const NodeId> skip = {});

/// The first `limit` matches, none overlapping another.
std::vector<Selection> find_ranges(const Document& doc, std::string_view needle, std::size_t limit,
                                   std::span<const NodeId> skip = {});

/// Where the matches of `find_ranges` begin.
std::vector<Caret> find_all(const Document& doc, std::string_view needle, std::size_t limit,
                            std::span<const NodeId> skip = {});

/// Whether exactly a match is selected.
bool is_match(const Document& doc, std::string_view needle, const Selection& selection);

enum class SearchDirection : std::uint8_t { Backward, Forward };

/// The end of a selection from which a search goes on.
Caret find_origin(const Document& doc, const Selection& selection, SearchDirection direction);

/// Replaces a selection within one block by text in the style of its first character, and collapses it to
/// the end of that text. One that touches an image, a formula or a footnote reference is refused.
bool replace_match(Document& doc, Selection& match, std::string_view replacement);

/// Replaces every match that `replace_match` would, and counts them. A replacement is never searched again.
std::size_t replace_all(Document& doc, std::string_view needle, std::string_view replacement,
                        std::span<const NodeId> skip = {});

/// The same, and `caret` keeps its place in the text around the edits: one inside a match goes to the end
/// of its replacement.
std::size_t replace_all(Document& doc, std::string_view needle, std::string_view replacement, Caret& caret,
                        std::span<const NodeId> skip = {});

}  // namespace quorvel
