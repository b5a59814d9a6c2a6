/*
 * Shared drawing and input for a boxed text field: the box, a button under its leading icon, the
 * place of its go button and the clipboard entries of its menu. Callers pass the same box to each
 * function, and the parts are placed from its edges in scaled design sizes.
 */
#include "ui/bars/field_box.h"

#include <string>

#include "ui/core/clipboard_offer.h"
#include "ui/core/skin.h"
#include "ui/core/tool_widgets.h"

namespace quorvel::chrome {
namespace {

constexpr Rgba kBoxColor{242, 242, 247};
constexpr float kButtonInset = 3;

}  // namespace

void draw_field_box(const ImRect& box)
{
    const float rounding = ImGui::GetStyle().FrameRounding;
    ImGui::GetWindowDrawList()->AddRectFilled(box.Min, box.Max, packed(kBoxColor), rounding);
    ImGui::GetWindowDrawList()->AddRect(box.Min, box.Max, ImGui::GetColorU32(ImGuiCol_Border), rounding);
}

void push_boxed_field_style(StyleScope& style, const ImRect& box, float left_padding)
{
    style.color(ImGuiCol_FrameBg, {})
        .color(ImGuiCol_NavHighlight, {})
        .var(ImGuiStyleVar_FrameBorderSize, 0.0F)
        .var(ImGuiStyleVar_FramePadding, {left_padding, padding_for_height(box.GetHeight())});
}

ImVec2 leading_icon_corner(const Frame& frame, const ImRect& box)
{
    // The icon sits 5 from the left edge and (32 - 20) / 2 = 6 from the top, before scaling.
    return box.Min + ImVec2(5, (kFieldBoxHeight - kLeadingIconSide) / 2) * frame.scale;
}

bool leading_icon_button(const Frame& frame, const char* id, const ImRect& box, bool lit)
{
    const ImVec2 corner = leading_icon_corner(frame, box);
    ImRect rect(corner, corner + ImVec2(kLeadingIconSide, kLeadingIconSide) * frame.scale);
    // Widens the 20-pixel icon by 3 on each side, for a target of 26 by 26 at scale 1.
    rect.Expand(frame.px(kButtonInset));
    ImGui::SetCursorScreenPos(rect.Min);
    const bool clicked = ImGui::InvisibleButton(id, rect.GetSize());
    // ImGui knows the hover state only once the button is submitted, so the face is drawn after
    // it. The caller's icon has to be drawn later still to lie on top.
    if (lit || ImGui::IsItemHovered() || ImGui::IsItemActive())
        draw_hot_face(rect, ImGui::IsItemActive());
    return clicked;
}

ImRect go_button_rect(const Frame& frame, const ImRect& box)
{
    const float inset = frame.px(kButtonInset);
    // At scale 1 and a box height of 32 this is 22 wide and 26 high.
    return {box.Max.x - frame.px(kGoButtonRoom) + 1, box.Min.y + inset, box.Max.x - inset, box.Max.y - inset};
}

std::string_view clipboard_text()
{
    return ImGui::GetClipboardText();
}

bool clipboard_items(const Frame& frame, TextField& field)
{
    const bool selected = field.selection().size() > 0;
    // Each result is stored first so that all four entries are drawn in each frame; joining the
    // calls with || would skip those after a picked one.
    const bool cut = menu_item_with_icon(frame, {.label = "Cut", .icon = "cut", .enabled = selected});
    const bool copy = menu_item_with_icon(frame, {.label = "Copy", .icon = "copy", .enabled = selected});
    const bool paste =
        menu_item_with_icon(frame, {.label = "Paste", .icon = "paste", .enabled = clipboard_has_text()});
    const bool select_all = menu_item_with_icon(
        frame, {.label = "Select All", .icon = "select-all", .enabled = !field.text().empty()});
    // Cut must fill the clipboard before the selection is replaced below. The copy into a string
    // supplies the ending zero that ImGui needs and a view lacks.
    if (cut || copy)
        ImGui::SetClipboardText(std::string(field.selected_text()).c_str());
    // Cut is a replacement with nothing, and paste one with the clipboard's text.
    if (cut || paste)
        field.replace_selection(paste ? clipboard_text() : "");
    if (select_all)
        field.select_all();
    return cut || copy || paste || select_all;
}

}  // namespace quorvel::chrome
