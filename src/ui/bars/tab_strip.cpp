#include "ui/bars/tab_strip.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "ui/bars/tab_face.h"
#include "ui/bars/tab_layout.h"
#include "ui/core/hover_capture.h"
#include "ui/core/icons.h"
#include "ui/core/labels.h"
#include "ui/core/panel_windows.h"
#include "ui/core/skin.h"
#include "ui/core/tool_widgets.h"
#include "ui/core/ui_frame_result.h"
#include "ui/core/ui_state.h"

namespace quorvel::chrome {
namespace {

using theme::kPalette;

// Design sizes.
constexpr float kTopPadding = 3;
constexpr float kRowHeight = 26;
constexpr float kSpacing = 4;
constexpr float kGroupGap = 8;
constexpr float kNarrowestTab = 72;
constexpr float kWidestTab = 320;
constexpr ImVec2 kLabelPadding{9, 4};
constexpr float kIconSide = 16;
constexpr float kIconRoom = 20;
constexpr float kScrollButtonWidth = 16;

constexpr float kDragThreshold = 4;
constexpr const char* kNewTabMenu = "##new-tab-menu";
constexpr const char* kTabMenu = "##tab_context";

/// The tabs as they lie in this frame, in screen coordinates.
struct Row {
    ImRect viewport;  ///< The part of the strip in which tabs show.
    std::vector<TabSpan> spans;
    bool scrolls = false;
};

float icon_room(const Frame& frame, const UiTab& tab)
{
    return tab.icon ? frame.px(kIconRoom) : 0;
}

std::vector<TabMeasure> measure_tabs(const Frame& frame)
{
    const float spacing = ImGui::GetStyle().ItemInnerSpacing.x;
    const float trimmings = frame.px(2 * kLabelPadding.x) + spacing + ImGui::GetFontSize();
    std::vector<TabMeasure> measures;
    for (const UiTab* previous = nullptr; const UiTab& tab : frame.state.tabs) {
        const float gap =
            previous ? spacing + (previous->root == tab.root ? 0 : frame.whole_px(kGroupGap)) : 0;
        const float width = trimmings + icon_room(frame, tab) + text_width(tab.label);
        measures.push_back({gap, std::ceil(std::min(width, frame.px(kWidestTab)))});
        previous = &tab;
    }
    return measures;
}

void scroll_row(const Frame& frame, TabStrip& strip, const Row& row)
{
    const float width = row.viewport.GetWidth();
    if (const auto current = static_cast<std::size_t>(frame.state.active_tab); current < row.spans.size()) {
        const std::uint32_t id = frame.state.tabs[current].id;
        if (std::exchange(strip.revealed_tab, id) != id)
            strip.scroll =
                std::min(std::max(strip.scroll, row.spans[current].right - width), row.spans[current].left);
    }
    if (ImGui::IsWindowHovered())
        strip.scroll -= (ImGui::GetIO().MouseWheel + ImGui::GetIO().MouseWheelH) * frame.px(kNarrowestTab);
    strip.scroll = std::floor(std::clamp(strip.scroll, 0.0F, row.spans.back().right - width));
}

Row lay_out_row(const Frame& frame, TabStrip& strip, const ImRect& room)
{
    Row row{room, lay_out_tabs(measure_tabs(frame), {room.GetWidth(), frame.whole_px(kNarrowestTab)})};
    const float needed = row.spans.back().right;
    row.scrolls = needed > room.GetWidth();
    const float shown = row.scrolls ? room.GetWidth() - frame.px(2 * kScrollButtonWidth + kSpacing) : needed;
    row.viewport.Max.x = room.Min.x + std::clamp(shown, 0.0F, needed);
    scroll_row(frame, strip, row);
    const float origin = room.Min.x - strip.scroll;
    for (TabSpan& span : row.spans)
        span = {origin + span.left, origin + span.right};
    return row;
}

/// The current tab stands taller than the rest, and all reach down to the page.
ImRect tab_rect(const Frame& frame, const Row& row, TabSpan span, bool current)
{
    const float unit = std::max(frame.whole_px(1), 1.0F);
    const float top = row.viewport.Max.y - unit - ImGui::GetFontSize() - frame.px(2 * kLabelPadding.y);
    return {span.left, std::floor(top + (current ? -2 : 2) * unit), span.right, row.viewport.Max.y};
}

struct TabTouch {
    bool pressed = false;
    bool hovered = false;
};

TabTouch tab_item(const ImRect& rect, ImGuiID id)
{
    TabTouch touch;
    touch.pressed = ImGui::ButtonBehavior(rect, id, &touch.hovered, nullptr,
                                          ImGuiButtonFlags_PressedOnClick | ImGuiButtonFlags_AllowOverlap);
    return touch;
}

/// Draws the icon, the label and the close button; true when the tab is to be closed.
bool tab_content(const Frame& frame, const UiTab& tab, ImRect rect, ImGuiID id, bool current)
{
    const ImVec2 padding(frame.px(kLabelPadding.x), padding_for_height(rect.GetHeight()) + 1);
    if (tab.icon)
        draw_icon(tab.icon, rect.Min + ImVec2(frame.px(8), padding.y), frame.px(kIconSide));
    rect.Min.x += icon_room(frame, tab);
    StyleScope style;
    style.color(ImGuiCol_Text, current ? kPalette.text : kPalette.tab_text_other);
    bool closed = false;
    ImGui::TabItemLabelAndCloseButton(ImGui::GetWindowDrawList(), rect, 0, padding,
                                      literal_label(tab.label).c_str(), id, ImGui::GetID("##close"), current,
                                      &closed, nullptr);
    return closed;
}

std::string tear_argument(std::uint32_t id, ImVec2 position)
{
    return fmt::format("{},{},{}", id, std::lround(position.x), std::lround(position.y));
}

void tab_menu(Frame& frame, int index, const UiTab& tab)
{
    const auto count = std::ssize(frame.state.tabs);
    const bool current = index == frame.state.active_tab;
    const auto item = [&](const char* label, std::string_view icon, UiCommand command, bool enabled) {
        if (menu_item_with_icon(frame, {.label = label, .icon = icon, .enabled = enabled}))
            frame.offer(command, std::to_string(index));
    };
    if (menu_item_with_icon(
            frame, {.label = "Select Tab", .icon = "tab-select", .checked = current, .enabled = !current}))
        frame.offer(UiCommand::SelectTabByIndex, std::to_string(index));
    if (menu_item_with_icon(frame, {"Move Tab to Window", "tab-window"}))
        frame.offer(UiCommand::TearTab,
                    tear_argument(tab.id, ImGui::GetMainViewport()->Size * ImVec2(0.5F, 0.45F)));
    ImGui::Separator();
    item("Close Tab", "tab-close", UiCommand::CloseTab, true);
    item("Close other tabs", "tab-close-others", UiCommand::CloseOtherTabs, count > 1);
    item("Close tabs to the right", "tab-close-right", UiCommand::CloseTabsToTheRight, index + 1 < count);
    item("Close tabs to the left", "tab-close-left", UiCommand::CloseTabsToTheLeft, index > 0);
    ImGui::Separator();
    item("Sort tabs by title", "tab-sort", UiCommand::SortTabsByTitle, count > 1);
}

void draw_tab(Frame& frame, TabStrip& strip, const Row& row, int index)
{
    const UiTab& tab = frame.state.tabs[static_cast<std::size_t>(index)];
    const bool current = index == frame.state.active_tab;
    const ImRect rect = tab_rect(frame, row, row.spans[static_cast<std::size_t>(index)], current);
    const IdScope scope(static_cast<int>(tab.id));
    if (const ImGuiID id = ImGui::GetID("##tab"); ImGui::ItemAdd(rect, id)) {
        const TabTouch touch = tab_item(rect, id);
        draw_tab_face(frame, tab, rect,
                      current         ? TabLook::Current
                      : touch.hovered ? TabLook::Hovered
                                      : TabLook::Plain);
        ImGui::RenderNavHighlight(rect, id);
        if (tab_content(frame, tab, rect, id, current))
            frame.offer(UiCommand::CloseTab, std::to_string(index));
        if (touch.pressed && !current)
            frame.offer(UiCommand::SelectTabByIndex, std::to_string(index));
        if (touch.pressed && ImGui::IsMouseClicked(ImGuiMouseButton_Left))
            strip.drag = {tab.id, ImGui::GetMousePos()};
        note_hover_help("tab");
        // Only the pointer asks: the keyboard's place in the chrome stays on a clicked tab while the keys
        // go to the document, and the tooltip would stand over the edit bar.
        constexpr ImGuiHoveredFlags kPointed =
            ImGuiHoveredFlags_DelayNormal | ImGuiHoveredFlags_NoNavOverride;
        if (frame.state.tab_tooltip && !strip.drag && ImGui::IsItemHovered(kPointed))
            item_tooltip(frame.state.tab_tooltip(tab.id));
        if (released_over_item(ImGuiMouseButton_Right))
            ImGui::OpenPopup(kTabMenu);
    }
    if (const PopupScope menu{ImGui::BeginPopup(kTabMenu)})
        tab_menu(frame, index, tab);
}

/// The line under the strip leaves a gap, through which the current tab opens into the page.
void draw_base_line(const Frame& frame, const Row& row)
{
    const float right = ImGui::GetWindowWidth();
    TabSpan gap{right, right};
    if (const auto current = static_cast<std::size_t>(frame.state.active_tab); current < row.spans.size()) {
        const auto in_view = [&](float x) { return std::clamp(x, row.viewport.Min.x, row.viewport.Max.x); };
        gap = {in_view(row.spans[current].left + 1), in_view(row.spans[current].right - 1)};
    }
    const float bottom = row.viewport.Max.y;
    for (const TabSpan part : {TabSpan{0, gap.left}, TabSpan{gap.right, right}})
        ImGui::GetWindowDrawList()->AddRectFilled({part.left, bottom - 1}, {part.right, bottom},
                                                  packed(kPalette.frame));
}

/// Moves the dragged tab past those that the pointer has reached. Only motion counts, or a narrow tab and a
/// wide one would change places without end.
void reorder_toward(Frame& frame, const Row& row, const TabDrag& drag, float motion)
{
    std::vector<std::uint32_t> ids;
    std::ranges::transform(frame.state.tabs, std::back_inserter(ids), &UiTab::id);
    const auto from = std::ranges::find(ids, drag.id);
    if (from == ids.end())
        return;
    const auto reached = std::ranges::count_if(
        row.spans, [&](TabSpan span) { return (motion > 0 ? span.left : span.right) <= drag.pointer.x; });
    const auto boundary = ids.begin() + reached;
    if (motion > 0 && boundary > from + 1)
        std::rotate(from, from + 1, boundary);
    else if (motion < 0 && boundary < from)
        std::rotate(boundary, from, from + 1);
    else
        return;
    frame.offer(UiCommand::ReorderTabs, fmt::format("{}", fmt::join(ids, ",")));
}

void follow_drag(Frame& frame, TabStrip& strip, const Row& row)
{
    TabDrag& drag = *strip.drag;
    const float x_before = drag.pointer.x;
    if (ImGui::IsMousePosValid())
        drag.pointer = ImGui::GetMousePos();
    if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        if (drag.torn && ImGui::IsMouseReleased(ImGuiMouseButton_Left))
            frame.choose(UiCommand::TearTab, tear_argument(drag.id, drag.pointer));
        strip.drag.reset();
    } else if (ImGui::IsMouseDragging(ImGuiMouseButton_Left, kDragThreshold)) {
        const float from_middle = drag.pointer.y - ImGui::GetCurrentWindow()->Rect().GetCenter().y;
        drag.torn = frame.result.dock_drag = std::abs(from_middle) > ImGui::GetWindowHeight();
        if (!drag.torn)
            reorder_toward(frame, row, drag, drag.pointer.x - x_before);
    }
}

void new_document_button(Frame& frame)
{
    const float side = frame.whole_px(kRowHeight);
    const float padding = frame.px(2);
    StyleScope style;
    push_toolbar_button_style(style, false);
    style.var(ImGuiStyleVar_FramePadding, {padding, padding});
    SDL_Texture* icon = frame.icons.find("new");
    if (icon ? ImGui::ImageButton("##new-doc", icon, {side - 2 * padding, side - 2 * padding})
             : ImGui::Button("New##new-doc", {0, side}))
        frame.choose(UiCommand::NewDocument);
    draw_toolbar_hover_face(false);
    describe_item("new", "New document (Ctrl+N)");
    ImGui::OpenPopupOnItemClick(kNewTabMenu);
}

/// Returns where they end.
float scroll_buttons(const Frame& frame, TabStrip& strip, const Row& row)
{
    const ImVec2 size(frame.px(kScrollButtonWidth), frame.whole_px(kRowHeight) - 1);
    StyleScope style;
    push_toolbar_button_style(style, false);
    ImGui::SetCursorScreenPos({row.viewport.Max.x + frame.px(kSpacing), row.viewport.Max.y - size.y - 1});
    if (ImGui::ArrowButtonEx("##scroll-left", ImGuiDir_Left, size, ImGuiButtonFlags_Repeat))
        strip.scroll -= frame.px(kNarrowestTab);
    ImGui::SameLine(0, 0);
    if (ImGui::ArrowButtonEx("##scroll-right", ImGuiDir_Right, size, ImGuiButtonFlags_Repeat))
        strip.scroll += frame.px(kNarrowestTab);
    return ImGui::GetItemRectMax().x;
}

float new_tab_button_width(const Frame& frame)
{
    return text_width("+") + frame.px(2 * kLabelPadding.x);
}

void new_tab_button(Frame& frame, const Row& row, float left)
{
    const ImRect rect = tab_rect(frame, row, {left, left + new_tab_button_width(frame)}, false);
    ImGui::SetCursorScreenPos(rect.Min);
    if (ImGui::InvisibleButton("+##new-tab", rect.GetSize()))
        frame.offer(UiCommand::NewTab);
    draw_tab_face(frame, {}, rect, ImGui::IsItemHovered() ? TabLook::Hovered : TabLook::Plain);
    draw_text(rect.Min + ImVec2(frame.px(kLabelPadding.x), padding_for_height(rect.GetHeight())),
              kPalette.text, "+");
    describe_item("+##new-tab", "New tab (Ctrl+T) · right-click for more");
    ImGui::OpenPopupOnItemClick(kNewTabMenu);
}

void new_tab_menu(Frame& frame)
{
    menu_command(frame, {"New Tab", "new", "Ctrl+T"}, UiCommand::NewTab);
    menu_command(frame, {"New Document", "new", "Ctrl+N"}, UiCommand::NewDocument);
    ImGui::Separator();
    menu_command(frame, {"Open File…", "open", "Ctrl+O"}, UiCommand::OpenFile);
    menu_command(frame, {"Local Documents"}, UiCommand::LocalDocuments);
}

void draw_strip_content(Frame& frame, TabStrip& strip)
{
    const ImRect bounds = ImGui::GetCurrentWindow()->Rect();
    const float spacing = frame.whole_px(kSpacing);
    ImGui::ItemAdd(bounds, 0);
    note_hover_help("##doctabs");
    new_document_button(frame);

    const float tabs_right = bounds.Max.x - new_tab_button_width(frame) - 2 * spacing;
    const Row row = lay_out_row(
        frame, strip, {ImGui::GetItemRectMax().x + spacing, bounds.Min.y, tabs_right, bounds.Max.y});
    ImGui::PushClipRect(row.viewport.Min, row.viewport.Max, false);
    for (int index = 0; index < std::ssize(row.spans); ++index)
        draw_tab(frame, strip, row, index);
    ImGui::PopClipRect();
    new_tab_button(frame, row,
                   (row.scrolls ? scroll_buttons(frame, strip, row) : row.viewport.Max.x) + spacing);

    ImGui::PushClipRect(bounds.Min, bounds.Max, false);
    draw_base_line(frame, row);
    ImGui::PopClipRect();
    if (strip.drag)
        follow_drag(frame, strip, row);
}

}  // namespace

void draw_tab_strip(Frame& frame, TabStrip& strip)
{
    if (!frame.state.show_tab_bar || frame.state.tabs.empty())
        return;
    const float height = frame.whole_px(kTopPadding) + frame.whole_px(kRowHeight);
    ImGui::SetNextWindowPos({0, frame.result.top_height});
    ImGui::SetNextWindowSize({ImGui::GetMainViewport()->Size.x, height});
    frame.result.top_height += height;

    StyleScope style;
    style.var(ImGuiStyleVar_TabRounding, frame.px(4)).var(ImGuiStyleVar_TabBarBorderSize, 0.0F);
    StyleScope window_style;
    push_bar_window_style(window_style, {frame.whole_px(kSpacing), frame.whole_px(kTopPadding) - 1});
    const WindowScope window(
        ImGui::Begin("##tabs", nullptr, kBarWindow | ImGuiWindowFlags_NoFocusOnAppearing));
    window_style.restore();
    if (!window)
        return;
    draw_strip_content(frame, strip);
    if (const PopupScope menu{ImGui::BeginPopup(kNewTabMenu)})
        new_tab_menu(frame);
}

}  // namespace quorvel::chrome
