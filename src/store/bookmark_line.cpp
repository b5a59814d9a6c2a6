/*
 * Writes a bookmark as one line of text, reads such a line back and makes its label. One table
 * pairs each key with its member, and the writer and the reader share it, so a new field needs
 * only an entry there. The address stands first without a key, and is escaped so that a written
 * line is not taken for a comment or cut short when read.
 */
#include "store/bookmark_line.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "foundation/ascii.h"
#include "foundation/percent_coding.h"
#include "foundation/text.h"
#include "store/bookmark_folders.h"

namespace quorvel {

namespace {

struct Field {
    std::string_view key;
    std::string Bookmark::*value;
};

constexpr std::array<Field, 5> kFields = {{
    {"title", &Bookmark::title},
    {"quote", &Bookmark::quote},
    {"at", &Bookmark::at},
    {"folder", &Bookmark::folder},
    {"snap", &Bookmark::snap},
}};

constexpr std::string_view kSeparators = "\t\n\r";

/// Escapes what the reader would take for a separator, a comment or padding.
std::string escaped_address(std::string_view address)
{
    std::string escaped;
    for (std::size_t at = 0; at < address.size(); ++at) {
        const char c = address[at];
        // Blanks matter only at the ends, where the reader trims them off: "#a b " becomes "%23a
        // b%20".
        const bool misread = is_one_of(c, kSeparators) || (at == 0 && is_one_of(c, "# ")) ||
                             (at + 1 == address.size() && c == ' ');
        if (misread)
            escaped += percent_encode_component({&c, 1});
        else
            escaped += c;
    }
    return escaped;
}

void read_field(Bookmark& bookmark, std::string_view text)
{
    // Split at the first "=", so a value may hold more of them. A repeated key keeps its last
    // value.
    const std::optional<TextHalves> halves = split_once(text, '=');
    if (!halves)
        return;
    if (const auto field = std::ranges::find(kFields, halves->before, &Field::key); field != kFields.end())
        bookmark.*field->value = halves->after;
}

}  // namespace

std::string format_bookmark_line(const Bookmark& bookmark)
{
    std::string line = escaped_address(bookmark.address);
    for (const auto& [key, value] : kFields)
        if (!(bookmark.*value).empty())
            line += concat({"\t", key, "=", replace_bytes(bookmark.*value, kSeparators, ' ')});
    return line;
}

std::optional<Bookmark> parse_bookmark_line(std::string_view line)
{
    const std::string_view address = trimmed(take_until(line, '\t'));
    if (address.empty() || address.starts_with('#'))
        return std::nullopt;
    Bookmark bookmark{.address = std::string(address)};
    while (!line.empty())
        read_field(bookmark, take_until(line, '\t'));
    bookmark.folder = normalize_bookmark_folder(bookmark.folder);
    return bookmark;
}

std::string bookmark_label(const Bookmark& bookmark)
{
    if (bookmark.quote.empty())
        return bookmark.title.empty() ? bookmark.address : bookmark.title;
    // The address is not used here even when the title is empty; the quote then stands alone.
    std::string label = bookmark.title;
    append_separated(label, " — ", concat({"“", bookmark.quote, "”"}));
    return label;
}

}  // namespace quorvel
