#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Questions about HTML that are answered from its text, without a tree. `attrs` is the text of one start
// tag, whole or from after its name. Attribute names match in any case, and the first of a name counts.

namespace quorvel {

/// The value of an attribute as it is written; empty but present for an attribute without a value.
std::optional<std::string_view> find_attr(std::string_view attrs, std::string_view name);

/// The value of an attribute with its character references decoded; empty when there is none.
std::string html_attr(std::string_view attrs, std::string_view name);

/// `html_attr` in lower case, for values that are keywords.
std::string html_keyword_attr(std::string_view attrs, std::string_view name);

/// Whether the tag has the attribute, with or without a value.
bool html_has_attr(std::string_view attrs, std::string_view name);

/// Whether one of the words of the class attribute is exactly `name`.
bool html_has_class(std::string_view attrs, std::string_view name);

/// The candidate of a srcset that best suits a screen, as it is written; empty when none does.
std::string html_srcset_pick(std::string_view srcset);

/// The address of an image, from its responsive, plain or lazy-loading attributes.
std::string html_img_src(std::string_view attrs);

/// The position of the ">" that ends the tag whose "<" is at `start`, or `npos`.
std::size_t html_tag_end(std::string_view html, std::size_t start);

/// The position just past the end tag of the element with this lower-case name whose content begins at
/// `content_start`; the size of the text when it has none.
std::size_t html_element_end(std::string_view html, std::size_t content_start, std::string_view name);

/// The text of a fragment on one line: no tags, references decoded, white space collapsed.
std::string html_to_plain(std::string_view html);

}  // namespace quorvel
