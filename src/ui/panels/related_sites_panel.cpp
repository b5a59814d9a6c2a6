/*
 * Lists the sites similar to the current one from rows, notes and flags already present in the
 * state; it looks nothing up by itself. Refreshing, following and opening a site are offered to
 * the frame as commands, while the credit links open the browser directly. Without a site a hint
 * takes the place of everything else. Otherwise the header comes first, then progress and notes,
 * the list or a "none known" line, and the credits at the bottom.
 */
#include "ui/panels/related_sites_panel.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "foundation/percent_coding.h"
#include "foundation/text.h"
#include "foundation/utf8.h"
#include "services/common/hosts.h"
#include "ui/core/panel_windows.h"
#include "ui/core/tool_widgets.h"
#include "ui/core/ui_state.h"
#include "ui/panels/panel_widgets.h"

namespace quorvel::chrome {
namespace {

using enum UiCommand;

// Counted in bytes, so text in scripts with multi-byte characters is cut after fewer characters.
constexpr std::size_t kLongestSubtitle = 110;

void header(Frame& frame, std::string_view site)
{
    const UiState& state = frame.state;
    ImGui::AlignTextToFramePadding();
    wrapped_text(concat({"Similar to ", site}));
    // Off while a request is running.
    if (next_button("Refresh", !state.related_busy))
        frame.offer(RefreshRelatedSites);
    // This text is only measured: the "[x] " stands for the room the box itself takes beside its
    // label.
    same_line_if_fits("[x] Follow page");
    if (checkbox("Follow page", state.related_follow))
        frame.offer(ToggleRelatedFollow);
    item_tooltip(
        "On: show sites related to the focused page.\nOff: keep this list while browsing its sites.");
    if (state.related_held) {
        next_dim_text("held");
        item_tooltip("The focused page is another site.");
    }
}

void score_bar(const Frame& frame, float score)
{
    const ImVec2 corner = ImGui::GetCursorScreenPos();
    const ImVec2 size{ImGui::GetContentRegionAvail().x, std::max(frame.px(3), 2.0F)};
    ImDrawList& list = *ImGui::GetWindowDrawList();
    list.AddRectFilled(corner, corner + size, IM_COL32(0, 0, 0, 28));
    // A score above 1 fills the bar and no more. On a width of 200, a score of 0.25 fills 50. The
    // caller draws no bar for scores of 0 or below.
    list.AddRectFilled(corner, corner + ImVec2(size.x * std::min(score, 1.0F), size.y),
                       IM_COL32(70, 120, 190, 200));
    // Shapes on the draw list take up no room in the layout; without this item the next row would
    // be drawn over the bar.
    ImGui::Dummy(size);
}

void site_row(Frame& frame, const RelatedRow& row)
{
    const std::string address = concat({"https://", row.host, "/"});
    if (list_row(row.host))
        frame.offer(OpenAddress, address);
    // This check, the tooltip and the context menu all refer to the row just drawn, so no other
    // item may come between them and `list_row`.
    if (released_over_item(ImGuiMouseButton_Middle))
        frame.offer(OpenLinkInTab, address);
    if (const WrappedTooltip tooltip{28}) {
        wrapped_text(address);
        wrapped_text(row.title);
        dim_text(row.description);
        dim_text(concat({"from ", row.source, " · middle-click: new tab"}));
    }
    if (const PopupScope menu{ImGui::BeginPopupContextItem("##related_row")}) {
        if (ImGui::MenuItem("Open"))
            frame.offer(OpenAddress, address);
        if (ImGui::MenuItem("Open in New Tab"))
            frame.offer(OpenLinkInTab, address);
        if (ImGui::MenuItem("Copy Address"))
            copy_to_clipboard(address);
    }
    {
        const IndentScope indent;
        // The name is used only if it says more than the host already shown above; when it is
        // empty or equal to the host, the title takes its place.
        dim_text(
            elide_bytes(row.name.empty() || row.name == row.host ? row.title : row.name, kLongestSubtitle));
    }
    if (row.score > 0)
        score_bar(frame, row.score);
}

void site_list(Frame& frame)
{
    // The negative height leaves one row free below the list for the credits.
    const ChildScope list =
        begin_panel_list("##related_list", {0, -ImGui::GetFrameHeightWithSpacing()}, ImGuiChildFlags_Border);
    if (!list)
        return;
    for (int index = 0; const RelatedRow& row : frame.state.related_rows) {
        // Each row uses the same popup name, so the index is what keeps their menus apart.
        const IdScope id(index++);
        site_row(frame, row);
    }
}

void credit(std::string_view host, std::string_view path)
{
    // ImGui needs a terminated string, which a view does not promise.
    const std::string label(host);
    same_line_if_fits(label.c_str());
    if (ImGui::SmallButton(label.c_str()))
        open_in_browser(concat({"https://", host, path}));
}

}  // namespace

void related_sites_panel(Frame& frame)
{
    const UiState& state = frame.state;
    if (state.related_site.empty()) {
        wrapped_text("Open a web page to see sites similar to it.");
        return;
    }
    // The label is for display only; the credit link below is built from `related_site` itself.
    const std::string_view site = first_nonempty({state.related_site_label, state.related_site});
    header(frame, site);
    if (state.related_busy)
        dim_text("Asking similar-site services…");
    for (const std::string& note : state.related_notes)
        dim_text(note);
    // Rows already there stay visible during a new request, and "none known" is not claimed until
    // the request is over.
    if (!state.related_rows.empty())
        site_list(frame);
    else if (!state.related_busy)
        dim_text(concat({"No similar sites known for ", site, "."}));

    ImGui::AlignTextToFramePadding();
    ImGui::TextDisabled("Data:");
    credit(hosts::kSimilarSites, "/site/" + percent_encode_path(state.related_site));
    if (state.related_second_source)
        credit(hosts::kSimilarsNet, "/");
}

}  // namespace quorvel::chrome
