/*
 * Draws the panel that applies a style sheet and lays the colours or fonts of other sheets over
 * it. Rows are built from the UI state and clicks leave as commands through the frame, so the
 * state itself is not changed here. The sheet tab also turns the editor to the clicked sheet.
 * Swatches, font names and tooltips refer to ImGui's last item, so they have to follow their row
 * directly.
 */
#include "ui/panels/style_sheets_panel.h"

#include <algorithm>

#include <fmt/format.h>

#include "foundation/text.h"
#include "ui/core/tool_widgets.h"
#include "ui/core/ui_state.h"
#include "ui/panels/panel_widgets.h"
#include "ui/panels/style_manager.h"

namespace quorvel::chrome {
namespace {

std::string marked(std::string_view text, bool current)
{
    return concat({current ? "● " : "  ", text});
}

/// The upper right corner of the text of the row that was just drawn.
ImVec2 row_end()
{
    // The content region is relative to the window, so the window's position is added. In a row 20
    // high with text 16 high, the text begins 2 below the top.
    return {ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x,
            ImGui::GetItemRectMin().y + (ImGui::GetItemRectSize().y - ImGui::GetTextLineHeight()) / 2};
}

void add_colour_swatch(const StyleEntry& sheet, bool current)
{
    constexpr float kRounding = 2;
    constexpr float kInset = 3;
    const float line = ImGui::GetTextLineHeight();
    const ImVec2 end = row_end();
    const ImVec2 min{end.x - 1.6F * line, end.y + 1};
    const ImVec2 max{end.x, end.y + line - 1};
    // At a height of 20 a bar is 4.4 high: the text bar covers 4.4 to 8.8 from the top, the link
    // bar 11.2 to 15.6.
    const float bar = 0.22F * (max.y - min.y);
    // Sets all the alpha bits, so that a translucent sheet colour does not mix with the panel
    // behind it.
    const auto opaque = [](Rgba color) { return packed(color) | IM_COL32_A_MASK; };

    // Drawing into the list adds no ImGui item, so the row is still the last item when the tooltip
    // is attached.
    ImDrawList& list = *ImGui::GetWindowDrawList();
    list.AddRectFilled(min, max, opaque(sheet.background), kRounding);
    list.AddRect(min, max, IM_COL32(0, 0, 0, 90), kRounding);
    list.AddRectFilled({min.x + kInset, min.y + bar}, {max.x - kInset, min.y + 2 * bar}, opaque(sheet.color));
    list.AddRectFilled({min.x + kInset, max.y - 2 * bar}, {min.x + 0.6F * (max.x - min.x), max.y - bar},
                       opaque(sheet.link_color));
    sheet_tooltip(sheet, current);
}

void add_font_name(const StyleEntry& sheet, bool current)
{
    const std::string_view body = first_nonempty({sheet.body_font, "default"});
    // With only a body font set, the headings read "as body"; with neither set, both read
    // "default".
    const std::string_view headings =
        first_nonempty({sheet.heading_font, sheet.body_font.empty() ? "default" : "as body"});
    const ImVec2 end = row_end();
    const float left = end.x - text_width(body);
    // The name needs a gap of one line height after the title, or else only the tooltip tells it.
    // The measured text must stay the same as the one that the row was drawn with.
    if (left >
        ImGui::GetItemRectMin().x + text_width(sheet_row_text(sheet, current)) + ImGui::GetTextLineHeight())
        draw_text({left, end.y}, unpacked(ImGui::GetColorU32(ImGuiCol_TextDisabled)), body);
    item_tooltip(fmt::format("{}: body {}, headings {}", sheet.name, body, headings));
}

/// True when it is clicked.
bool sheet_row(Frame& frame, const StyleEntry& sheet, bool current, UiCommand apply)
{
    // The name keeps the ids of two rows apart when their sheets have the same title.
    const IdScope id(sheet.name);
    const bool clicked = list_row(sheet_row_text(sheet, current), current);
    // A click on the current row sends no command but is still reported, so that the editor can
    // return to the applied sheet.
    if (clicked && !current)
        frame.choose(apply, sheet.name);
    return clicked;
}

void applied_sheet_rows(Frame& frame, StyleEditor& editor)
{
    for (const StyleEntry& sheet : frame.state.styles) {
        const bool current = sheet.name == frame.state.applied_style;
        if (sheet_row(frame, sheet, current, UiCommand::ApplyStyle))
            editor.retarget(sheet.name);
        sheet_tooltip(sheet, current);
    }
}

// An empty `layer` means that the applied sheet supplies it. The command goes back to that when it
// has no name, and otherwise names the sheet to take the layer from.
void layer_rows(Frame& frame, UiCommand apply, const std::string& layer,
                void (*decorate)(const StyleEntry&, bool current))
{
    // The row call stands first in the condition, so that the row is drawn even when it is the
    // current one.
    if (list_row(marked("From style sheet", layer.empty()), layer.empty()) && !layer.empty())
        frame.choose(apply);
    for (const StyleEntry& sheet : frame.state.styles) {
        // The first row stands for the applied sheet already.
        if (sheet.name == frame.state.applied_style)
            continue;
        sheet_row(frame, sheet, sheet.name == layer, apply);
        decorate(sheet, sheet.name == layer);
    }
}

TabItemScope tab(const char* title, const char* caption)
{
    const bool open = ImGui::BeginTabItem(title);
    if (open) {
        dim_text(caption);
        ImGui::Separator();
    }
    return TabItemScope{open};
}

std::string summary(const UiState& state)
{
    // Falls back to the bare name when the list has no such sheet. The result is a view, which is
    // copied into `text`.
    const auto title = [&](std::string_view name) {
        const StyleEntry* sheet = find_sheet(state, name);
        return sheet ? sheet_title(*sheet) : name;
    };
    // With the sheet Plain, colours from Dusk and no font layer, this gives "Plain · Dusk
    // colours".
    std::string text(title(state.applied_style));
    if (!state.colours_style.empty())
        text += concat({" · ", title(state.colours_style), " colours"});
    if (!state.fonts_style.empty())
        text += concat({" · ", title(state.fonts_style), " fonts"});
    return text;
}

}  // namespace

void style_sheets_panel(Frame& frame, StyleEditor& editor)
{
    const UiState& state = frame.state;
    if (const TabBarScope tabs{ImGui::BeginTabBar("##style_layers")}) {
        if (const TabItemScope open = tab("Sheet", "Applied sheet"))
            applied_sheet_rows(frame, editor);
        if (const TabItemScope open = tab("Colours", "Colours taken from"))
            layer_rows(frame, UiCommand::ApplyStyleLayer1, state.colours_style, add_colour_swatch);
        if (const TabItemScope open = tab("Fonts", "Fonts taken from"))
            layer_rows(frame, UiCommand::ApplyStyleLayer2, state.fonts_style, add_font_name);
    }
    ImGui::Separator();
    wrapped_text(summary(state));
    ImGui::Separator();
    if (button("Reload"))
        frame.choose(UiCommand::ReloadStyleSheets);
    dim_text("Default: " + state.default_style);
    ImGui::Spacing();
    if (button("Manage style sheets…"))
        frame.choose(UiCommand::ManageStyleSheets);
}

const StyleEntry* find_sheet(const UiState& state, std::string_view name)
{
    // The first match wins. The pointer goes into `state.styles`, so it lasts only until that list
    // changes.
    const auto found = std::ranges::find(state.styles, name, &StyleEntry::name);
    return found == state.styles.end() ? nullptr : &*found;
}

std::string_view sheet_title(const StyleEntry& sheet)
{
    return first_nonempty({sheet.display_name, sheet.name});
}

std::string sheet_row_text(const StyleEntry& sheet, bool current)
{
    return marked(sheet_title(sheet), current);
}

void sheet_tooltip(const StyleEntry& sheet, bool current)
{
    item_tooltip(current ? sheet.name + " (currently applied)" : sheet.name);
}

}  // namespace quorvel::chrome
