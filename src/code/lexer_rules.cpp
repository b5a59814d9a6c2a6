/*
 * Measures how many bytes a comment or string takes at the front of a text, steered by the flags
 * and lists of a `Lang`. The lexer asks `comment_size` first, then `string_size`, and
 * `prefixed_string_size` once it has read a word, taking the first answer above 0. Each entry
 * point picks one helper by the leading characters, and most helpers end in `size_through`, which
 * searches for a closer. Nothing is kept between calls, so the byte before the text must be handed
 * in where a rule depends on it.
 */
#include "code/lexer_rules.h"

#include <algorithm>
#include <string>

#include "foundation/text.h"
#include "foundation/utf8.h"
#include "markup/common_syntax.h"

namespace quorvel::lexing {
namespace {

constexpr std::size_t kNotFound = std::string_view::npos;

/// The size of the text through the first `closer` at or after `from`; all of it when there is none.
std::size_t size_through(std::string_view text, std::string_view closer, std::size_t from)
{
    const std::size_t found = text.find(closer, from);
    return found == kNotFound ? text.size() : found + closer.size();
}

// The closer must repeat the opener's count of equals signs. For `[==[a]==]` the level is 2, the
// search for `]==]` starts at byte 4, finds it at 5 and gives 9.
std::size_t long_bracket_size(std::string_view text)
{
    if (!text.starts_with('['))
        return 0;
    const std::size_t level = run_length(text.substr(1), '=');
    if (byte_at(text, level + 1) != '[')
        return 0;
    return size_through(text, concat({"]", text.substr(1, level), "]"}), level + 2);
}

std::size_t nested_comment_size(std::string_view text, const BlockComment& comment)
{
    std::string_view rest = text.substr(comment.opener.size());
    for (std::size_t depth = 1; depth > 0 && !rest.empty();) {
        if (consume_prefix(rest, comment.opener))
            ++depth;
        else if (consume_prefix(rest, comment.closer))
            --depth;
        else
            rest.remove_prefix(1);
    }
    return text.size() - rest.size();
}

std::size_t block_comment_size(const Lang& lang, std::string_view text, char previous)
{
    for (const BlockComment& comment : lang.block_comments) {
        // Anywhere but at the start of a line, "=begin" is an assignment.
        if (!text.starts_with(comment.opener) || (text.starts_with('=') && previous != '\n'))
            continue;
        return lang.nested_comments ? nested_comment_size(text, comment)
                                    : size_through(text, comment.closer, comment.opener.size());
    }
    return 0;
}

std::size_t line_comment_size(const Lang& lang, std::string_view text, char previous)
{
    for (const std::string_view marker : lang.line_comments) {
        if (!text.starts_with(marker))
            continue;
        // Here `a#b` holds no comment, while `a #b` does.
        if (marker == "#" && lang.hash_needs_blank && !is_one_of(previous, "\n \t(;"))
            continue;
        // A long bracket right after the marker makes the comment run to the bracket's closer,
        // across lines if need be. Otherwise it stops before the line feed, which `Lexer::run`
        // must see to begin the next line; `std::min` turns a failed search into the end of the
        // text.
        const std::size_t bracketed = lang.long_brackets ? long_bracket_size(text.substr(marker.size())) : 0;
        return bracketed > 0 ? marker.size() + bracketed : std::min(text.find('\n'), text.size());
    }
    return 0;
}

std::size_t indented_string_size(std::string_view text)
{
    constexpr std::string_view kDelimiter = "''";
    constexpr std::string_view kEscapable = "'$\\";
    std::size_t end = size_through(text, kDelimiter, kDelimiter.size());
    // Two apostrophes followed by one of these characters are an escape, not the end, so the
    // search goes on past that character. In `''a'''b''` the first hit ends at 5, where a third
    // apostrophe stands, and the next gives 9.
    while (end < text.size() && is_one_of(text[end], kEscapable))
        end = size_through(text, kDelimiter, end + 1);
    return end;
}

/// 0 for an apostrophe that begins a lifetime.
std::size_t character_literal_size(std::string_view text)
{
    constexpr std::size_t kShortestEscape = 3;
    constexpr std::size_t kLongestLiteral = 13;
    // Starting at byte 3 steps over the escaped character, so `'\''` gives 4 rather than ending at
    // its middle quote. Without a backslash, exactly one character may stand before the closing
    // quote: `'a'` gives 3, `'ab` gives 0.
    const std::size_t end = byte_at(text, 1) == '\\'
                                ? text.substr(0, kLongestLiteral).find_first_of("'\n", kShortestEscape)
                                : 1 + utf8_decode(text, 1).size;
    return byte_at(text, end) == '\'' ? end + 1 : 0;
}

std::size_t triple_quoted_size(std::string_view text)
{
    const std::string_view delimiter = text.substr(0, 3);
    const std::size_t end = size_through(text, delimiter, delimiter.size());
    // Further quotes right after the closer belong to the string: `"""a""""` measures 7 through
    // the closer and 8 with the extra quote.
    return end + run_length(text.substr(end), text.front());
}

std::size_t simple_string_size(const Lang& lang, std::string_view text)
{
    const char quote = text.front();
    const bool has_escapes = !is_one_of(quote, lang.verbatim_quotes);
    const bool spans_lines = lang.multiline_strings || quote == '`';
    for (std::size_t at = 1; at < text.size(); ++at) {
        if (text[at] == quote)
            return at + 1;
        // The line feed is left out, so an unclosed string spoils no more than its own line.
        if (text[at] == '\n' && !spans_lines)
            return at;
        // The escaped byte is skipped unread, even a line feed, which lets a one-line string go on
        // to the next line. A backslash at the very end moves `at` past the text, hence the return
        // of `text.size()` below.
        if (text[at] == '\\' && has_escapes)
            ++at;
    }
    return text.size();
}

std::size_t quoted_size(const Lang& lang, std::string_view text)
{
    if (text.empty() || !is_one_of(text.front(), lang.quotes))
        return 0;
    if (lang.hash_raw_strings && text.front() == '\'')
        return character_literal_size(text);
    // This has to come before the simple rule, which would read the first two quotes as an empty
    // string.
    if (lang.triple_quotes && run_length(text.substr(0, 3), text.front()) == 3)
        return triple_quoted_size(text);
    return simple_string_size(lang, text);
}

/// From the quote of `R"tag(text)tag"`. Without its parenthesis it is an ordinary string.
std::size_t delimited_raw_size(const Lang& lang, std::string_view text)
{
    constexpr std::size_t kMaxDelimiterSize = 16;
    const auto opener = split_once(text.substr(1, kMaxDelimiterSize + 1), '(');
    if (!opener)
        return quoted_size(lang, text);
    // For `"x(a)x"` the search for `)x"` starts at byte 3, just after the parenthesis, and gives
    // 7.
    return size_through(text, concat({")", opener->before, "\""}), opener->before.size() + 2);
}

/// From just after the letters of `r#"text"#`.
std::size_t hash_raw_size(std::string_view text)
{
    const std::size_t hashes = run_length(text, '#');
    // Without a quote after the hashes, as in `r#name`, there is no string and the lexer classes
    // the word by itself.
    if (byte_at(text, hashes) != '"')
        return 0;
    return size_through(text, concat({"\"", text.substr(0, hashes)}), hashes + 1);
}

bool is_delimited_raw_prefix(const Lang& lang, std::string_view word)
{
    return lang.delimited_raw_strings && consume_suffix(word, "R") &&
           (word.empty() || is_one_of_ci(word, lang.string_prefixes));
}

std::size_t size_after_prefix(const Lang& lang, std::string_view word, std::string_view rest)
{
    if (rest.starts_with('"') && is_delimited_raw_prefix(lang, word))
        return delimited_raw_size(lang, rest);
    if (is_one_of_ci(word, lang.string_prefixes))
        return quoted_size(lang, rest);
    if (lang.hash_raw_strings && is_one_of(word, {"r", "br", "cr"}))
        return hash_raw_size(rest);
    return 0;
}

}  // namespace

std::size_t comment_size(const Lang& lang, std::string_view text, char previous)
{
    // Block comments go first, since a line marker may also be the beginning of a block opener.
    const std::size_t block = block_comment_size(lang, text, previous);
    return block > 0 ? block : line_comment_size(lang, text, previous);
}

std::size_t string_size(const Lang& lang, std::string_view text)
{
    if (lang.long_brackets && text.starts_with('['))
        return long_bracket_size(text);
    if (lang.indented_strings && text.starts_with("''"))
        return indented_string_size(text);
    return quoted_size(lang, text);
}

std::size_t prefixed_string_size(const Lang& lang, std::string_view text, std::size_t word_size)
{
    const std::size_t size = size_after_prefix(lang, text.substr(0, word_size), text.substr(word_size));
    return size > 0 ? word_size + size : 0;
}

}  // namespace quorvel::lexing
