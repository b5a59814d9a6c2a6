/*
 * Searches, compares, trims, splits and rebuilds byte strings, treating letter case for ASCII
 * alone. Functions that return views point into the caller's text, which must outlive them; those
 * that return strings own a copy. The strip functions report a missing prefix or suffix as an
 * absent value, and the consume functions build on them to shorten a view in place. Splitting
 * rests on one helper that cuts around a found position, and on the take functions, which move a
 * view past what they return.
 */
#include "foundation/text.h"

namespace quorvel {
namespace {

constexpr std::size_t npos = std::string_view::npos;

// Goes through unsigned char so that `less_ci` puts bytes from 0x80 up after ASCII even where
// plain char is signed.
constexpr auto folded = [](char c) { return static_cast<unsigned char>(ascii_lower(c)); };

template <typename Match>
bool matches_any(std::string_view text, WordList words, Match match)
{
    return std::ranges::any_of(words, [&](std::string_view word) { return match(text, word); });
}

// Leaves the view as it was when there is no rest, so a failed consume changes nothing.
bool keep_rest(std::string_view& text, std::optional<std::string_view> rest)
{
    text = rest.value_or(text);
    return rest.has_value();
}

// The `width` bytes at `at` go into neither half: "a=b" cut at 1 with width 1 gives "a" and "b".
std::optional<TextHalves> halves_around(std::string_view text, std::size_t at, std::size_t width)
{
    if (at == npos)
        return std::nullopt;
    return TextHalves{text.substr(0, at), text.substr(at + width)};
}

// Tabs, line feeds, form feeds, carriage returns and escape bytes, which begin terminal sequences,
// count as ordinary text.
bool is_control_foreign_to_text(char c)
{
    return is_ascii_control(c) && !is_one_of(c, "\t\n\f\r\x1B");
}

}  // namespace

std::string ascii_lower(std::string_view text)
{
    std::string lowered(text);
    for (char& c : lowered)
        c = ascii_lower(c);
    return lowered;
}

std::string ascii_upper(std::string_view text)
{
    std::string raised(text);
    for (char& c : raised)
        c = ascii_upper(c);
    return raised;
}

bool equals_ci(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, {}, folded, folded);
}

bool less_ci(std::string_view a, std::string_view b)
{
    return std::ranges::lexicographical_compare(a, b, {}, folded, folded);
}

bool starts_with_ci(std::string_view text, std::string_view prefix)
{
    // The cut stops at the text's end, so a text shorter than the prefix fails on length.
    return equals_ci(text.substr(0, prefix.size()), prefix);
}

bool ends_with_ci(std::string_view text, std::string_view suffix)
{
    // The size test comes first, as the subtraction would wrap for a suffix longer than the text.
    return text.size() >= suffix.size() && equals_ci(text.substr(text.size() - suffix.size()), suffix);
}

std::size_t find_ci(std::string_view text, std::string_view needle, std::size_t from)
{
    if (from > text.size())
        return npos;
    // An empty needle would match as an empty range, which below means not found.
    if (needle.empty())
        return from;
    const auto match = std::ranges::search(text.substr(from), needle, {}, folded, folded);
    return match.empty() ? npos : static_cast<std::size_t>(match.data() - text.data());
}

bool contains(std::string_view text, char needle)
{
    return text.find(needle) != npos;
}

bool contains(std::string_view text, std::string_view needle)
{
    return text.find(needle) != npos;
}

bool contains_ci(std::string_view text, std::string_view needle)
{
    return find_ci(text, needle) != npos;
}

bool is_one_of(std::string_view text, WordList words)
{
    return std::ranges::find(words, text) != words.end();
}

bool is_one_of_ci(std::string_view text, WordList words)
{
    return matches_any(text, words, equals_ci);
}

bool starts_with_any(std::string_view text, WordList prefixes)
{
    return std::ranges::any_of(prefixes, [&](std::string_view prefix) { return text.starts_with(prefix); });
}

bool starts_with_any_ci(std::string_view text, WordList prefixes)
{
    return matches_any(text, prefixes, starts_with_ci);
}

bool ends_with_any(std::string_view text, WordList suffixes)
{
    return std::ranges::any_of(suffixes, [&](std::string_view suffix) { return text.ends_with(suffix); });
}

bool ends_with_any_ci(std::string_view text, WordList suffixes)
{
    return matches_any(text, suffixes, ends_with_ci);
}

bool all_digits(std::string_view text)
{
    return consists_of(text, is_ascii_digit);
}

bool is_blank(std::string_view text, std::string_view spaces)
{
    return text.find_first_not_of(spaces) == npos;
}

bool looks_like_binary(std::string_view bytes)
{
    constexpr std::ptrdiff_t kBytesPerToleratedControl = 10;
    if (contains(bytes, '\0'))
        return true;
    // More than one in ten makes it binary: in 100 bytes, 10 such controls still pass as text and
    // 11 do not. Empty input compares 0 with 0 and is text.
    return std::ranges::count_if(bytes, is_control_foreign_to_text) * kBytesPerToleratedControl >
           std::ssize(bytes);
}

void trim_ascii(std::string_view& text)
{
    text = trimmed(text);
}

std::string_view trimmed(std::string_view text, std::string_view bytes)
{
    return trimmed_right(trimmed_left(text, bytes), bytes);
}

std::string_view trimmed_left(std::string_view text, std::string_view bytes)
{
    // When the text holds nothing but `bytes`, the search gives npos, which is limited to the size
    // and yields an empty view; substr would throw for npos itself.
    return text.substr(std::min(text.find_first_not_of(bytes), text.size()));
}

std::string_view trimmed_right(std::string_view text, std::string_view bytes)
{
    const std::size_t last = text.find_last_not_of(bytes);
    return text.substr(0, last == npos ? 0 : last + 1);
}

std::optional<std::string_view> strip_prefix(std::string_view text, std::string_view prefix)
{
    if (!text.starts_with(prefix))
        return std::nullopt;
    return text.substr(prefix.size());
}

std::optional<std::string_view> strip_prefix_ci(std::string_view text, std::string_view prefix)
{
    if (!starts_with_ci(text, prefix))
        return std::nullopt;
    return text.substr(prefix.size());
}

std::optional<std::string_view> strip_suffix(std::string_view text, std::string_view suffix)
{
    if (!text.ends_with(suffix))
        return std::nullopt;
    return text.substr(0, text.size() - suffix.size());
}

std::optional<std::string_view> strip_suffix_ci(std::string_view text, std::string_view suffix)
{
    if (!ends_with_ci(text, suffix))
        return std::nullopt;
    return text.substr(0, text.size() - suffix.size());
}

bool consume_prefix(std::string_view& text, std::string_view prefix)
{
    return keep_rest(text, strip_prefix(text, prefix));
}

bool consume_prefix_ci(std::string_view& text, std::string_view prefix)
{
    return keep_rest(text, strip_prefix_ci(text, prefix));
}

bool consume_suffix(std::string_view& text, std::string_view suffix)
{
    return keep_rest(text, strip_suffix(text, suffix));
}

std::string_view take_until(std::string_view& text, char separator)
{
    const std::string_view field = text.substr(0, text.find(separator));
    // Steps over the separator as well. Without one the field is the whole text, and the limit
    // keeps the step inside it; "a," and "a" both give "a" and leave nothing.
    text.remove_prefix(std::min(field.size() + 1, text.size()));
    return field;
}

std::string_view take_line(std::string_view& text)
{
    std::string_view line = take_until(text, '\n');
    // Just one carriage return is removed, so a second one before it stays in the line.
    consume_suffix(line, "\r");
    return line;
}

std::string_view before_any(std::string_view text, std::string_view bytes)
{
    return text.substr(0, text.find_first_of(bytes));
}

std::string_view after_last(std::string_view text, char separator)
{
    const auto halves = split_last(text, separator);
    return halves ? halves->after : text;
}

std::optional<TextHalves> split_once(std::string_view text, char separator)
{
    return halves_around(text, text.find(separator), 1);
}

// An empty separator is found at 0 and leaves the whole text in the second half, so a loop over it
// would not end.
std::optional<TextHalves> split_once(std::string_view text, std::string_view separator)
{
    return halves_around(text, text.find(separator), separator.size());
}

std::optional<TextHalves> split_last(std::string_view text, char separator)
{
    return halves_around(text, text.rfind(separator), 1);
}

std::vector<std::string_view> split(std::string_view text, char separator)
{
    // Keeps empty fields and gives at least one: "a,,b" gives "a", "" and "b", and an empty text
    // gives one empty field.
    std::vector<std::string_view> fields;
    while (const auto halves = split_once(text, separator)) {
        fields.push_back(halves->before);
        text = halves->after;
    }
    fields.push_back(text);
    return fields;
}

std::vector<std::string_view> split_nonempty(std::string_view text, char separator)
{
    // The one-byte view of the parameter is needed just during the call; the words point into
    // `text`.
    return split_words(text, {&separator, 1});
}

std::vector<std::string_view> split_words(std::string_view text, std::string_view spaces)
{
    std::vector<std::string_view> words;
    // The trim leaves a byte outside `spaces` in front, so each word has at least one byte and the
    // loop moves on.
    for (text = trimmed_left(text, spaces); !text.empty(); text = trimmed_left(text, spaces)) {
        words.push_back(before_any(text, spaces));
        text.remove_prefix(words.back().size());
    }
    return words;
}

std::vector<std::string_view> split_lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    // A final line feed adds no empty line: "a\n" gives one line, and an empty text gives none.
    while (!text.empty())
        lines.push_back(take_line(text));
    return lines;
}

void append_separated(std::string& text, std::string_view separator, std::string_view part)
{
    // The separator goes in just between two parts that hold something, so an empty part adds
    // none.
    if (!text.empty() && !part.empty())
        text += separator;
    text += part;
}

std::string_view first_nonempty(std::initializer_list<std::string_view> texts)
{
    const auto* found = std::ranges::find_if_not(texts, &std::string_view::empty);
    return found == texts.end() ? std::string_view() : *found;
}

std::string concat(std::initializer_list<std::string_view> parts)
{
    return join(parts, "");
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to)
{
    // An empty `from` would match at the start without end.
    if (from.empty())
        return std::string(text);
    std::string replaced;
    replaced.reserve(text.size());
    // The search goes on after each match, so inserted text is not searched again: "aa" to "a"
    // turns "aaa" into "aa".
    while (const auto halves = split_once(text, from)) {
        replaced.append(halves->before).append(to);
        text = halves->after;
    }
    replaced += text;
    return replaced;
}

std::string replace_bytes(std::string_view text, std::string_view bytes, char replacement)
{
    std::string replaced(text);
    std::ranges::replace_if(
        replaced, [&](char c) { return is_one_of(c, bytes); }, replacement);
    return replaced;
}

std::string collapse_whitespace(std::string_view text, std::string_view spaces)
{
    // Runs at either end vanish, as they hold no word: "  a  b " becomes "a b".
    return join(split_words(text, spaces), " ");
}

}  // namespace quorvel
