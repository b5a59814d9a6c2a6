#include "markup/org/line_guard.h"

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

/// Whether a line of running text would open a heading, an item, a table, a rule or a footnote instead.
bool would_start_a_block(std::string_view line)
{
    const OrgLine org(line);
    return is_org_rule(org.text) || parse_org_heading(org) || parse_org_item(org.text) ||
           is_org_table_line(org.text) || would_define_a_footnote(line);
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

std::string guard_org_body(std::string_view body)
{
    return guard_lines(body, kOrgGuard, would_end_block);
}

std::string guard_org_description(std::string_view description)
{
    return replace_all(description, "]", concat({"]", kOrgGuard}));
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
