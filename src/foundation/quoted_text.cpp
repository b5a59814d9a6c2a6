/*
 * Writes and reads double-quoted text with backslash escapes. The readers consume what they read
 * from the caller's view, so that repeated calls of `take_quoted_field` walk through a line of
 * fields.
 */
#include "foundation/quoted_text.h"

#include <utility>

#include "foundation/ascii.h"
#include "foundation/text.h"

namespace quorvel {

std::string backslash_quoted(std::string_view text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

QuotedText take_quoted(std::string_view& text)
{
    QuotedText quoted;
    // Drops the opening quote unchecked, so `text` must not be empty.
    text.remove_prefix(1);
    while (!text.empty() && text.front() != '"') {
        // A backslash that is the last byte has nothing to escape and is kept as itself.
        if (text.front() == '\\' && text.size() > 1)
            text.remove_prefix(1);
        quoted.value += text.front();
        text.remove_prefix(1);
    }
    quoted.closed = consume_prefix(text, "\"");
    return quoted;
}

std::optional<std::string> take_quoted_field(std::string_view& text)
{
    text = trimmed_left(text, kAsciiSpaces);
    if (text.empty())
        return std::nullopt;
    if (text.front() != '"')
        return std::string(take_while(text, [](char c) { return !is_ascii_space(c); }));
    QuotedText quoted = take_quoted(text);
    // An unclosed quote has already consumed the rest of the text by now.
    return quoted.closed ? std::optional(std::move(quoted.value)) : std::nullopt;
}

}  // namespace quorvel
