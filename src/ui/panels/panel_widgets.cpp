/*
 * Wraps Dear ImGui in the texts, buttons and fields shared by panels and dialogs. The text helpers
 * all end in wrapped_text and differ only in colour; next_button is button with a try at staying
 * on the same line. Functions that take an ID look it up in the current ID stack, so they must be
 * called in the scope where the field is drawn. Two of them reach into ImGui's internal state,
 * which a new ImGui version may change.
 */
#include "ui/panels/panel_widgets.h"

#include <algorithm>

#include <SDL3/SDL_misc.h>
#include <imgui_internal.h>

#include "foundation/text.h"
#include "ui/core/skin.h"
#include "ui/core/tool_widgets.h"
#include "ui/core/ui_frame_result.h"

namespace quorvel::chrome {

void wrapped_text(std::string_view text)
{
    // The explicit length is needed because a string_view may lack a closing zero, and the "%.*s"
    // format keeps percent signs in outside text from being read as formats.
    if (!text.empty())
        ImGui::TextWrapped("%.*s", static_cast<int>(text.size()), text.data());
}

void colored_text(Rgba color, std::string_view text)
{
    StyleScope style;
    style.color(ImGuiCol_Text, color);
    wrapped_text(text);
}

void dim_text(std::string_view text)
{
    colored_text(unpacked(ImGui::ColorConvertFloat4ToU32(ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled))),
                 text);
}

void warning_text(std::string_view text)
{
    colored_text(kWarningColor, text);
}

void next_dim_text(const char* text)
{
    same_line_if_fits(text);
    dim_text(text);
}

WrappedTooltip::WrappedTooltip(float ems) : open_(ImGui::IsItemHovered() && ImGui::BeginTooltip())
{
    if (open_)
        ImGui::PushTextWrapPos(ems * ImGui::GetFontSize());
}

WrappedTooltip::~WrappedTooltip()
{
    // The wrap position was pushed inside the tooltip's window, so it is popped before that window
    // ends, and neither is done if it never opened.
    if (open_) {
        ImGui::PopTextWrapPos();
        ImGui::EndTooltip();
    }
}

bool button(const char* label, bool enabled, ImVec2 size)
{
    const DisabledScope disabled(!enabled);
    const bool pressed = ImGui::Button(label, size);
    draw_button_inner_bevel();
    return pressed;
}

bool next_button(const char* label, bool enabled)
{
    same_line_if_fits(label);
    return button(label, enabled);
}

float width_before_button(const char* label)
{
    // ImGui measures a negative width from the right edge: a button of 80 with a spacing of 8
    // gives -1 - 80 - 8 = -89.
    return kFullWidth - button_width(label) - ImGui::GetStyle().ItemSpacing.x;
}

std::optional<std::size_t> radio_buttons(std::initializer_list<const char*> labels, std::size_t current)
{
    std::optional<std::size_t> clicked;
    for (std::size_t index = 0; const char* label : labels) {
        // The brackets stand in for the circle.
        if (index > 0)
            same_line_if_fits(concat({"( ) ", label}).c_str());
        if (ImGui::RadioButton(label, index == current))
            clicked = index;
        ++index;
    }
    return clicked;
}

bool checkbox(const char* label, bool on)
{
    // `on` is a copy, so a click does not change the caller's value; the caller must act on the
    // result or the box springs back.
    return ImGui::Checkbox(label, &on);
}

bool list_row(std::string_view text, bool selected, ImGuiSelectableFlags flags)
{
    // The suffix gives even an empty text an ID. Rows with equal text still need an ID scope each.
    return ImGui::Selectable((literal_label(text) + "##row").c_str(), selected, flags);
}

bool text_input(const char* id, std::span<char> buffer, float width, const char* hint,
                ImGuiInputTextFlags flags)
{
    ImGui::SetNextItemWidth(width);
    return ImGui::InputTextWithHint(id, hint, buffer.data(), buffer.size(), flags);
}

bool text_area(const char* id, std::span<char> buffer, float height, ImGuiInputTextFlags flags,
               ImGuiInputTextCallback callback, void* callback_data)
{
    // Left to itself, the field would go back to the text it had when it took the keyboard.
    if (ImGui::GetActiveID() == ImGui::GetID(id) && ImGui::IsKeyPressed(ImGuiKey_Escape))
        ImGui::ClearActiveID();
    return ImGui::InputTextMultiline(id, buffer.data(), buffer.size(), {kFullWidth, height}, flags, callback,
                                     callback_data);
}

void abandon_typing(const char* id)
{
    ImGuiContext& context = *ImGui::GetCurrentContext();
    const ImGuiID field = ImGui::GetID(id);
    if (context.ActiveId == field)
        ImGui::ClearActiveID();
    // ImGui also keeps the text of a field that has just lost the keyboard and can write it back
    // later, so ending the active field is not enough.
    if (context.InputTextDeactivatedState.ID == field)
        context.InputTextDeactivatedState.ClearFreeMemory();
}

float short_field_width(const Frame& frame)
{
    return std::min(ImGui::GetContentRegionAvail().x, frame.px(220));
}

void copy_to_clipboard(const std::string& text)
{
    ImGui::SetClipboardText(text.c_str());
}

void open_in_browser(const std::string& url)
{
    SDL_OpenURL(url.c_str());
}

void centre_next_dialog(const Frame& frame, ImVec2 size, ImGuiCond when)
{
    // Below the bars, so that a dialog larger than a small window at a large scale leaves the menus in reach.
    const ImGuiViewport& screen = *ImGui::GetMainViewport();
    // The bars count for at most half the screen: at a height of 720, a top of 500 is taken as
    // 360, so some room is always left.
    const float top = std::clamp(frame.result.top_height, 0.0F, screen.Size.y / 2);
    const ImVec2 area_pos{screen.Pos.x, screen.Pos.y + top};
    const ImVec2 area_size{screen.Size.x, screen.Size.y - top};
    ImGui::SetNextWindowPos(area_pos + area_size * 0.5F, when, {0.5F, 0.5F});
    // A width of 600 at scale 2 asks for 1200 and gets 800 on a screen 800 wide.
    ImGui::SetNextWindowSize(ImMin(size * frame.scale, area_size), when);
}

}  // namespace quorvel::chrome
