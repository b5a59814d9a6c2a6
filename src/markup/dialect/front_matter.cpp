/*
 * Takes a block of `key: value` lines between `---` and `---` or `...` at the reader's position.
 * It first looks ahead for the closing line, and only then stores the raw lines and the title,
 * author and language, so a refused block leaves no trace.
 */
#include <cstddef>
#include <string>
#include <string_view>

#include "foundation/text.h"
#include "markup/common_syntax.h"
#include "markup/dialect/block_reader.h"

namespace quorvel {
namespace {

/// A value without its quotes and their escapes: `\"` between double quotes, `''` between single ones.
std::string unquoted(std::string_view value)
{
    // A lone quote is its own front and back, hence the check for two characters.
    if (value.size() < 2 || value.front() != value.back() || !is_one_of(value.front(), "\"'"))
        return std::string(value);
    const std::string_view inner = between(value, 1, value.size() - 1);
    if (value.front() == '\'')
        return replace_all(inner, "''", "'");

    std::string text;
    for (std::size_t at = 0; at < inner.size(); ++at) {
        // The byte after a backslash stands for itself, so `\n` gives `n`. A backslash at the very
        // end is kept.
        if (inner[at] == '\\' && at + 1 < inner.size())
            ++at;
        text += inner[at];
    }
    return text;
}

void read_key_line(std::string_view line, DocumentMeta& meta)
{
    // Only the first colon splits, so `title: A: B` gives `A: B`.
    const auto halves = split_once(line, ':');
    if (!halves)
        return;
    // Blanks before the key are kept, so an indented `title` matches nothing below. Of repeated
    // keys the last one wins.
    const std::string key = ascii_lower(trimmed_right(halves->before));
    const std::string value = unquoted(trimmed(halves->after));
    // A bar or an angle announces a value of several lines, which is kept only in the raw text.
    if (is_one_of(value, {"", "|", ">"}))
        return;

    if (key == "title")
        meta.title = value;
    else if (key == "author")
        meta.author = value;
    else if (key == "lang" || key == "language")
        meta.lang = value;
}

}  // namespace

bool read_front_matter(BlockReader& reader)
{
    const std::string_view first_key = reader.line(1).text;
    if (trimmed(reader.line().text) != "---" || !contains(first_key, ':') || first_key.starts_with(' '))
        return false;

    std::size_t closing = 1;
    // The bound is checked before each further line is read.
    while (!is_one_of(trimmed(reader.line(closing).text), {"---", "..."}))
        if (++closing == reader.lines_left())
            return false;

    for (std::size_t ahead = 1; ahead < closing; ++ahead) {
        append_body_line(reader.doc.meta.front_matter, reader.line(ahead).text);
        read_key_line(reader.line(ahead).text, reader.doc.meta);
    }
    // The lines run from 0 to `closing`, which makes `closing + 1` of them.
    reader.skip_lines(closing + 1);
    return true;
}

}  // namespace quorvel
