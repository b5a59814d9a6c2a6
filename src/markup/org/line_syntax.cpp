/*
 * Judges a single line of Org by itself: whether it is a heading, an item, a rule or part of a
 * table, and what its pieces are. OrgLine comes first, dropping the carriage return and measuring
 * the indentation; headings are then judged on the raw line, the other forms on the text after the
 * indentation. The pieces are views into the caller's line, which must outlive them.
 */
#include "markup/org/line_syntax.h"

#include <algorithm>
#include <array>

#include "foundation/numbers.h"
#include "foundation/text.h"
#include "markup/common_syntax.h"
#include "markup/org/inline_reader.h"

namespace quorvel {
namespace {

constexpr std::size_t kMinRuleLength = 5;

constexpr auto kTodoKeywords = std::to_array<std::string_view>(
    {"TODO", "DONE", "NEXT", "WAITING", "CANCELLED", "CANCELED", "HOLD", "WIP"});

/// The start of the title's last word. Without a blank, `npos` wraps to the start of the title.
std::size_t last_word_start(std::string_view title)
{
    return title.find_last_of(kBlanks) + 1;
}

// A guard is dropped only where a keyword follows it, and that word then stays in the title as
// text. Any other zero-width space is left alone.
void split_off_keyword(OrgHeading& heading)
{
    if (const auto guarded = strip_prefix(heading.title, kOrgGuard);
        guarded && opens_with_org_keyword(*guarded)) {
        heading.title = *guarded;
        return;
    }
    if (!opens_with_org_keyword(heading.title))
        return;
    heading.keyword = before_any(heading.title, kBlanks);
    heading.title = trimmed(heading.title.substr(heading.keyword.size()), kOrgSpaces);
}

void split_off_tags(OrgHeading& heading)
{
    if (const auto guarded = strip_suffix(heading.title, kOrgGuard);
        guarded && ends_with_org_tags(*guarded)) {
        heading.title = *guarded;
        return;
    }
    if (!ends_with_org_tags(heading.title))
        return;
    const std::size_t last_word = last_word_start(heading.title);
    // For "Plan :a:b:" the last word is ":a:b:"; without its first colon and the trailing one it
    // gives "a:b", and the title becomes "Plan".
    heading.tags = trimmed_right(trimmed(heading.title.substr(last_word), kOrgSpaces).substr(1), ":");
    heading.title = trimmed(heading.title.substr(0, last_word), kOrgSpaces);
}

}  // namespace

bool opens_with_org_keyword(std::string_view title)
{
    return is_one_of_ci(before_any(title, kBlanks), kTodoKeywords);
}

bool ends_with_org_tags(std::string_view title)
{
    const std::string_view word = trimmed(title.substr(last_word_start(title)), kOrgSpaces);
    return word.size() >= 3 && word.starts_with(':') && word.ends_with(':');
}

OrgLine::OrgLine(std::string_view line) : raw(line)
{
    consume_suffix(raw, "\r");
    text = raw;
    for (const char c : take_while(text, is_ascii_blank))
        indent += c == '\t' ? 2 : 1;
}

std::optional<OrgHeading> parse_org_heading(const OrgLine& line)
{
    // The stars must open the raw line, so an indented "*" is left to be an item, and a blank must
    // follow them, so "**bold**" is no heading.
    const std::size_t stars = run_length(line.raw, '*');
    if (stars == 0 || !is_ascii_blank(byte_at(line.raw, stars)))
        return std::nullopt;
    OrgHeading heading{.level = static_cast<int>(std::min<std::size_t>(stars, kOrgMaxLevel)),
                       .title = trimmed(line.raw.substr(stars), kOrgSpaces)};
    split_off_keyword(heading);
    split_off_tags(heading);
    return heading;
}

std::optional<OrgItem> parse_org_item(std::string_view text)
{
    const std::string_view digits = take_while(text, is_ascii_digit);
    // Once "3" is taken from "3. Text", the next byte must be "." or ")" with a blank after it, so
    // "3.5" and "-x" stay text.
    if (!is_one_of(byte_at(text, 0), digits.empty() ? "-+*" : ".)") || !is_ascii_blank(byte_at(text, 1)))
        return std::nullopt;
    OrgItem item{.number = parse_int(digits), .text = trimmed_left(text.substr(1))};
    item.task = take_task_box(item.text);
    return item;
}

bool is_org_rule(std::string_view text)
{
    return text.size() >= kMinRuleLength && is_blank(text, "-");
}

bool is_org_table_line(std::string_view text)
{
    return text.starts_with('|') && contains(text.substr(1), '|');
}

bool is_org_table_separator(std::string_view text)
{
    return text.starts_with("|-") && is_blank(text, "|-+ \t");
}

std::vector<std::string_view> org_table_cells(std::string_view text)
{
    consume_prefix(text, "|");
    consume_suffix(text, "|");
    std::vector<std::string_view> cells = split(text, '|');
    for (std::string_view& cell : cells)
        cell = trimmed(cell, kOrgSpaces);
    // A blank after the closing bar keeps that bar from being removed above: "| a | " then splits
    // into "a" and an empty cell, which is dropped here.
    if (cells.back().empty())
        cells.pop_back();
    return cells;
}

}  // namespace quorvel
