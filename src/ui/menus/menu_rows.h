#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "ui/core/frame.h"
#include "ui/core/imgui_scopes.h"

// Menus written down as tables.
namespace quorvel::chrome {

/// One line of a menu.
struct MenuRow {
    const char* label = nullptr;  ///< Null for a separator.
    UiCommand command = UiCommand::None;
    const char* shortcut = nullptr;
    std::string_view icon{};
};

/// What a row adds to its fixed texts in this frame.
struct MenuRowState {
    std::string_view arg{};
    bool checked = false;
    bool enabled = true;
    bool shown = true;
};

struct MenuLine {
    MenuRow row{};
    MenuRowState state{};
};

inline constexpr MenuLine kSeparator{};

/// Draws one row, and tells whether it was picked.
bool menu_row(Frame& frame, const MenuRow& row, const MenuRowState& state = {});

void menu_rows(Frame& frame, std::initializer_list<MenuLine> lines);

/// A row without an icon, whose label was put together for this frame.
bool menu_choice(Frame& frame, const std::string& label, UiCommand command, const MenuRowState& state = {});

/// The scope is true while the submenu is open.
[[nodiscard]] MenuScope submenu(const char* label, bool enabled = true);

void filled_submenu(Frame& frame, const char* label, void (*fill)(Frame&), bool enabled = true);

/// Outside text as a label, without its middle if it would make a menu too wide.
std::string menu_label(std::string_view text);

/// Names what a context menu is about, above its rows.
void menu_title(std::string_view name);

}  // namespace quorvel::chrome
