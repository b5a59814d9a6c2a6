/*
 * Draws the menu entries that set a page's line spacing, margins, text width and styles. The
 * functions read the value in effect from `frame.state`, check the entry that matches it and hand
 * a command to `menu_command`, so no choice is stored here. Style entries go through one helper,
 * which also leaves a preview request in `frame.result` while the pointer is on them.
 */
#include "ui/menus/view_menu_items.h"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "foundation/text.h"
#include "ui/core/labels.h"
#include "ui/core/tool_widgets.h"
#include "ui/core/ui_frame_result.h"
#include "ui/core/ui_state.h"

namespace quorvel::chrome {
namespace {

struct SpacingChoice {
    const char* label;
    float spacing;
    UiCommand command;
};

// Neighbours lie at least 0.2 apart, so with the menu's tolerance of 0.05 at most one is checked:
// 1.33 checks Normal, 1.4 checks none.
constexpr SpacingChoice kSpacings[] = {
    {"Tight", 1.1F, UiCommand::LineSpacingTight},
    {"Normal", 1.3F, UiCommand::LineSpacingNormal},
    {"Relaxed", 1.55F, UiCommand::LineSpacingRelaxed},
    {"Loose", 1.8F, UiCommand::LineSpacingLoose},
};

void style_item(Frame& frame, const StyleEntry& style, UiCommand command, const std::string& current)
{
    const IdScope scope(style.name);
    const std::string label = literal_label(first_nonempty({style.display_name, style.name}));
    const bool checked = style.name == current;
    menu_command(frame, {.label = label.c_str(), .checked = checked}, command, style.name);
    // ImGui answers for the item submitted last, so this must directly follow the entry. A style
    // already in effect asks for no preview.
    if (!checked && ImGui::IsItemHovered())
        frame.result.style_preview = {command, style.name};
}

void style_layer_items(Frame& frame, UiCommand command, const std::string& current)
{
    // The name is left empty, so this entry is checked when `current` is empty, and it passes an
    // empty argument.
    style_item(frame, {.display_name = "From style sheet"}, command, current);
    ImGui::Separator();
    for (const StyleEntry& style : frame.state.styles)
        if (style.name != frame.state.applied_style)
            style_item(frame, style, command, current);
}

}  // namespace

void fill_line_spacing_items(Frame& frame)
{
    for (const auto& [label, spacing, command] : kSpacings)
        menu_command(frame, {.label = label, .checked = std::abs(frame.state.line_spacing - spacing) < 0.05F},
                     command);
}

void fill_margins_items(Frame& frame)
{
    for (const int step : kMarginSteps) {
        const std::string percent = std::to_string(step);
        const std::string label = percent + "%";
        // The margin may lie between steps: 10.3 would check a step of 10, as they differ by less
        // than 0.5, but 10.5 would not.
        menu_command(frame,
                     {.label = label.c_str(),
                      .checked = std::abs(frame.state.margins - static_cast<float>(step)) < 0.5F},
                     UiCommand::SetMargins, percent);
    }
}

void fill_measure_items(Frame& frame)
{
    // Zero stands for the full width, both in the state and in the command's argument.
    menu_command(frame, {.label = "Full width", .checked = frame.state.text_width == 0},
                 UiCommand::SetTextWidth, "0");
    for (const int step : kMeasureSteps) {
        const std::string label = fmt::format("{} characters", step);
        menu_command(frame, {.label = label.c_str(), .checked = frame.state.text_width == step},
                     UiCommand::SetTextWidth, std::to_string(step));
    }
}

void fill_style_menus(Frame& frame)
{
    const UiState& state = frame.state;
    if (const MenuScope menu{ImGui::BeginMenu("Style sheet")}) {
        for (const StyleEntry& style : state.styles)
            style_item(frame, style, UiCommand::ApplyStyle, state.applied_style);
        ImGui::Separator();
        menu_command(frame, {"Manage / edit style sheets..."}, UiCommand::ManageStyleSheets);
        menu_command(frame, {"Reload style sheets"}, UiCommand::ReloadStyleSheets);
    }
    if (const MenuScope menu{ImGui::BeginMenu("Colours")})
        style_layer_items(frame, UiCommand::ApplyStyleLayer1, state.colours_style);
    if (const MenuScope menu{ImGui::BeginMenu("Fonts")})
        style_layer_items(frame, UiCommand::ApplyStyleLayer2, state.fonts_style);
}

}  // namespace quorvel::chrome
