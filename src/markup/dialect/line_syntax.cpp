/*
 * Tests single lines by their first bytes, without any state kept between calls.
 * `interrupts_paragraph` builds on `list_marker` and `footnote_def_close`, so a change to either
 * also moves where paragraphs end. Table rows are split in one pass that reuses the caller's
 * strings.
 */
#include "markup/dialect/line_syntax.h"

#include <algorithm>

#include "foundation/numbers.h"
#include "foundation/text.h"
#include "markup/common_syntax.h"

namespace quorvel {

std::optional<ListMarker> list_marker(std::string_view line)
{
    if (byte_at(line, 1) == ' ' && is_one_of(line.front(), "*+-"))
        return ListMarker{.length = 2};
    const std::string_view digits = leading_run(line, is_ascii_digit);
    if (digits.empty() || !line.substr(digits.size()).starts_with(". "))
        return std::nullopt;
    // "12. x" gives length 4 and number 12. "0. x" is raised to 1, since 0 would make it a bullet.
    return ListMarker{.length = digits.size() + 2, .number = std::max(leading_int(digits), 1)};
}

std::size_t footnote_def_close(std::string_view line)
{
    if (!line.starts_with("[^"))
        return 0;
    const std::string_view label = before_any(line.substr(2), "[] \t");
    // In "[^ab]: x" the label is two bytes long and `close` is 4. An empty label gives 0.
    const std::size_t close = 2 + label.size();
    return !label.empty() && line.substr(close).starts_with("]:") ? close : 0;
}

bool is_run_of(std::string_view line, std::string_view bytes)
{
    // The length is tested first, so that `front()` is not asked of an empty line.
    return line.size() >= kMinRun && run_length(line, line.front()) == line.size() &&
           is_one_of(line.front(), bytes);
}

bool interrupts_paragraph(std::string_view line)
{
    // No opener tested below begins with a letter, so ordinary prose gets its answer here.
    if (is_ascii_alpha(byte_at(line, 0)))
        return false;
    return starts_with_any(line, {kColons, "# ", "## ", "![", "> ", "|"}) || footnote_def_close(line) != 0 ||
           list_marker(line);
}

bool is_closing_line(std::string_view line)
{
    return line == kColons || line.starts_with("::: ");
}

bool looks_like_table_separator(std::string_view line)
{
    // Without the dash, a row of empty cells such as "| | |" would pass for a separator.
    return is_blank(line, "|-: \t") && contains(line, '-');
}

std::vector<std::string> split_table_row(std::string_view line)
{
    std::vector<std::string> cells;
    split_table_row(line, cells);
    return cells;
}

void split_table_row(std::string_view line, std::vector<std::string>& cells)
{
    line = trimmed(line);
    consume_prefix(line, "|");
    // An escaped bar at the end belongs to the last cell and must stay.
    if (!line.ends_with("\\|"))
        consume_suffix(line, "|");

    std::size_t count = 0;
    const auto add_cell = [&](std::string_view raw) {
        if (count == cells.size())
            cells.emplace_back();
        std::string& cell = cells[count++];
        cell.clear();
        // Blanks are trimmed before the escapes are read, which touch no blank.
        raw = trimmed(raw);
        if (!contains(raw, '\\')) {
            cell = raw;
            return;
        }
        for (std::size_t at = 0; at < raw.size(); ++at)
            cell += raw.substr(at).starts_with("\\|") ? raw[++at] : raw[at];
    };
    std::size_t start = 0;
    for (std::size_t at = 0; at < line.size(); ++at) {
        // Steps over the backslash and its bar together, so that this bar ends no cell.
        if (line.substr(at).starts_with("\\|"))
            ++at;
        else if (line[at] == '|') {
            add_cell(line.substr(start, at - start));
            start = at + 1;
        }
    }
    add_cell(line.substr(start));
    // Drops what a wider row before this one left in `cells`.
    cells.resize(count);
}

}  // namespace quorvel
