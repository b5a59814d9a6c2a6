#include "markup/org/line_guard.h"

#include "foundation/text.h"
#include "markup/common_syntax.h"

namespace quorvel {
namespace {

constexpr std::string_view kZeroWidthSpace = "\u200B";

bool would_vanish(std::string_view line)
{
    line = trimmed(line, " \t\r");
    return is_org_comment_or_keyword(line) || starts_with_ci(line, ":PROPERTIES:");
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
    return guard_lines(text, kZeroWidthSpace, would_vanish);
}

std::string guard_org_body(std::string_view body)
{
    return guard_lines(body, kZeroWidthSpace, would_end_block);
}

std::string_view without_org_guard(std::string_view line)
{
    const auto rest = strip_prefix(line, kZeroWidthSpace);
    return rest && would_vanish(*rest) ? *rest : line;
}

}  // namespace quorvel
