#include "ui/menus/menu_bar.h"

#include <algorithm>
#include <cmath>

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

void main_menu(Frame& frame, const MainMenu& menu)
{
    // The title is as high as the bar, while the entries keep their usual spacing.
    const ImGuiStyle& style = ImGui::GetStyle();
    StyleScope tall;
    tall.var(ImGuiStyleVar_ItemSpacing, {style.ItemSpacing.x, 2 * style.FramePadding.y});
    const MenuScope open{ImGui::BeginMenu(menu.title)};
    tall.restore();
    if (open)
        menu.fill(frame);
}

void mark_unread_subscriptions(const Frame& frame)
{
    const auto unread = [](const SubscriptionItem& item) { return item.new_count > 0; };
    if (std::ranges::none_of(frame.state.subscriptions, unread))
        return;
    // The cursor has moved on to the next title, half a spacing past the end of this one.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float right = ImGui::GetCursorScreenPos().x - std::floor(style.ItemSpacing.x / 2);
    const float top = ImGui::GetWindowPos().y + style.FramePadding.y - std::floor(style.ItemSpacing.y / 2);
    draw_unread_dot(frame, right - frame.px(3), top + frame.px(5));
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
    for (const MainMenu& menu : kMenus) {
        if (menu.edits && frame.state.browsing)
            continue;
        if (requested == menu.title)
            ImGui::OpenPopup(menu.title);
        main_menu(frame, menu);
        if (menu.fill == subscriptions_menu)
            mark_unread_subscriptions(frame);
    }
    requested.clear();
    frame.result.top_height = ImGui::GetFrameHeight();
    ImGui::PopClipRect();
}

}  // namespace quorvel::chrome
