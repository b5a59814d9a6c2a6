#include "ui/bars/tool_bar.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "foundation/numbers.h"
#include "ui/bars/field_box.h"
#include "ui/bars/search_field.h"
#include "ui/core/labels.h"
#include "ui/core/panel_windows.h"
#include "ui/core/tool_widgets.h"
#include "ui/core/ui_frame_result.h"
#include "ui/core/ui_state.h"
#include "ui/menus/view_menu_items.h"

namespace quorvel::chrome {
namespace {

constexpr ImVec2 kWindowPadding{6, 4};
constexpr float kButtonRowHeight = 38;
constexpr float kFieldRowMargin = 3;
constexpr std::size_t kHistoryLabelEnds = 68;

/// The menu that a right click on the last button opens.
PopupScope button_menu(const char* id)
{
    if (released_over_item(ImGuiMouseButton_Right))
        ImGui::OpenPopup(id);
    return PopupScope(ImGui::BeginPopup(id));
}

void history_items(Frame& frame, std::span<const HistoryMenuItem> items, const char* when_empty)
{
    if (items.empty())
        ImGui::TextDisabled("%s", when_empty);
    for (const HistoryMenuItem& item : items) {
        const IdScope scope(item.steps);
        menu_command(frame, {literal_label(elide_middle(item.label, kHistoryLabelEnds)).c_str()},
                     UiCommand::HistoryGoTo, std::to_string(item.steps));
        item_tooltip(item.label, ImGuiHoveredFlags_DelayShort);
    }
}

void navigation_buttons(Frame& frame)
{
    const UiState& state = frame.state;
    tool_button(frame, {"tb_back", "back", "Back (Alt+Left)"}, UiCommand::Back,
                {.enabled = state.can_go_back});
    if (const PopupScope menu = button_menu("##back_history"))
        history_items(frame, state.back_history, "No previous pages");

    tool_button(frame, {"tb_fwd", "forward", "Forward (Alt+Right)"}, UiCommand::Forward,
                {.enabled = state.can_go_forward});
    if (const PopupScope menu = button_menu("##forward_history"))
        history_items(frame, state.forward_history, "No next pages");

    const bool at_top = state.up_address.empty();
    const std::string up_help =
        at_top ? "Up (at the top)" : "Up (Alt+Up when read-only): " + state.up_address;
    tool_button(frame, {"tb_up", "up", up_help}, UiCommand::Up, {.enabled = !at_top});
    tool_button(frame, {"tb_home", "home", "Home (Alt+Home)"}, UiCommand::Home);
}

void reload_button(Frame& frame)
{
    const bool enabled = frame.state.has_path;
    tool_button(
        frame,
        {"tb_reload", "reload", "Reload (Ctrl+R, F5) · Shift+click: Force Reload (Ctrl+Shift+R, Shift+F5)"},
        ImGui::GetIO().KeyShift ? UiCommand::ForceReload : UiCommand::Reload, {.enabled = enabled});
    if (const PopupScope menu = button_menu("##reload_menu")) {
        menu_command(frame, {.label = "Reload", .shortcut = "Ctrl+R / F5", .enabled = enabled},
                     UiCommand::Reload);
        menu_command(frame,
                     {.label = "Force Reload", .shortcut = "Ctrl+Shift+R / Shift+F5", .enabled = enabled},
                     UiCommand::ForceReload);
    }
}

void bookmark_button(Frame& frame)
{
    const UiState& state = frame.state;
    const bool marked = state.page_bookmarked_here;
    std::string help = marked                ? "Remove bookmark (Ctrl+Shift+B)"
                       : state.has_selection ? "Bookmark the selection (Ctrl+Shift+B)"
                                             : "Bookmark this page (Ctrl+Shift+B)";
    if (state.page_bookmark_count > 0)
        help += " · " + counted(static_cast<std::int64_t>(state.page_bookmark_count), "bookmark") +
                " in this page";
    tool_button(frame, {"tb_bookmark", marked ? "bookmark" : "bookmark-outline", help},
                marked ? UiCommand::RemovePageBookmark : UiCommand::BookmarkSelection,
                {.enabled = state.has_path || !state.focused_address.empty()});
}

void tile_buttons(Frame& frame)
{
    const UiState& state = frame.state;
    constexpr ToolFace kJoin{"tb_split", "join", "Join panes (keep left, Ctrl+\\)"};
    constexpr ToolFace kSplit{"tb_split", "split", "Independent split panes (Ctrl+\\)"};
    const bool independent = state.split && !state.trail_tiles && !state.compare_tiles;
    tool_button(frame, independent ? kJoin : kSplit, UiCommand::IndependentTiles);
    tool_button(frame, {"tb_trail", "history", "Linked navigation trail"}, UiCommand::TrailTiles,
                {.toggled = state.trail_tiles});
}

void view_tools_menu(Frame& frame)
{
    const UiState& state = frame.state;
    if (const MenuScope menu{ImGui::BeginMenu("Line spacing")})
        fill_line_spacing_items(frame);
    if (const MenuScope menu{ImGui::BeginMenu("Text width")}) {
        fill_measure_items(frame);
        ImGui::Separator();
        ImGui::TextDisabled("Margins");
        fill_margins_items(frame);
    }
    fill_style_menus(frame);
    if (!state.browsing)
        menu_command(frame, {"Replace…", "replace", "Ctrl+H"}, UiCommand::Replace);
    ImGui::Separator();
    menu_command(frame, {"Backlinks", {}, "Ctrl+Alt+B", state.show_backlinks}, UiCommand::ToggleBacklinks);
    menu_command(frame, {"Site map", {}, "Ctrl+Alt+M", state.show_site_map}, UiCommand::ToggleSiteMap);
    menu_command(frame, {"Page navigation", {}, "Ctrl+Alt+P", state.show_page_navigation},
                 UiCommand::PageNavigation);
    menu_command(frame, {"Open include → other pane"}, UiCommand::OpenIncludeToOtherPane);
    menu_command(frame, {"Structure highlight", {}, "Ctrl+Shift+L", state.structure_highlight},
                 UiCommand::StructureHighlight);
    menu_command(frame, {"Compare tiles", {}, "Ctrl+Shift+D", state.compare_tiles, state.can_compare_tiles},
                 UiCommand::CompareTiles);
    ImGui::Separator();
    menu_command(frame, {"Zoom in", "zoomin", "Ctrl++"}, UiCommand::ZoomIn);
    menu_command(frame, {"Zoom out", "zoomout", "Ctrl+-"}, UiCommand::ZoomOut);
    ImGui::Separator();
    menu_command(frame, {"Content only", {}, "F11"}, UiCommand::ToggleFullscreen);
    menu_command(frame, {"Help", "keyboard", "F1"}, UiCommand::Help);
    // F3 finds the next match; the keyboard has no key of its own.
    menu_command(frame, {"Virtual keyboard", {}, {}, state.virtual_keyboard},
                 UiCommand::ToggleVirtualKeyboard);
}

void button_row(Frame& frame)
{
    const UiState& state = frame.state;
    navigation_buttons(frame);
    if (state.loading)
        tool_button(frame, {"tb_stop", "stop", "Stop loading (Esc)"}, UiCommand::StopLoading);
    else
        reload_button(frame);
    bookmark_button(frame);
    tool_button(frame, {"tb_find", "find", "Find (Ctrl+F)"}, UiCommand::Find);
    tile_buttons(frame);
    tool_button(frame, {"tb_outline", "outline", "Heading outline (Ctrl+Shift+O; Ctrl+Alt+O docks it)"},
                UiCommand::ToggleOutline, {.toggled = state.show_outline});
    if (const PopupScope menu = tool_menu(frame, {"tb_viewmenu", "view", "View tools"}))
        view_tools_menu(frame);
    tool_button(frame, {"tb_history", "history", "Session history (Ctrl+Shift+H)"}, UiCommand::ShowHistory,
                {.toggled = state.show_history_panel});
    tool_button(frame, {"tb_downloads", "downloads", "Downloads"}, UiCommand::ShowDownloads,
                {.toggled = state.show_downloads_panel});
    ImGui::NewLine();
}

float search_box_width(const Frame& frame)
{
    const float buttons = frame.px(kLeadingIconRoom + kGoButtonRoom);
    const float widest = std::max(0.4F * ImGui::GetWindowWidth() - buttons, frame.px(80));
    return std::min(frame.px(16) + text_width("an average search query here"), widest) + buttons;
}

void field_row(Frame& frame, ToolBar& bar, LanguagesField& languages)
{
    const ImVec2 corner =
        ImGui::GetWindowPos() + kWindowPadding + ImVec2(0, frame.px(kButtonRowHeight) + kFieldRowMargin);
    const ImRect row(
        corner, corner + ImVec2(ImGui::GetWindowWidth() - 2 * kWindowPadding.x, frame.px(kFieldBoxHeight)));
    if (!frame.state.search_bar_shown) {
        draw_address_bar(frame, bar.address, languages, row);
        return;
    }
    const float search_left = ImFloor(row.Max.x - search_box_width(frame));
    draw_address_bar(frame, bar.address, languages,
                     {row.Min, {search_left - frame.px(6) - kWindowPadding.x, row.Max.y}});
    draw_search_field(frame, bar.search, {{search_left, row.Min.y}, row.Max});
}

}  // namespace

void draw_tool_bar(Frame& frame, ToolBar& bar, LanguagesField& languages)
{
    const float height =
        frame.px(kButtonRowHeight + kFieldBoxHeight) + 2 * (kWindowPadding.y + kFieldRowMargin);
    ImGui::SetNextWindowPos({0, frame.result.top_height});
    ImGui::SetNextWindowSize({ImGui::GetMainViewport()->Size.x, height});
    frame.result.top_height += height;

    StyleScope style;
    style.var(ImGuiStyleVar_WindowPadding, kWindowPadding).var(ImGuiStyleVar_WindowBorderSize, 1.0F);
    const WindowScope window(
        ImGui::Begin("##toolbar_browse", nullptr, kBarWindow | ImGuiWindowFlags_NoFocusOnAppearing));
    style.restore();
    if (!window)
        return;
    button_row(frame);
    field_row(frame, bar, languages);
}

}  // namespace quorvel::chrome
