/*
 * Supplies the selectable lists, labelled details and two-step confirmations that panels build on,
 * with the selection and the pending subject held by the caller.
 */
#include "ui/panels/trust_widgets.h"

#include <algorithm>
#include <cstddef>

#include "foundation/text.h"
#include "ui/core/panel_windows.h"

namespace quorvel::chrome {

ChildScope begin_master_list(const Frame& frame, const char* id, bool details_follow)
{
    // With 400 free the list gets 140, and `frame.px(80)` is its least height. ImGui takes a
    // negative height as the space to leave below.
    const float height = details_follow ? std::max(0.35F * ImGui::GetContentRegionAvail().y, frame.px(80))
                                        : -ImGui::GetTextLineHeightWithSpacing();
    return begin_panel_list(id, {0, height}, ImGuiChildFlags_Border);
}

void selecting_row(Frame& frame, std::string_view text, std::string_view key, std::string_view selected,
                   UiCommand select)
{
    const IdScope id(key);
    if (list_row(text, key == selected))
        frame.offer(select, key == selected ? "" : key);
}

void detail_row(std::string_view label, std::string_view value)
{
    dim_text(label);
    const IndentScope indent;
    wrapped_text(first_nonempty({value, "Unavailable"}));
}

void fingerprint_row(std::string_view label, std::string_view digits)
{
    constexpr std::size_t kGroup = 8;
    std::string grouped;
    // Twenty digits become groups of 8, 8 and 4. No digits leave the text empty, which reads
    // "Unavailable".
    for (std::size_t at = 0; at < digits.size(); at += kGroup)
        append_separated(grouped, " ", digits.substr(at, kGroup));
    detail_row(label, grouped);
}

bool confirmed(const Confirmation& texts, const std::string& subject, std::string& pending)
{
    // `subject` must not be empty, or it would equal a cleared `pending` and skip the question.
    if (pending != subject) {
        if (next_button(texts.ask))
            pending = subject;
        return false;
    }
    warning_text(texts.warning);
    const bool confirm = button(texts.confirm);
    // Cancel is tested first so that it is still drawn when confirm was clicked.
    if (next_button(texts.cancel) || confirm)
        pending.clear();
    return confirm;
}

}  // namespace quorvel::chrome
