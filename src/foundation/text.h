#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/ascii.h"

// Text as bytes. Case is folded for ASCII only, and a returned view points into the argument.

namespace quorvel {

/// The text with A to Z turned into a to z.
std::string ascii_lower(std::string_view text);

/// The text with a to z turned into A to Z.
std::string ascii_upper(std::string_view text);

/// Equality without regard to case.
bool equals_ci(std::string_view a, std::string_view b);

/// Byte order without regard to case.
bool less_ci(std::string_view a, std::string_view b);

bool starts_with_ci(std::string_view text, std::string_view prefix);
bool ends_with_ci(std::string_view text, std::string_view suffix);

/// The first place at or after `from` where `needle` stands in any case, or `npos`.
std::size_t find_ci(std::string_view text, std::string_view needle, std::size_t from = 0);

bool contains(std::string_view text, char needle);
bool contains(std::string_view text, std::string_view needle);
bool contains_ci(std::string_view text, std::string_view needle);

/// A table of words or a braced list of them, for use as a parameter.
class WordList : public std::span<const std::string_view> {
public:
    using span::span;
    constexpr WordList(std::initializer_list<std::string_view> words) : span(words.begin(), words.size()) {}
};

/// Whether the text equals one of the words.
bool is_one_of(std::string_view text, WordList words);
bool is_one_of_ci(std::string_view text, WordList words);

bool starts_with_any(std::string_view text, WordList prefixes);
bool starts_with_any_ci(std::string_view text, WordList prefixes);
bool ends_with_any(std::string_view text, WordList suffixes);
bool ends_with_any_ci(std::string_view text, WordList suffixes);

/// Whether the text is not empty and every byte passes the test.
template <typename Test>
constexpr bool consists_of(std::string_view text, Test test)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), test);
}

/// Whether the text is one or more decimal digits.
bool all_digits(std::string_view text);

/// Whether the text holds nothing but the given spaces; true of the empty text.
bool is_blank(std::string_view text, std::string_view spaces = kBlanks);

/// Whether the bytes hold a NUL, or more than one in ten is a control that text does not use.
bool looks_like_binary(std::string_view bytes);

/// Removes blanks and tabs from both ends, in place.
void trim_ascii(std::string_view& text);

/// The text without any of `bytes` at either end.
[[nodiscard]] std::string_view trimmed(std::string_view text, std::string_view bytes = kBlanks);
[[nodiscard]] std::string_view trimmed_left(std::string_view text, std::string_view bytes = kBlanks);
[[nodiscard]] std::string_view trimmed_right(std::string_view text, std::string_view bytes = kBlanks);

/// What follows the prefix, or nothing when the text does not begin with it.
[[nodiscard]] std::optional<std::string_view> strip_prefix(std::string_view text, std::string_view prefix);
[[nodiscard]] std::optional<std::string_view> strip_prefix_ci(std::string_view text, std::string_view prefix);

/// What precedes the suffix, or nothing when the text does not end with it.
[[nodiscard]] std::optional<std::string_view> strip_suffix(std::string_view text, std::string_view suffix);
[[nodiscard]] std::optional<std::string_view> strip_suffix_ci(std::string_view text, std::string_view suffix);

/// Removes the prefix if it is there, and tells whether it was.
bool consume_prefix(std::string_view& text, std::string_view prefix);
bool consume_prefix_ci(std::string_view& text, std::string_view prefix);

/// Removes the suffix if it is there, and tells whether it was.
bool consume_suffix(std::string_view& text, std::string_view suffix);

/// The longest beginning of the text whose bytes all pass the test.
template <typename Test>
[[nodiscard]] constexpr std::string_view leading_run(std::string_view text, Test test)
{
    return {text.begin(), std::find_if_not(text.begin(), text.end(), test)};
}

/// Removes the `leading_run` and returns it.
template <typename Test>
constexpr std::string_view take_while(std::string_view& text, Test test)
{
    const std::string_view run = leading_run(text, test);
    text.remove_prefix(run.size());
    return run;
}

/// Removes everything up to and including the first separator, and returns what preceded it.
/// Without a separator it takes the whole text.
std::string_view take_until(std::string_view& text, char separator);

/// Removes the first line and returns it without its "\n" or "\r\n".
std::string_view take_line(std::string_view& text);

/// The text before the first of any of `bytes`; all of it when there is none.
[[nodiscard]] std::string_view before_any(std::string_view text, std::string_view bytes);

/// The text after the last separator; all of it when there is none.
[[nodiscard]] std::string_view after_last(std::string_view text, char separator);

/// The two sides of a separator.
struct TextHalves {
    std::string_view before;
    std::string_view after;
};

/// Cuts the text at the first separator, if it has one.
std::optional<TextHalves> split_once(std::string_view text, char separator);
std::optional<TextHalves> split_once(std::string_view text, std::string_view separator);

/// Cuts the text at the last separator, if it has one.
std::optional<TextHalves> split_last(std::string_view text, char separator);

/// The fields between separators, empty ones included: always one more than there are separators.
std::vector<std::string_view> split(std::string_view text, char separator);

/// The fields between separators that are not empty.
std::vector<std::string_view> split_nonempty(std::string_view text, char separator);

/// The runs between any of `spaces`.
std::vector<std::string_view> split_words(std::string_view text, std::string_view spaces = kAsciiSpaces);

/// The lines without their "\n" or "\r\n". A final line ending does not start another line.
std::vector<std::string_view> split_lines(std::string_view text);

/// The strings or views of a range with the separator between them.
template <typename Range = std::initializer_list<std::string_view>>
std::string join(const Range& parts, std::string_view separator)
{
    std::string joined;
    std::string_view gap;
    for (const auto& part : parts)
        joined.append(std::exchange(gap, separator)).append(part);
    return joined;
}

/// Appends a part, after the separator unless `text` is still empty. An empty part adds nothing.
void append_separated(std::string& text, std::string_view separator, std::string_view part);

/// The first of the texts that is not empty; empty if all are.
[[nodiscard]] std::string_view first_nonempty(std::initializer_list<std::string_view> texts);

/// The parts one after another, since `+` does not take views.
std::string concat(std::initializer_list<std::string_view> parts);

/// The text with every `from` replaced by `to`, left to right. An empty `from` matches nothing.
[[nodiscard]] std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

/// The text with every one of `bytes` turned into `replacement`.
[[nodiscard]] std::string replace_bytes(std::string_view text, std::string_view bytes, char replacement);

/// The text with each inner run of `spaces` turned into one blank, and none at either end.
[[nodiscard]] std::string collapse_whitespace(std::string_view text, std::string_view spaces = kAsciiSpaces);

}  // namespace quorvel
