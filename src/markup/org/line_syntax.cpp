#include "markup/org/line_syntax.h"

#include <algorithm>
#include <array>

#include "foundation/numbers.h"
#include "foundation/text.h"
#include "markup/common_syntax.h"
#include "markup/org/inline_reader.h"

namespace quorvel {
namespace {

constexpr std::size_t kMaxSectionLevel = 16;
constexpr std::size_t kMinRuleLength = 5;

constexpr auto kTodoKeywords = std::to_array<std::string_view>(
    {"TODO", "DONE", "NEXT", "WAITING", "CANCELLED", "CANCELED", "HOLD", "WIP"});

void split_off_keyword(OrgHeading& heading)
{
    const std::string_view word = before_any(heading.title, kBlanks);
    if (!is_one_of_ci(word, kTodoKeywords))
        return;
    heading.keyword = word;
    heading.title = trimmed(heading.title.substr(word.size()), kOrgSpaces);
}

void split_off_tags(OrgHeading& heading)
{
    // Without a blank, `npos` wraps to the start of the title.
    const std::size_t last_word = heading.title.find_last_of(kBlanks) + 1;
    const std::string_view word = trimmed(heading.title.substr(last_word), kOrgSpaces);
    if (word.size() < 3 || !word.starts_with(':') || !word.ends_with(':'))
        return;
    heading.tags = trimmed_right(word.substr(1), ":");
    heading.title = trimmed(heading.title.substr(0, last_word), kOrgSpaces);
}

}  // namespace

OrgLine::OrgLine(std::string_view line) : raw(line)
{
    consume_suffix(raw, "\r");
    text = raw;
    for (const char c : take_while(text, is_ascii_blank))
        indent += c == '\t' ? 2 : 1;
}

std::optional<OrgHeading> parse_org_heading(const OrgLine& line)
{
    const std::size_t stars = run_length(line.raw, '*');
    if (stars == 0 || !is_ascii_blank(byte_at(line.raw, stars)))
        return std::nullopt;
    OrgHeading heading{.level = static_cast<int>(std::min(stars, kMaxSectionLevel)),
                       .title = trimmed(line.raw.substr(stars), kOrgSpaces)};
    split_off_keyword(heading);
    split_off_tags(heading);
    return heading;
}

std::optional<OrgItem> parse_org_item(std::string_view text)
{
    const std::string_view digits = take_while(text, is_ascii_digit);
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
    if (cells.back().empty())
        cells.pop_back();
    return cells;
}

}  // namespace quorvel
