/*
 * Turns rows written as data into ImGui menu items. menu_row alone decides between nothing, a
 * separator and a command, and menu_rows and menu_choice both go through it. A command row goes on
 * to menu_command with the argument from its state.
 */
#include "ui/menus/menu_rows.h"

#include <cstddef>

#include "ui/core/labels.h"
#include "ui/core/tool_widgets.h"

namespace quorvel::chrome {
namespace {

std::string shortened(std::string_view text)
{
    // Sizes count bytes, not characters: a text of 64 bytes stays whole, one of 65 goes to
    // elide_middle with 28 for each end. Accented text thus reaches the limit with fewer visible
    // characters.
    constexpr std::size_t kLongestWhole = 64;
    constexpr std::size_t kKeptAtEachEnd = 28;
    return text.size() > kLongestWhole ? elide_middle(text, kKeptAtEachEnd) : std::string(text);
}

}  // namespace

bool menu_row(Frame& frame, const MenuRow& row, const MenuRowState& state)
{
    // Comes before the label test, so a hidden separator draws nothing either.
    if (!state.shown)
        return false;
    if (!row.label) {
        ImGui::Separator();
        return false;
    }
    return menu_command(frame, {row.label, row.icon, row.shortcut, state.checked, state.enabled}, row.command,
                        state.arg);
}

void menu_rows(Frame& frame, std::initializer_list<MenuLine> lines)
{
    for (const MenuLine& line : lines)
        menu_row(frame, line.row, line.state);
}

bool menu_choice(Frame& frame, const std::string& label, UiCommand command, const MenuRowState& state)
{
    return menu_row(frame, {label.c_str(), command}, state);
}

MenuScope submenu(const char* label, bool enabled)
{
    return MenuScope{ImGui::BeginMenu(label, enabled)};
}

void filled_submenu(Frame& frame, const char* label, void (*fill)(Frame&), bool enabled)
{
    if (const MenuScope menu = submenu(label, enabled))
        fill(frame);
}

std::string menu_label(std::string_view text)
{
    return literal_label(shortened(text));
}

void menu_title(std::string_view name)
{
    ImGui::TextDisabled("%s", shortened(name).c_str());
    ImGui::Separator();
}

}  // namespace quorvel::chrome
