/*
 * Draws a strip of page, mode, zoom and option controls for each sheet bar in the state. No value
 * is changed here: a control sends a short word such as "next" or "zoom:in", and what it shows is
 * read from the UiSheetBar again on the next frame. draw_controls lays the groups out from left to
 * right and replaces the mode buttons with a combo when the window is narrow. The page label comes
 * last, in whatever room is left.
 */
#include "ui/bars/sheet_bar.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include <fmt/format.h>

#include "ui/bars/view_bar.h"
#include "ui/core/labels.h"
#include "ui/core/theme.h"
#include "ui/core/tool_widgets.h"
#include "ui/core/ui_state.h"

namespace quorvel::chrome {
namespace {

using theme::kPalette;

constexpr Rgba kTint{112, 112, 112};
constexpr float kWideBar = 560;
constexpr int kZoomPresets[] = {25, 50, 75, 100, 125, 150, 200, 300, 400};

struct ModeChoice {
    SheetMode mode;
    const char* label;
    const char* word;
    const char* tooltip;
};

// Has to stay in the order of SheetMode's values, starting from 0, because mode_combo uses the
// mode as an index into it. The order is also that of the buttons on screen.
constexpr ModeChoice kModes[] = {
    {SheetMode::Scroll, "Scroll", "mode:scroll", "Pages below each other, scrolled (F8)"},
    {SheetMode::Single, "Single", "mode:single", "One page at a time (F8)"},
    {SheetMode::Spread, "Spread", "mode:spread", "Two pages side by side"},
    {SheetMode::Grid, "Overview", "mode:grid", "All pages as thumbnails (G)"},
};

void send(Frame& frame, std::string_view word)
{
    frame.choose(UiCommand::SheetCommand, word);
}

void word_button(Frame& frame, const StripButton& button, std::string_view word)
{
    if (strip_button(frame, button))
        send(frame, word);
}

void word_choice(Frame& frame, const std::string& label, bool selected, std::string_view word)
{
    if (ImGui::Selectable(label.c_str(), selected))
        send(frame, word);
}

// The width follows the text given as widest and not the preview, so the controls to the right
// stay in place when the choice changes. The frame height added to it is the room for the arrow.
ComboScope begin_combo(const char* id, const std::string& preview, std::string_view widest)
{
    ImGui::SetNextItemWidth(button_width(widest) + ImGui::GetFrameHeight());
    return ComboScope(ImGui::BeginCombo(id, preview.c_str(), ImGuiComboFlags_HeightLarge));
}

void page_field(Frame& frame, const UiSheetBar& bar)
{
    std::array<char, 16> digits{};
    // Filled from the state on each frame. This does not disturb typing, because ImGui edits a
    // copy of its own while the field is active.
    copy_to_buffer(digits, std::to_string(bar.page));
    ImGui::SetNextItemWidth(button_width("00000"));
    // Nothing is sent before Enter; 12 then goes out as "page:12".
    if (ImGui::InputText("##page", digits.data(), digits.size(),
                         ImGuiInputTextFlags_CharsDecimal | ImGuiInputTextFlags_EnterReturnsTrue |
                             ImGuiInputTextFlags_AutoSelectAll))
        send(frame, fmt::format("page:{}", digits.data()));
    item_tooltip("Go to page");
    ImGui::SameLine(0, frame.px(4));
    ImGui::AlignTextToFramePadding();
    ImGui::TextDisabled("/ %d", bar.page_count);
    ImGui::SameLine();
}

/// The buttons on one side of the page field.
struct Direction {
    bool possible;
    const char* turn_word;
    const char* turn_tooltip;
    const char* edge_word;
    const char* edge_tooltip;
};

void page_controls(Frame& frame, const UiSheetBar& bar, bool wide)
{
    // The two directions follow the reading order and not the screen. The tooltips name Page Up
    // and Page Down only when reading from left to right.
    const Direction back{bar.page > 1, "prev", bar.rtl ? "Previous page" : "Previous page (Page Up)", "first",
                         "First page (Home)"};
    const Direction on{bar.page < bar.page_count, "next", bar.rtl ? "Next page" : "Next page (Page Down)",
                       "last", "Last page (End)"};
    // Reading right to left swaps the sides but not the words. On page 1 of 10 the left button
    // then sends "next", and the buttons on the right are disabled. The IDs after ## belong to the
    // side, so they stay the same when the direction changes.
    const Direction& left = bar.rtl ? on : back;
    const Direction& right = bar.rtl ? back : on;
    if (wide)
        word_button(frame, {"«##edge_l", left.edge_tooltip, left.possible}, left.edge_word);
    word_button(frame, {"‹##turn_l", left.turn_tooltip, left.possible}, left.turn_word);
    page_field(frame, bar);
    word_button(frame, {"›##turn_r", right.turn_tooltip, right.possible}, right.turn_word);
    if (wide)
        word_button(frame, {"»##edge_r", right.edge_tooltip, right.possible}, right.edge_word);
}

void mode_buttons(Frame& frame, const UiSheetBar& bar)
{
    for (const ModeChoice& choice : kModes) {
        const Rgba fill = choice.mode == bar.mode ? theme::mix(kPalette.face, kTint, 0.4F) : Rgba();
        word_button(frame, {.label = choice.label, .tooltip = choice.tooltip, .fill = fill}, choice.word);
    }
}

void mode_combo(Frame& frame, const UiSheetBar& bar)
{
    if (const ComboScope combo =
            begin_combo("##mode", kModes[static_cast<std::size_t>(bar.mode)].label, "Overview"))
        for (const ModeChoice& choice : kModes)
            word_choice(frame, choice.label, choice.mode == bar.mode, choice.word);
    ImGui::SameLine();
}

std::string zoom_label(const UiSheetBar& bar)
{
    // A percentage is shown only for a fixed zoom; the two fitting modes show their names,
    // whatever zoom_percent says.
    if (bar.fit == SheetFit::Zoom)
        return fmt::format("{}%", bar.zoom_percent);
    return bar.fit == SheetFit::Width ? "Fit Width" : "Fit Page";
}

void zoom_controls(Frame& frame, const UiSheetBar& bar)
{
    word_button(frame, {"-##zoom_out", "Zoom out (Ctrl+-)"}, "zoom:out");
    if (const ComboScope combo = begin_combo("##zoom", zoom_label(bar), "Fit Width")) {
        word_choice(frame, "Fit Width", bar.fit == SheetFit::Width, "fit:width");
        word_choice(frame, "Fit Page", bar.fit == SheetFit::Page, "fit:page");
        ImGui::Separator();
        // A preset is marked only if it is exactly the current fixed zoom. At 110% the combo shows
        // "110%" and no row is selected, and while the page is fitted no preset is marked either.
        for (const int percent : kZoomPresets)
            word_choice(frame, fmt::format("{}%", percent),
                        bar.fit == SheetFit::Zoom && bar.zoom_percent == percent,
                        fmt::format("zoom:{}", percent));
    }
    item_tooltip("Zoom (Ctrl+wheel, Ctrl+0 fits again)");
    ImGui::SameLine();
    word_button(frame, {"+##zoom_in", "Zoom in (Ctrl++)"}, "zoom:in");
}

void options_menu(Frame& frame, const UiSheetBar& bar)
{
    constexpr const char* kMenu = "##sheet_options";
    if (strip_button(frame, {"Options"}))
        ImGui::OpenPopup(kMenu);
    if (const PopupScope menu{ImGui::BeginPopup(kMenu)}) {
        // The word is the same whether the item is ticked or not, so it asks for a switch and does
        // not carry the wanted value.
        menu_command(frame, {.label = "First Page Alone", .checked = bar.cover}, UiCommand::SheetCommand,
                     "cover");
        item_tooltip("Two-page spreads start after the cover");
        menu_command(frame, {.label = "Right to Left", .checked = bar.rtl}, UiCommand::SheetCommand, "rtl");
        item_tooltip("Spreads and page turns read right to left (manga)");
    }
}

void page_label(const UiSheetBar& bar)
{
    // Aligned to the right edge, and left out rather than drawn over the controls. If the label
    // would start at 500 while the cursor is at 497 and the spacing is 4, it is dropped, since 500
    // is not beyond 501.
    const float x = ImGui::GetWindowWidth() - kViewBarMargin - text_width(bar.page_label);
    if (bar.page_label.empty() || x <= ImGui::GetCursorPosX() + ImGui::GetStyle().ItemSpacing.x)
        return;
    ImGui::SetCursorPosX(x);
    ImGui::TextDisabled("%s", bar.page_label.c_str());
}

void draw_controls(Frame& frame, const UiSheetBar& bar)
{
    // Decides both whether the first and last page buttons appear and which form the mode choice
    // takes.
    const bool wide = ImGui::GetWindowWidth() >= frame.px(kWideBar);
    const float height = frame.px(kStripButtonHeight);
    page_controls(frame, bar, wide);
    group_separator(height);
    if (wide)
        mode_buttons(frame, bar);
    else
        mode_combo(frame, bar);
    group_separator(height);
    zoom_controls(frame, bar);
    group_separator(height);
    options_menu(frame, bar);
    // Has to stay last, because it measures the free room from where the other controls have left
    // the cursor.
    page_label(bar);
}

}  // namespace

void draw_sheet_bars(Frame& frame)
{
    // The look does not depend on the single bar, so one serves them all; the border is at least
    // one pixel thick at small scales.
    const ViewBarLook look{"sheet", theme::mix(kPalette.face, kTint, 0.1F), kPalette.frame,
                           std::max(frame.whole_px(1), 1.0F)};
    for (const UiSheetBar& bar : frame.state.sheet_bars) {
        draw_view_bar(frame, bar, look, [&] {
            StyleScope style;
            push_strip_style(style, frame, kTint);
            begin_strip_row(frame, 0, look.border_height);
            draw_controls(frame, bar);
        });
    }
}

}  // namespace quorvel::chrome
