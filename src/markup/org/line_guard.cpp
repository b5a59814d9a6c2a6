#include "markup/org/line_guard.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "foundation/text.h"
#include "markup/common_syntax.h"
#include "markup/org/inline_reader.h"
#include "markup/org/line_syntax.h"

namespace quorvel {
namespace {

bool would_vanish(std::string_view line)
{
    line = trimmed(line, " \t\r");
    return is_org_comment_or_keyword(line) || starts_with_ci(line, ":PROPERTIES:");
}

bool would_define_a_footnote(std::string_view line)
{
    return take_org_footnote_label(line).has_value();
}

/// Org's own readers take a line of ":" alone, or ":" and a blank, for a line of fixed-width text.
bool would_be_fixed_width(std::string_view text)
{
    return text == ":" || text.starts_with(": ");
}

/// The words that open a line of the clock or of a heading's plan, such as "CLOCK: [2024-01-01 Mon 10:00]".
constexpr std::string_view kOrgLineKeywords[] = {"CLOCK:", "SCHEDULED:", "DEADLINE:", "CLOSED:"};

/// A line of a drawer, such as ":LOGBOOK:" or ":END:", alone on its line.
bool would_open_or_close_a_drawer(std::string_view text)
{
    text = trimmed_right(text, " \t");
    if (text.size() < 3 || !text.starts_with(':') || !text.ends_with(':'))
        return false;
    return std::ranges::all_of(text.substr(1, text.size() - 2),
                               [](char c) { return is_ascii_alnum(c) || c == '_' || c == '-'; });
}

/// An item's marker with no text after it: "-", "+", "*", "1." or "1)".
bool is_bare_item_marker(std::string_view text)
{
    if (is_one_of(text, {"-", "+", "*"}))
        return true;
    const std::string_view digits = take_while(text, is_ascii_digit);
    return !digits.empty() && (text == "." || text == ")");
}

/// Lines that Org's own readers take for syntax where this reader reads text: the clock and the plan, a
/// drawer, an item with no text yet, any line of a table, a rule with blanks after it, a comment opened with
/// a tab and a diary line. The runs' own guards keep a footnote or a LaTeX environment from opening a line.
bool would_be_syntax_elsewhere(std::string_view text)
{
    const std::string_view bare = trimmed_right(text, " \t");
    return starts_with_any(text, kOrgLineKeywords) || would_open_or_close_a_drawer(text) ||
           is_bare_item_marker(bare) || is_org_rule(bare) || starts_with_any(text, {"|", "#\t", "%%("});
}

/// Whether a line of running text would open a heading, an item, a table, a rule, a footnote or fixed-width
/// text instead, here or in Org's own readers.
bool would_start_a_block(std::string_view line)
{
    const OrgLine org(line);
    return is_org_rule(org.text) || parse_org_heading(org) || parse_org_item(org.text) ||
           is_org_table_line(org.text) || would_define_a_footnote(line) || would_be_fixed_width(org.text) ||
           would_be_syntax_elsewhere(org.text);
}

/// How wide a line of code is indented, and whether Org escapes the line: when after the indentation and any
/// commas comes a "*" or a "#+", which would read as a heading or a keyword.
struct CodeLineStart {
    std::size_t indent = 0;
    bool escaped = false;
};

CodeLineStart code_line_start(std::string_view line)
{
    const std::size_t indent = std::min(line.find_first_not_of(" \t"), line.size());
    const std::string_view rest = trimmed_left(line.substr(indent), ",");
    return {indent, rest.starts_with('*') || rest.starts_with("#+")};
}

bool would_read_as_task_box(std::string_view text)
{
    return !take_task_box(text).empty();
}

bool would_not_read_as_text(std::string_view line)
{
    return would_vanish(line) || would_start_a_block(line);
}

bool would_end_block(std::string_view line)
{
    return starts_with_any_ci(trimmed_left(line), {"#+END_SRC", "#+END_QUOTE"});
}

}  // namespace

bool is_org_comment_or_keyword(std::string_view line)
{
    return line == "#" || line.starts_with("# ") || line.starts_with("#+");
}

std::string guard_org_text(std::string_view text)
{
    return guard_lines(text, kOrgGuard, would_not_read_as_text);
}

std::string guard_org_following_lines(std::string_view text)
{
    const auto lines = split_once(text, '\n');
    return lines ? concat({lines->before, "\n", guard_org_text(lines->after)}) : std::string(text);
}

std::string guard_org_item_text(std::string_view text)
{
    return concat({would_read_as_task_box(text) ? kOrgGuard : "", guard_org_following_lines(text)});
}

std::string guard_org_quote(std::string_view body)
{
    // Org's own readers read a quote's lines as they read running text.
    return guard_lines(body, kOrgGuard, [](std::string_view line) {
        return would_end_block(line) || would_not_read_as_text(line);
    });
}

std::string escape_org_code(std::string_view code)
{
    std::string escaped;
    for (const std::string_view line : split(code, '\n')) {
        const CodeLineStart start = code_line_start(line);
        if (start.escaped)
            escaped.append(line.substr(0, start.indent)).append(",").append(line.substr(start.indent));
        else
            escaped.append(line);
        escaped += '\n';
    }
    escaped.pop_back();
    return escaped;
}

std::string without_org_code_escape(std::string_view line)
{
    const CodeLineStart start = code_line_start(line);
    if (!start.escaped || byte_at(line, start.indent) != ',')
        return std::string(line);
    return concat({line.substr(0, start.indent), line.substr(start.indent + 1)});
}

std::string guard_org_description(std::string_view description)
{
    std::string guarded;
    for (std::size_t at = 0; at < description.size(); ++at) {
        guarded += description[at];
        const std::string_view after = description.substr(at + 1);
        if (description[at] == ']' &&
            (after.empty() || after.starts_with(']') || after.starts_with(kOrgGuard)))
            guarded += kOrgGuard;
    }
    return guarded;
}

std::string without_org_description_guards(std::string_view description)
{
    return replace_all(description, concat({"]", kOrgGuard}), "]");
}

std::string_view without_org_guard(std::string_view line)
{
    const auto rest = strip_prefix(line, kOrgGuard);
    return rest && would_vanish(*rest) ? *rest : line;
}

std::string_view without_org_text_guard(std::string_view line)
{
    const auto rest = strip_prefix(line, kOrgGuard);
    return rest && would_not_read_as_text(*rest) ? *rest : line;
}

std::string_view without_org_task_box_guard(std::string_view text)
{
    const auto rest = strip_prefix(text, kOrgGuard);
    return rest && would_read_as_task_box(*rest) ? *rest : text;
}

}  // namespace quorvel
