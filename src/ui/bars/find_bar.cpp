/*
 * Draws the find bar from the application's state and turns typing, Enter and clicks into
 * commands, all of which leave through send. On each frame that shows the bar, follow_state first
 * takes over texts that the application has changed, then measure_columns lays out one or two
 * rows, and the rows draw themselves and choose commands. If none was chosen and the fields differ
 * from the state, the texts are sent on their own. FindBar keeps the fields, the last seen texts
 * and the last seen serial between frames.
 */
#include "ui/bars/find_bar.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "foundation/text.h"
#include "ui/core/panel_windows.h"
#include "ui/core/skin.h"
#include "ui/core/tool_widgets.h"
#include "ui/core/ui_state.h"

namespace quorvel::chrome {
namespace {

constexpr float kButtonSide = 26;
constexpr float kGap = 4;
constexpr float kMargin = 6;
constexpr float kTextGap = 8;
constexpr float kNarrowBar = 420;
constexpr float kNarrowestField = 40;
constexpr float kWidestField = 420;
constexpr Rgba kNotFoundColor{191, 26, 26};

/// Where things go, from the window's left edge.
struct Columns {
    bool narrow = false;  ///< There is no room for labels or the count.
    float field_x = 0;
    float field_width = 0;
    float close_x = 0;

    const char* replace_all_label() const { return narrow ? "All" : "Replace All"; }
};

// Needs the bar's window to be the current one, since it reads that window's width. Without the
// replace row, and with px leaving sizes unchanged, a window 400 wide is narrow: close_x is 370,
// field_x 6 and tail 60, so the field gets 370 - 6 - 60 - 4 = 300.
Columns measure_columns(const Frame& frame)
{
    const bool replacing = frame.state.find_replace_mode;
    const float gap = frame.px(kGap);
    Columns columns{.narrow = ImGui::GetWindowWidth() < frame.px(kNarrowBar),
                    .field_x = frame.px(kMargin),
                    .close_x = ImGui::GetWindowWidth() - frame.px(kButtonSide) - gap};
    float tail = 2 * (frame.px(kButtonSide) + gap);
    if (!columns.narrow) {
        columns.field_x += frame.px(kTextGap) + text_width(replacing ? "Replace" : "Find");
        // A fixed sample reserves the room, so the field does not change its width whenever the
        // count does.
        tail += frame.px(kTextGap) + text_width("1000+ matches");
    }
    // Both rows share one field width, so the row whose buttons need more room decides.
    if (replacing)
        tail = std::max(tail, 2 * gap + button_width("Replace") + button_width(columns.replace_all_label()));
    columns.field_width = std::clamp(columns.close_x - columns.field_x - tail - gap,
                                     frame.px(kNarrowestField), frame.px(kWidestField));
    return columns;
}

/// A text that merely lags behind the typing must not overwrite it, so only a change is copied.
void follow_text(FindBar::Mirror& mirror, const std::string& text, bool reopened)
{
    // If the user has typed "ab" while the application still has "a", the text equals seen and the
    // field keeps "ab". Once "ab" arrives, seen moves on and the field, which holds it already, is
    // left alone.
    if (!reopened && text == mirror.seen)
        return;
    mirror.seen = text;
    if (!mirror.field.holds(text))
        mirror.field.set_text(text);
}

void follow_state(const UiState& state, FindBar& bar)
{
    // The exchange stores the new serial while the old one is compared, so each change counts as a
    // reopening once. A reopening brings back the application's texts even if they have not
    // changed since they were last copied.
    const bool reopened = std::exchange(bar.seen_serial, state.find_focus_serial) != state.find_focus_serial;
    follow_text(bar.find, state.find_text, reopened);
    follow_text(bar.replacement, state.replace_text, reopened);
    if (!reopened)
        return;
    TextField& field = bar.find.field;
    field.focus();
    if (state.find_select_all)
        field.select_all();
    else
        field.move_cursor_to_end();
}

void send(Frame& frame, const FindBar& bar, UiCommand command)
{
    // The texts come from the fields and not from the state, which may lag behind the typing.
    frame.choose(command, concat({bar.find.field.text(), "\n", bar.replacement.field.text()}));
}

/// For a button, which has taken the keyboard from the field.
void send_and_refocus(Frame& frame, FindBar& bar, UiCommand command)
{
    send(frame, bar, command);
    bar.find.field.move_cursor_to_end();
    bar.find.field.focus();
}

/// True when Enter was pressed, after which the field keeps the keyboard.
bool labelled_field(const Columns& columns, const char* label, const char* id, TextField& field)
{
    if (!columns.narrow) {
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(label);
        ImGui::SameLine();
    }
    ImGui::SetCursorPosX(columns.field_x);
    ImGui::SetNextItemWidth(columns.field_width);
    // This setting belongs to the whole of ImGui, so it is switched on for this one draw and then
    // put back; left on, it would change how Enter works in other fields.
    bool& keep_active = ImGui::GetIO().ConfigInputTextEnterKeepActive;
    const bool before = std::exchange(keep_active, true);
    const bool entered = field.draw(id);
    keep_active = before;
    // ImGui selects the whole text after such an Enter. Moving the cursor drops the selection, so
    // that the next key typed does not replace the text.
    if (entered)
        field.move_cursor_to_end();
    return entered;
}

/// Finishes the button that was just drawn, and passes on whether it was clicked.
bool described(bool clicked, std::string_view key, std::string_view help)
{
    draw_button_inner_bevel();
    describe_item(key, help);
    return clicked;
}

// Where replacing is not possible, Ctrl is ignored, and Ctrl+Shift+Enter in the find field goes to
// the previous match like Shift+Enter.
bool control_replaces(const Frame& frame)
{
    return frame.enter.ctrl && frame.state.find_replace_mode && frame.state.find_can_replace;
}

void step_buttons(Frame& frame, FindBar& bar)
{
    const ImVec2 size(frame.px(kButtonSide), frame.px(kButtonSide));
    // The scope ends with this function, so the close button drawn later stays usable while the
    // field is empty.
    const DisabledScope disabled(bar.find.field.text().empty());
    ImGui::SameLine();
    if (described(ImGui::ArrowButtonEx("##find_prev", ImGuiDir_Up, size), "find_prev",
                  "Previous match (Shift+Enter, Shift+F3)"))
        send_and_refocus(frame, bar, UiCommand::FindPrevious);
    ImGui::SameLine();
    if (described(ImGui::ArrowButtonEx("##find_next", ImGuiDir_Down, size), "find_next",
                  "Next match (Enter, F3)"))
        send_and_refocus(frame, bar, UiCommand::FindNext);
}

void draw_status(const Frame& frame)
{
    StyleScope style;
    if (frame.state.find_match_count == 0)
        style.color(ImGuiCol_Text, kNotFoundColor);
    ImGui::SameLine(0, frame.px(kTextGap));
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(find_status_text(frame.state).c_str());
}

void close_button(Frame& frame, const FindBar& bar, const Columns& columns)
{
    const float side = frame.px(kButtonSide);
    ImGui::SameLine();
    ImGui::SetCursorPosX(columns.close_x);
    if (described(ImGui::Button("##find_close", {side, side}), "find_close", "Close the find bar (Esc)"))
        send(frame, bar, UiCommand::ClosePrompt);
    // The button has no visible label. The cross is painted over its rectangle, which ImGui knows
    // once the button has been drawn.
    draw_cross((ImGui::GetItemRectMin() + ImGui::GetItemRectMax()) / 2, 0.18F * side, frame.px(1.6F));
}

void find_row(Frame& frame, FindBar& bar, const Columns& columns)
{
    if (labelled_field(columns, "Find", "##find_text", bar.find.field)) {
        const UiCommand shifted = control_replaces(frame) ? UiCommand::ReplaceAll : UiCommand::FindPrevious;
        send(frame, bar, frame.enter.shift ? shifted : UiCommand::FindNext);
    }
    // Tab passes over the buttons, so it leads from the find field to the replacement.
    ImGui::PushTabStop(false);
    step_buttons(frame, bar);
    // The count is held back while a search is running, so that "Not found" does not flash up
    // before the result is known.
    if (!columns.narrow && !bar.find.field.text().empty() && !frame.state.find_searching)
        draw_status(frame);
    close_button(frame, bar, columns);
    ImGui::PopTabStop();
}

void replace_row(Frame& frame, FindBar& bar, const Columns& columns)
{
    if (labelled_field(columns, "Replace", "##find_replacement", bar.replacement.field))
        send(frame, bar,
             control_replaces(frame) && frame.enter.shift ? UiCommand::ReplaceAll : UiCommand::ReplaceOne);

    const ImVec2 size(0, frame.px(kButtonSide));
    const DisabledScope disabled(bar.find.field.text().empty() || !frame.state.find_can_replace);
    ImGui::PushTabStop(false);
    ImGui::SameLine();
    if (described(ImGui::Button("Replace", size), "find_replace",
                  "Replace this match and go to the next (Enter)"))
        send_and_refocus(frame, bar, UiCommand::ReplaceOne);
    ImGui::SameLine();
    if (described(ImGui::Button(columns.replace_all_label(), size), "find_replace_all",
                  "Replace every match (Ctrl+Shift+Enter)"))
        send_and_refocus(frame, bar, UiCommand::ReplaceAll);
    ImGui::PopTabStop();
}

}  // namespace

std::string find_status_text(const UiFindState& state)
{
    const std::size_t count = state.find_match_count;
    const char* more = state.find_count_capped ? "+" : "";
    if (count == 0)
        return "Not found";
    // Index 0 means that no match is the current one. A count of 1 then gives "1 match", while
    // index 2 with a count of 5 gives "2 of 5".
    if (state.find_match_index == 0)
        return fmt::format("{}{} {}", count, more, count == 1 ? "match" : "matches");
    return fmt::format("{} of {}{}", state.find_match_index, count, more);
}

void draw_find_bar(Frame& frame, FindBar& bar)
{
    const UiState& state = frame.state;
    if (!state.find_bar_shown)
        return;
    // Has to come before the comparison at the end. Otherwise a text just set by the application
    // would pass for typing, and the field's old text would be sent back over it.
    follow_state(state, bar);

    StyleScope style;
    push_bar_window_style(style, {frame.px(kMargin), frame.px(kGap)});
    style.var(ImGuiStyleVar_FramePadding, {frame.px(5), padding_for_height(frame.px(kButtonSide))})
        .var(ImGuiStyleVar_ItemSpacing, {frame.px(kGap), frame.px(kGap)});
    place_next_window(state.find_bar_rect);
    const WindowScope window(ImGui::Begin(panel_window_name(UiPanelLayer::FindBar), nullptr, kBarWindow));
    if (!window)
        return;
    fill_window_band(0, 1, theme::kPalette.frame);

    const Columns columns = measure_columns(frame);
    find_row(frame, bar, columns);
    if (state.find_replace_mode)
        replace_row(frame, bar, columns);
    // A chosen command already carries both texts, so nothing more is sent in that frame. Without
    // one, the texts go out again on each frame until the state holds them.
    if (!frame.chosen() &&
        !(bar.find.field.holds(state.find_text) && bar.replacement.field.holds(state.replace_text)))
        send(frame, bar, UiCommand::FindSetTexts);
}

}  // namespace quorvel::chrome
