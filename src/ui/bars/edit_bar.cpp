/*
 * Draws the editing buttons and menus over each view that has an edit bar, on one row where
 * possible. The fit is found first, without drawing, by replaying the flow of the buttons in
 * numbers; it yields how many leading groups become buttons, and the groups after them go into the
 * overflow menu. The replay and the drawing helpers apply the same wrapping tests, so their sizes
 * must change together. What is enabled follows from the bar's lock, focus and selection, and each
 * entry sends its command through the frame.
 */
#include "ui/bars/edit_bar.h"

#include <array>
#include <span>

#include "ui/bars/view_bar.h"
#include "ui/core/icons.h"
#include "ui/core/skin.h"
#include "ui/core/theme.h"
#include "ui/core/tool_widgets.h"
#include "ui/core/ui_state.h"

namespace quorvel::chrome {
namespace {

constexpr float kGroupSpacing = 4;
// Used by both the replay and begin_group(), so that a group wraps at the same point in each.
constexpr float kSeparatorRoom = 15;

/// The buttons of each group, the first with a save button.
constexpr std::array kGroups{4, 3, 4, 1, 1, 1};
// The overflow button, counted as a group of one button.
constexpr std::array kOverflowMenu{1};
constexpr int kGroupCount = static_cast<int>(kGroups.size());

// Follows the bar's own flow: a button starts a new row when less than a pitch is left, and a group when it
// would not fit behind a separator. Groups stay together, unless one is wider than a whole row.
int rows_for(std::span<const int> shown, std::span<const int> trailing, int width, float scale)
{
    constexpr int kPadding = 6;
    constexpr float kButtonSpacing = 2;
    const auto available = static_cast<float>(width - 2 * kPadding);
    // The room asked for before a button is placed, which is more than it then uses: at scale 1
    // the test wants 42 pixels, while the position moves on by 36 + 2 = 38.
    const float pitch = scale * 32 + 10;
    const float button = scale * 36;

    int rows = 1;
    float x = 0;
    const auto new_row = [&] {
        ++rows;
        x = 0;
    };
    // Places one group. The very first has no separator before it and is not tested as a whole,
    // since a new row would gain it nothing.
    const auto place = [&](int buttons, bool first) {
        if (!first && available - x < static_cast<float>(buttons) * pitch + kSeparatorRoom)
            new_row();
        else if (!first)
            x += kSeparatorRoom - kButtonSpacing;
        for (int i = 0; i < buttons; ++i) {
            // Breaks up a group that is wider than a row. The test for x > 0 keeps a bar narrower
            // than one button from adding empty rows: each row then holds one button.
            if (x > 0 && available - x < pitch)
                new_row();
            x += button + kButtonSpacing;
        }
    };
    for (bool first = true; int buttons : shown) {
        place(buttons, first);
        first = false;
    }
    for (int buttons : trailing)
        place(buttons, shown.empty());
    return rows;
}

/// The room that one button needs.
float pitch(const Frame& frame)
{
    return frame.px(32) + 10;
}

void wrap_if_full(const Frame& frame)
{
    // The margin test matches x > 0 in rows_for(): a button already at the start of a row stays
    // there, however narrow the bar is.
    if (ImGui::GetCursorPosX() > kViewBarMargin && ImGui::GetContentRegionAvail().x < pitch(frame))
        ImGui::NewLine();
}

/// A separator, or a new line where the group would not fit behind one.
void begin_group(const Frame& frame, float buttons)
{
    if (ImGui::GetContentRegionAvail().x < buttons * pitch(frame) + kSeparatorRoom) {
        ImGui::NewLine();
        return;
    }
    ImGui::SameLine(0, kGroupSpacing);
    group_separator(frame.px(36), kGroupSpacing);
}

void button(Frame& frame, const ToolFace& face, UiCommand command, bool enabled)
{
    wrap_if_full(frame);
    tool_button(frame, face, command, {.enabled = enabled});
}

// Copying leaves the document as it is, so it stays possible while the bar is locked.
bool can_copy(const UiEditBar& bar)
{
    return bar.focused && bar.has_selection;
}

bool can_change_selection(const UiEditBar& bar)
{
    return can_copy(bar) && !bar.locked;
}

void document_buttons(Frame& frame, const UiEditBar& bar)
{
    constexpr ToolFace kLocked{"eb_lock", "lock", "Locked — click to allow editing (F2)"};
    constexpr ToolFace kUnlocked{"eb_lock", "lock-open", "Editable — click to lock (F2)"};
    // Stays enabled while locked, as it is also the way to unlock. Being first in the bar, it
    // needs no wrapping test.
    tool_button(frame, bar.locked ? kLocked : kUnlocked, UiCommand::LockDocument, {.toggled = bar.locked});
    // Without the save button this group has three buttons, so the four in kGroups is the most it
    // can take.
    if (!bar.stored_document)
        button(frame, {"eb_save", "save", bar.dirty ? "Save (Ctrl+S) — unsaved changes" : "Save (Ctrl+S)"},
               UiCommand::Save, !bar.locked);
    button(frame, {"eb_undo", "undo", "Undo (Ctrl+Z)"}, UiCommand::Undo, !bar.locked);
    button(frame, {"eb_redo", "redo", "Redo (Ctrl+Y)"}, UiCommand::Redo, !bar.locked);
}

void clipboard_buttons(Frame& frame, const UiEditBar& bar)
{
    begin_group(frame, 3);
    button(frame, {"eb_cut", "cut", "Cut (Ctrl+X)"}, UiCommand::Cut, can_change_selection(bar));
    button(frame, {"eb_copy", "copy", "Copy (Ctrl+C)"}, UiCommand::Copy, can_copy(bar));
    button(frame, {"eb_paste", "paste", "Paste (Ctrl+V)"}, UiCommand::Paste, !bar.locked);
}

void format_buttons(Frame& frame, const UiEditBar& bar)
{
    const bool enabled = can_change_selection(bar);
    // Room is asked for four buttons though three are drawn here: the fourth is the "More
    // formatting" menu, which menus() draws next. The closing wrap_if_full() makes room for that
    // menu, so menus() has to follow directly.
    begin_group(frame, 4);
    button(frame, {"eb_bold", "bold", "Bold (Ctrl+B)"}, UiCommand::Bold, enabled);
    button(frame, {"eb_italic", "italic", "Italic (Ctrl+I)"}, UiCommand::Italic, enabled);
    button(frame, {"eb_link", "link", "Link (Ctrl+Shift+K)"}, UiCommand::Link, enabled);
    wrap_if_full(frame);
}

/// An entry with its command's own icon.
void item(Frame& frame, const char* label, UiCommand command, const char* shortcut = nullptr,
          bool enabled = true)
{
    menu_command(frame,
                 {.label = label, .icon = command_icon(command), .shortcut = shortcut, .enabled = enabled},
                 command);
}

// Shared by the menu on the bar and the submenu under "»", so a change here shows in both.
void format_items(Frame& frame, const UiEditBar& bar)
{
    const bool enabled = can_change_selection(bar);
    item(frame, "Code", UiCommand::InlineCode, "Ctrl+`", enabled);
    item(frame, "Strikethrough", UiCommand::Strikethrough, "Ctrl+Shift+X", enabled);
    item(frame, "Citation…", UiCommand::Citation, "Ctrl+Shift+C", enabled);
}

void structure_items(Frame& frame, const UiEditBar& bar)
{
    item(frame, "Heading", UiCommand::MakeHeading, "Ctrl+1");
    item(frame, "Wrap Section", UiCommand::WrapInSection, "Ctrl+Shift+1");
    item(frame, "Wrap Article", UiCommand::WrapInArticle, "Ctrl+Shift+2");
    item(frame, "Promote Section", UiCommand::PromoteSection, "Ctrl+Alt+]");
    item(frame, "Demote Section", UiCommand::DemoteSection, "Ctrl+Alt+[");
    item(frame, "Paragraph", UiCommand::ParagraphDemote, "Ctrl+0");
    ImGui::Separator();
    item(frame, "Wrap Stretch…", UiCommand::WrapInStretch, "Ctrl+E");
    // Works only with the focus in the view and the cursor's place inside a stretch; the entries
    // above rely on the caller's disabled scope alone.
    item(frame, "Unwrap Stretch", UiCommand::UnwrapStretch, "Ctrl+Shift+U", bar.focused && bar.in_stretch);
}

void list_items(Frame& frame, const UiEditBar& bar)
{
    item(frame, "Unordered list", UiCommand::UnorderedList);
    item(frame, "Ordered list", UiCommand::OrderedList);
    item(frame, "Task item", UiCommand::TaskItem, "Ctrl+Alt+T");
    item(frame, "Block quote", UiCommand::BlockQuote);
    ImGui::Separator();
    item(frame, "Indent", UiCommand::IndentListItem, nullptr, bar.focused && bar.in_list_item);
    item(frame, "Outdent", UiCommand::OutdentListItem, nullptr, bar.focused && bar.in_list_item);
}

void insert_items(Frame& frame)
{
    item(frame, "Table", UiCommand::InsertTable);
    item(frame, "Image…", UiCommand::InsertImage, "Ctrl+Shift+I");
    item(frame, "Figure…", UiCommand::InsertFigure);
    item(frame, "Note", UiCommand::InsertNote);
    item(frame, "Code block", UiCommand::InsertCodeBlock);
    item(frame, "Horizontal rule", UiCommand::InsertHorizontalRule);
    item(frame, "Columns (2)", UiCommand::InsertColumns);
    item(frame, "Transclude…", UiCommand::InsertTransclude);
    item(frame, "Bibliography entry", UiCommand::InsertBibliographyEntry);
}

/// The menus of groups 2 to 5, the first of them ending the formatting group; only the groups below `shown`.
void menus(Frame& frame, const UiEditBar& bar, int shown)
{
    // Entries such as "Heading" and "Table" have no lock test of their own and depend on this
    // scope.
    const DisabledScope disabled(bar.locked);
    if (const PopupScope menu = tool_menu(frame, {"eb_format", "format", "More formatting"}))
        format_items(frame, bar);
    // Groups count from 0, so group 3 is on the bar when `shown` is at least 4. With `shown` at 4,
    // Structure is drawn here and the two later menus move under "»".
    if (shown > 3) {
        begin_group(frame, 1);
        if (const PopupScope menu = tool_menu(frame, {"eb_structure", "structure", "Structure"}))
            structure_items(frame, bar);
    }
    if (shown > 4) {
        begin_group(frame, 1);
        if (const PopupScope menu = tool_menu(frame, {"eb_lists", "lists", "Lists & blocks"}))
            list_items(frame, bar);
    }
    if (shown > 5) {
        begin_group(frame, 1);
        if (const PopupScope menu = tool_menu(frame, {"eb_insert", "insert", "Insert"}))
            insert_items(frame);
    }
}

/// The entries of the groups that the bar has no room for, from `first_hidden` on.
void overflow_items(Frame& frame, const UiEditBar& bar, int first_hidden)
{
    const bool editable = !bar.locked;
    const bool changes = can_change_selection(bar);
    // Tells whether a group is hidden, and draws the separator before it unless it is the first
    // hidden one. With `first_hidden` at 3, groups 1 and 2 are skipped, 3 comes without a
    // separator, and 4 and 5 with one. As it draws, call it once for each group, in order. Group 0
    // has no entries here because the bar always draws it.
    const auto group = [&](int index) {
        if (first_hidden > index)
            return false;
        if (first_hidden < index)
            ImGui::Separator();
        return true;
    };
    if (group(1)) {
        item(frame, "Cut", UiCommand::Cut, "Ctrl+X", changes);
        item(frame, "Copy", UiCommand::Copy, "Ctrl+C", can_copy(bar));
        item(frame, "Paste", UiCommand::Paste, "Ctrl+V", editable);
    }
    // Begins after the clipboard entries so that "Copy" stays usable in a locked document.
    const DisabledScope disabled(bar.locked);
    if (group(2)) {
        item(frame, "Bold", UiCommand::Bold, "Ctrl+B", changes);
        item(frame, "Italic", UiCommand::Italic, "Ctrl+I", changes);
        item(frame, "Link", UiCommand::Link, "Ctrl+Shift+K", changes);
        if (const MenuScope menu{ImGui::BeginMenu("More formatting")})
            format_items(frame, bar);
    }
    if (group(3))
        if (const MenuScope menu{ImGui::BeginMenu("Structure")})
            structure_items(frame, bar);
    if (group(4))
        if (const MenuScope menu{ImGui::BeginMenu("Lists & blocks")})
            list_items(frame, bar);
    if (group(5))
        if (const MenuScope menu{ImGui::BeginMenu("Insert")})
            insert_items(frame);
}

void overflow_menu(Frame& frame, const UiEditBar& bar, int first_hidden)
{
    begin_group(frame, 1);
    // Flat like the tool buttons beside it, and as large.
    const float side = frame.px(32) + 8;
    StyleScope style;
    push_toolbar_button_style(style, false);
    // The part from "###" on is the whole ID, so the visible sign can change without changing the
    // button's identity.
    const bool clicked = ImGui::Button("»###eb_more", {side, side});
    draw_toolbar_hover_face(false);
    // The toolbar style has to end before the popup begins, or its entries would be drawn with it.
    style.restore();
    if (clicked)
        ImGui::OpenPopup("##menu_eb_more");
    describe_item("eb_more", "More editing tools");
    // Opens the menu at the button's lower left corner. The rectangle is that of the last item, so
    // it must be read before the popup adds items of its own.
    ImGui::SetNextWindowPos({ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y}, ImGuiCond_Appearing);
    if (const PopupScope menu{ImGui::BeginPopup("##menu_eb_more")})
        overflow_items(frame, bar, first_hidden);
}

void draw_groups(Frame& frame, const UiEditBar& bar, int shown)
{
    document_buttons(frame, bar);
    if (shown > 1)
        clipboard_buttons(frame, bar);
    if (shown > 2) {
        format_buttons(frame, bar);
        // Belongs with format_buttons(), whose group it completes, and so runs even when no later
        // group is shown.
        menus(frame, bar, shown);
    }
    if (shown < kGroupCount)
        overflow_menu(frame, bar, shown);
}

}  // namespace

// At scale 1 all groups need a width of 615: before the last one the position is 546, and 546 + 42
// + 15 + 12 of padding makes 615. At 600 the result is four groups and the "»" menu.
EditBarFit fit_edit_bar(int width, float scale)
{
    const std::span<const int> groups(kGroups);
    if (rows_for(groups, {}, width, scale) == 1)
        return {kGroupCount, 1};
    // Tries the largest count first. Hiding only the last group gains nothing, since the menu
    // takes the same room as that group's one button; in practice at least two groups move.
    for (int shown = kGroupCount - 1; shown > 0; --shown)
        if (rows_for(groups.first(static_cast<std::size_t>(shown)), kOverflowMenu, width, scale) == 1)
            return {shown, 1};
    // Reached at scale 1 below a width of 221, where even the first group and the menu need two
    // rows. No menu is drawn then, as all groups count as shown.
    return {kGroupCount, rows_for(groups, {}, width, scale)};
}

void draw_edit_bars(Frame& frame)
{
    constexpr ViewBarLook kLook{"edit", theme::kPalette.face_light, theme::kPalette.frame};
    for (const UiEditBar& bar : frame.state.edit_bars) {
        draw_view_bar(frame, bar, kLook, [&] {
            StyleScope style;
            // The vertical spacing separates the rows of a wrapped bar; the horizontal spacing is
            // kept as it was.
            style.var(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, frame.px(4)});
            // Measured inside the callback, where the current window is the one that the buttons
            // go into.
            draw_groups(frame, bar,
                        fit_edit_bar(static_cast<int>(ImGui::GetWindowWidth()), frame.scale).groups_shown);
        });
    }
}

}  // namespace quorvel::chrome
