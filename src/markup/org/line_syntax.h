#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

// What a line of Org looks like on its own.

namespace quorvel {

/// One line, without its line ending.
struct OrgLine {
    explicit OrgLine(std::string_view line);

    std::string_view raw;
    std::string_view text;   ///< Without the leading blanks and tabs.
    std::size_t indent = 0;  ///< Their width, a tab counting two.
};

/// The deepest heading that the reader tells from the ones above it, and so the most stars written.
inline constexpr int kOrgMaxLevel = 16;

/// "** TODO Title :tag:other:"
struct OrgHeading {
    int level = 0;
    std::string_view keyword;
    std::string_view title;
    std::string_view tags;
};

std::optional<OrgHeading> parse_org_heading(const OrgLine& line);

/// Whether the first word of a heading's title reads as its to-do keyword. A guard before it keeps it text.
bool opens_with_org_keyword(std::string_view title);

/// Whether the last word of a heading's title reads as its tags. A guard after it keeps it text.
bool ends_with_org_tags(std::string_view title);

/// "- [x] Text" or "3. Text"
struct OrgItem {
    std::optional<int> number;
    std::string_view task;  ///< The label for a check box, or empty.
    std::string_view text;
};

std::optional<OrgItem> parse_org_item(std::string_view text);

/// Whether the text is a rule: five or more "-" alone.
bool is_org_rule(std::string_view text);

/// Whether the text is a row or a separator.
bool is_org_table_line(std::string_view text);

/// Whether a table line is a separator, such as "|---+---|".
bool is_org_table_separator(std::string_view text);

/// Org's name for a bar within a cell, where a bar itself would end the cell.
inline constexpr std::string_view kOrgBarInCell = "\\vert{}";

/// The trimmed cells of a row, without an empty last one.
std::vector<std::string_view> org_table_cells(std::string_view text);

}  // namespace quorvel
