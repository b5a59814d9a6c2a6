#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::xml {

/// Where text stands, which decides how it is escaped.
enum class Place { Content, AttributeValue };

/// Whether XML 1.0 allows the character in a document.
bool is_allowed(char32_t code_point);

/// Whether the text is strict UTF-8 of allowed characters.
bool is_valid_text(std::string_view text);

/// The text with U+FFFD for each byte at which no allowed character starts.
std::string repaired(std::string_view text);

/// Appends valid text so that a reader gets back the same bytes.
void append_escaped(std::string& out, std::string_view text, Place place);

/// The character of one of the five predefined entities, such as "amp".
std::optional<char> entity_character(std::string_view name);

}  // namespace quorvel::xml
