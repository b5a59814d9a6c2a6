/*
 * Draws a strip for each service bar in the state: the service's name, its rows of links and, if
 * it has a search engine, a search field at the right. draw_rows places the search field first,
 * because its left edge limits the links of the first row. draw_links then shows as many links as
 * fit and leaves the rest to a popup. The strip keeps nothing between frames except the search
 * texts in ServiceBars.
 */
#include "ui/bars/service_bar_strip.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>

#include "foundation/text.h"
#include "services/search/search_ref.h"
#include "ui/bars/view_bar.h"
#include "ui/core/labels.h"
#include "ui/core/skin.h"
#include "ui/core/theme.h"
#include "ui/core/tool_widgets.h"
#include "ui/core/ui_state.h"

namespace quorvel::chrome {
namespace {

using theme::kPalette;
using theme::mix;

constexpr const char* kMoreLabel = "»";
constexpr const char* kMoreMenu = "##more";

void service_head(Frame& frame, const UiServiceBar& bar)
{
    if (bar.icon) {
        const float side = frame.px(16);
        const float height = frame.px(kStripButtonHeight);
        draw_icon(bar.icon, ImGui::GetCursorScreenPos() + ImVec2(2, (height - side) / 2), side);
        // Reserves the icon's room in the layout, so that the name starts to the right of it.
        ImGui::Dummy({side + 2, height});
        ImGui::SameLine();
    }
    StyleScope style;
    style.color(ImGuiCol_Text, mix(kPalette.text, Rgba::from_rgb(bar.color), 0.35F));
    const std::string tooltip = bar.home.empty() ? "" : "Front page — " + bar.home;
    if (strip_button(frame, {literal_label(bar.name).c_str(), tooltip, !bar.home.empty()}))
        frame.choose(UiCommand::GoToAddress, bar.home);
}

float room_for(std::string_view label)
{
    return button_width(label) + ImGui::GetStyle().ItemSpacing.x;
}

// Counts from the front and stops at the first link that does not fit, even if a later one would.
// With room for 100 and links that need 40, 40 and 30, the rest goes to 60, 20 and -10, so the
// result is 2. The size is tested first, which keeps the index in range.
std::size_t links_that_fit(std::span<const ServiceLink> links, float room)
{
    std::size_t count = 0;
    while (count < links.size() && (room -= room_for(links[count].label)) >= 0)
        ++count;
    return count;
}

void more_menu(Frame& frame, std::span<const ServiceLink> links)
{
    if (strip_button(frame, {kMoreLabel, "More"}))
        ImGui::OpenPopup(kMoreMenu);
    const PopupScope menu(ImGui::BeginPopup(kMoreMenu));
    if (!menu)
        return;
    for (int index = 0; const ServiceLink& link : links) {
        const IdScope scope(index++);
        const std::string label = literal_label(link.label);
        menu_command(frame,
                     {.label = label.c_str(), .checked = link.current, .enabled = !link.target.empty()},
                     UiCommand::GoToAddress, link.target);
    }
}

void draw_links(Frame& frame, std::span<const ServiceLink> links, Rgba color, float right_edge)
{
    const float room = right_edge - ImGui::GetCursorPosX();
    const bool all_fit = links_that_fit(links, room) == links.size();
    // Room for the "»" button is set aside only when it is needed. If the links need 40, 40 and
    // 30, the room is 100 and the button takes 25, the second count starts from 75 and gives 1, so
    // two links go to the menu.
    const std::size_t shown = all_fit ? links.size() : links_that_fit(links, room - room_for(kMoreLabel));
    for (int index = 0; const ServiceLink& link : links.first(shown)) {
        const IdScope scope(index++);
        // The current link stays enabled even without a target, so that it is not greyed out;
        // clicking it then does nothing.
        const bool leads_on = !link.target.empty();
        const Rgba fill = link.current ? mix(kPalette.face, color, 0.4F) : Rgba();
        if (strip_button(frame,
                         {literal_label(link.label).c_str(), link.target, link.current || leads_on, fill}) &&
            leads_on)
            frame.choose(UiCommand::GoToAddress, link.target);
    }
    if (!all_fit)
        more_menu(frame, links.subspan(shown));
}

/// Returns the right edge of the room that it leaves.
float search_field(Frame& frame, const UiServiceBar& bar, ServiceBars::SearchText& text)
{
    // With px leaving sizes unchanged, a window 500 wide gives 140, one of 300 is raised from 84
    // to 90, and one of 1000 is cut from 280 to 220.
    const float width = std::clamp(0.28F * ImGui::GetWindowWidth(), frame.px(90), frame.px(220));
    const float left = ImGui::GetWindowWidth() - kViewBarMargin - width;
    ImGui::SetCursorPosX(left);
    ImGui::SetNextItemWidth(width);
    const std::string hint = "Search " + bar.search_engine_name;
    if (ImGui::InputTextWithHint("##search", hint.c_str(), text.data(), text.size(),
                                 ImGuiInputTextFlags_EnterReturnsTrue))
        if (const std::string_view query = trimmed(text.data()); !query.empty())
            frame.choose(UiCommand::GoToAddress, search_ref(bar.search_engine, query));
    return left - ImGui::GetStyle().ItemSpacing.x;
}

void draw_rows(Frame& frame, const UiServiceBar& bar, ServiceBars& bars, float border_height)
{
    const float right_edge = ImGui::GetWindowWidth() - kViewBarMargin;
    float first_right_edge = right_edge;
    if (!bar.search_engine.empty()) {
        begin_strip_row(frame, 0, border_height);
        first_right_edge = search_field(frame, bar, bars.search_text[bar.key]);
    }
    // Starts the first row a second time, because the search field has left the cursor at the
    // right end of it.
    begin_strip_row(frame, 0, border_height);
    service_head(frame, bar);

    for (int index = 0; const ServiceRow& row : bar.rows) {
        const IdScope scope(index);
        if (index > 0) {
            ImGui::NewLine();
            begin_strip_row(frame, index, border_height);
        }
        // The first row shows the service's name in place of its own label. A separator stands
        // before the links of that row and of later rows without a label, but not where there are
        // no links to set apart.
        if (index > 0 && !row.label.empty()) {
            ImGui::AlignTextToFramePadding();
            ImGui::TextDisabled("%s", row.label.c_str());
            ImGui::SameLine();
        } else if (!row.links.empty()) {
            group_separator(frame.px(kStripButtonHeight));
        }
        // Only the first row shares its line with the search field, so the others may use the full
        // width.
        draw_links(frame, row.links, Rgba::from_rgb(bar.color), index == 0 ? first_right_edge : right_edge);
        ++index;
    }
}

}  // namespace

void draw_service_bars(Frame& frame, ServiceBars& bars)
{
    for (const UiServiceBar& bar : frame.state.service_bars) {
        const Rgba color = Rgba::from_rgb(bar.color);
        const ViewBarLook look{"service", mix(kPalette.face, color, 0.14F), color,
                               std::max(frame.whole_px(2), 2.0F)};
        // The callback captures this turn's locals by reference, so it must run before
        // draw_view_bar returns.
        draw_view_bar(frame, bar, look, [&] {
            StyleScope style;
            push_strip_style(style, frame, color);
            draw_rows(frame, bar, bars, look.border_height);
        });
    }
}

}  // namespace quorvel::chrome
