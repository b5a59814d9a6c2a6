#pragma once

#include <optional>
#include <string>
#include <string_view>

// Text between double quotes, in which a backslash makes the next byte literal.

namespace quorvel {

/// The text in quotes, with a backslash before each quote and backslash.
std::string backslash_quoted(std::string_view text);

struct QuotedText {
    std::string value;
    bool closed = false;  ///< False when the text ended first.
};

/// Removes the quoted text that `text` begins with, which must be at its opening quote.
QuotedText take_quoted(std::string_view& text);

/// Removes the next field after any white space: quoted text, or else a bare word. Absent at the end of the
/// text and for a quote that is never closed.
std::optional<std::string> take_quoted_field(std::string_view& text);

}  // namespace quorvel
