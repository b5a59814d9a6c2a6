#pragma once

#include <string>
#include <string_view>

namespace quorvel {

/// The text with its numeric and common named references in UTF-8. An unknown name, or a reference
/// without its ";", stays as written.
std::string html_decode_entities(std::string_view text);

/// Escapes "&", "<" and ">", for the content of an HTML or XML element.
std::string escape_html_text(std::string_view text);

/// Escapes both kinds of quotation mark as well, for an attribute value.
std::string escape_html_attribute(std::string_view text);

}  // namespace quorvel
