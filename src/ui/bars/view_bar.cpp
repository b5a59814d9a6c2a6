/*
 * Puts a bar's ImGui window on its rectangle, paints its edges and runs a callback that fills it,
 * then ties a command chosen there to the bar's view. The strip helpers style, place and draw the
 * low buttons and separators at ImGui's current cursor, so they belong inside such a callback.
 */
#include "ui/bars/view_bar.h"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "ui/core/panel_windows.h"
#include "ui/core/tool_widgets.h"
#include "ui/core/ui_frame_result.h"
#include "ui/core/ui_state.h"

namespace quorvel::chrome {
namespace {

using theme::kPalette;

constexpr float kFocusBarHeight = 3;

/// A document window's bar belongs to the layer that is drawn into that window.
std::string window_name(const UiViewBar& bar, std::string_view kind)
{
    // ImGui tells windows apart by name. This one carries no view number, so a kind has a single
    // strip here, while the name below differs for each view.
    if (bar.in_window)
        return fmt::format("{}/{}_strip", panel_window_name(UiPanelLayer::FindBar), kind);
    return fmt::format("{}/{}{}", panel_window_name(UiPanelLayer::EditBar), kind, bar.view);
}

}  // namespace

void draw_view_bar(Frame& frame, const UiViewBar& bar, const ViewBarLook& look,
                   const std::function<void()>& content)
{
    if (bar.rect.w <= 0 || bar.rect.h <= 0)
        return;
    StyleScope style;
    push_bar_window_style(style, {kViewBarMargin, 4});
    style.color(ImGuiCol_WindowBg, look.background);
    place_next_window(bar.rect);
    const WindowScope window(ImGui::Begin(window_name(bar, look.kind).c_str(), nullptr,
                                          kBarWindow | ImGuiWindowFlags_NoFocusOnAppearing));
    // ImGui takes a window's padding and background in Begin, so the style can go back before the
    // content is drawn.
    style.restore();
    if (!window)
        return;
    fill_window_band(ImGui::GetWindowHeight() - look.border_height, look.border_height, look.border);
    if (bar.focus_mark)
        fill_window_band(0, kFocusBarHeight, kPalette.focus);

    // Only a change of command during the callback moves the focus; a command set earlier in the
    // frame keeps the view it came with.
    const UiCommand before = frame.result.command;
    content();
    if (frame.result.command != before)
        frame.result.focus_view = bar.view;
}

void push_strip_style(StyleScope& style, const Frame& frame, Rgba tint)
{
    style.var(ImGuiStyleVar_FramePadding, {frame.px(6), padding_for_height(frame.px(kStripButtonHeight))})
        .color(ImGuiCol_ButtonHovered, theme::mix(kPalette.face, tint, 0.3F))
        .color(ImGuiCol_ButtonActive, theme::mix(kPalette.face, tint, 0.45F));
}

void begin_strip_row(const Frame& frame, int row, float border_height)
{
    // With px at scale 1 and a border of 1, this is (4 - 1) / 2 + 3 = 4.5, so row 0 starts at 5
    // and row 1 at 30.5, rounded to 31.
    const float margin = (frame.px(kStripRowPitch - kStripButtonHeight) - border_height) / 2 + 3;
    ImGui::SetCursorPos(
        {kViewBarMargin, std::round(margin + frame.px(kStripRowPitch) * static_cast<float>(row))});
}

bool strip_button(const Frame& frame, const StripButton& button)
{
    bool clicked = false;
    {
        const DisabledScope disabled(!button.enabled);
        StyleScope style;
        style.color(ImGuiCol_Button, button.fill).var(ImGuiStyleVar_FrameBorderSize, 0.0F);
        clicked = ImGui::Button(button.label, {0, frame.px(kStripButtonHeight)});
    }
    // The tooltip goes with the last item, so it must directly follow the button.
    item_tooltip(button.tooltip);
    ImGui::SameLine();
    return clicked;
}

void group_separator(float height, float spacing)
{
    const ImVec2 corner = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddLine(corner + ImVec2(3, 4), corner + ImVec2(3, height - 4),
                                        ImGui::GetColorU32(ImGuiCol_Separator));
    // AddLine takes no room in the layout; this item reserves it, with the line at its middle. A
    // negative spacing means the style's own.
    ImGui::Dummy({7, height});
    ImGui::SameLine(0, spacing);
}

}  // namespace quorvel::chrome
