#include "ui/menus/menu_bar.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include <imgui_internal.h>

#include "ui/core/imgui_scopes.h"
#include "ui/core/ui_frame_result.h"
#include "ui/core/ui_state.h"
#include "ui/menus/main_menus.h"
#include "ui/menus/shared_menu_items.h"

namespace quorvel::chrome {
namespace {

struct MainMenu {
    const char* title;
    void (*fill)(Frame&);
    bool edits = false;  ///< It is left out while the page is only read.
};

/// The title of the menu that holds those for which the bar has no room.
constexpr const char* kMoreMenus = "»";

constexpr MainMenu kMenus[] = {
    {"File", file_menu},
    {"Edit", edit_menu},
    {"Format", format_menu, true},
    {"Insert", menu_insert_items, true},
    {"View", view_menu},
    {"Layout", layout_menu},
    {"Panels", panels_menu},
    {"Go", go_menu},
    {"Bookmarks", bookmarks_menu},
    {"History", history_menu},
    {"Subscriptions", subscriptions_menu},
    {"Services", services_menu},
    {"Help", help_menu},
};

/// Lets the first title reach the left edge of the screen, where it is easiest to hit.
void start_at_left_edge()
{
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    const float left = ImGui::GetWindowPos().x + spacing - std::floor(spacing / 2);
    ImGui::SetCursorScreenPos({std::min(cursor.x, left), cursor.y});
}

/// Opens a title of the bar. The title is as high as the bar, while the entries keep their usual spacing.
MenuScope bar_title(const char* title)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    StyleScope tall;
    tall.var(ImGuiStyleVar_ItemSpacing, {style.ItemSpacing.x, 2 * style.FramePadding.y});
    return MenuScope{ImGui::BeginMenu(title)};
}

bool has_unread_subscriptions(const Frame& frame)
{
    const auto unread = [](const SubscriptionItem& item) { return item.new_count > 0; };
    return std::ranges::any_of(frame.state.subscriptions, unread);
}

/// Marks the title just drawn.
void mark_unread(const Frame& frame)
{
    // The cursor has moved on to the next title, half a spacing past the end of this one.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float right = ImGui::GetCursorScreenPos().x - std::floor(style.ItemSpacing.x / 2);
    const float top = ImGui::GetWindowPos().y + style.FramePadding.y - std::floor(style.ItemSpacing.y / 2);
    draw_unread_dot(frame, right - frame.px(3), top + frame.px(5));
}

/// How far a title moves the cursor on: the bar gives each title a spacing on either side.
float title_advance(const char* title)
{
    return ImGui::CalcTextSize(title).x + 2 * ImGui::GetStyle().ItemSpacing.x;
}

/// The menus that the bar shows now, in order.
std::vector<const MainMenu*> shown_menus(const Frame& frame)
{
    std::vector<const MainMenu*> shown;
    for (const MainMenu& menu : kMenus)
        if (!menu.edits || !frame.state.browsing)
            shown.push_back(&menu);
    return shown;
}

/// How many of the menus have room in the bar. When not all do, the last title of the bar is the one
/// that holds the others, and it needs its own room.
std::size_t menus_that_fit(std::span<const MainMenu* const> menus)
{
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowWidth();
    float x = ImGui::GetCursorScreenPos().x;
    float all = x;
    for (const MainMenu* menu : menus)
        all += title_advance(menu->title);
    if (all - ImGui::GetStyle().ItemSpacing.x <= right)
        return menus.size();
    x += title_advance(kMoreMenus);
    std::size_t count = 0;
    while (count < menus.size() && x + title_advance(menus[count]->title) <= right)
        x += title_advance(menus[count++]->title);
    return count;
}

void more_menus(Frame& frame, std::span<const MainMenu* const> menus)
{
    if (const MenuScope open = bar_title(kMoreMenus))
        for (const MainMenu* menu : menus)
            if (const MenuScope sub{ImGui::BeginMenu(menu->title)})
                menu->fill(frame);
}

}  // namespace

void menu_bar(Frame& frame, std::string& requested)
{
    const OpenScope<ImGui::EndMainMenuBar> bar{ImGui::BeginMainMenuBar()};
    if (!bar)
        return;
    const ImVec2 corner = ImGui::GetWindowPos();
    ImGui::PushClipRect(corner, corner + ImVec2(ImGui::GetWindowWidth(), ImGui::GetFrameHeight()), false);
    start_at_left_edge();
    const std::vector<const MainMenu*> shown = shown_menus(frame);
    const std::span<const MainMenu* const> all(shown);
    const std::size_t fitting = menus_that_fit(all);
    for (const MainMenu* menu : all.first(fitting)) {
        if (requested == menu->title)
            ImGui::OpenPopup(menu->title);
        if (const MenuScope open = bar_title(menu->title))
            menu->fill(frame);
        if (menu->fill == subscriptions_menu && has_unread_subscriptions(frame))
            mark_unread(frame);
    }
    const std::span<const MainMenu* const> rest = all.subspan(fitting);
    if (!rest.empty()) {
        const auto is_requested = [&](const MainMenu* menu) { return requested == menu->title; };
        if (std::ranges::any_of(rest, is_requested))
            ImGui::OpenPopup(kMoreMenus);
        more_menus(frame, rest);
        const auto holds_subscriptions = [](const MainMenu* menu) {
            return menu->fill == subscriptions_menu;
        };
        if (std::ranges::any_of(rest, holds_subscriptions) && has_unread_subscriptions(frame))
            mark_unread(frame);
    }
    requested.clear();
    frame.result.top_height = ImGui::GetFrameHeight();
    ImGui::PopClipRect();
}

}  // namespace quorvel::chrome
