#pragma once

#include <string_view>

#include "ui/core/frame.h"
#include "ui/core/imgui_scopes.h"

struct ImRect;

namespace quorvel::chrome {

/// What a tool button or a tool menu shows.
struct ToolFace {
    std::string_view id;      ///< Also its key in the help topics.
    std::string_view icon;    ///< Without that icon a short text stands in.
    std::string_view help{};  ///< The tooltip.
};

struct ToolOptions {
    bool enabled = true;
    bool toggled = false;
};

/// A flat button that chooses its command and tells whether it did. The next item follows on its line.
bool tool_button(Frame& frame, const ToolFace& face, UiCommand command, ToolOptions options = {});

/// A flat button with a menu that drops down from it. The scope is true while the menu is open.
[[nodiscard]] PopupScope tool_menu(const Frame& frame, const ToolFace& face);

struct MenuEntry {
    const char* label = "";
    std::string_view icon{};
    const char* shortcut = nullptr;
    bool checked = false;
    bool enabled = true;
};

/// A menu entry, with its icon if there is one; true when it is picked.
bool menu_item_with_icon(const Frame& frame, const MenuEntry& entry);

/// A menu entry that chooses a command when it is picked, and tells whether it was.
bool menu_command(Frame& frame, const MenuEntry& entry, UiCommand command, std::string_view arg = {});

/// The green arrow at the end of a field; true when it is clicked.
bool go_button(const char* id, const ImRect& rect, std::string_view help);

/// Keeps a button with this label on the line of the last item, if there is room.
void same_line_if_fits(const char* label);

/// Whether this button was released over the last item, be it disabled or not.
bool released_over_item(ImGuiMouseButton button);

/// Chooses `command` with the address when the last item is middle-clicked, and tells whether it did.
bool middle_open(Frame& frame, std::string_view url, UiCommand command = UiCommand::OpenLinkInNewTab);

/// Shows a text, unless it is empty, while the last item is hovered.
void item_tooltip(std::string_view text, ImGuiHoveredFlags flags = ImGuiHoveredFlags_AllowWhenDisabled);

/// Gives the last item a help key, and one text for both its tooltip and hover help.
void describe_item(std::string_view key, std::string_view help);

/// Draws a text as it stands, in the current window.
void draw_text(ImVec2 position, Rgba color, std::string_view text);

float text_width(std::string_view text);

/// The width of a button with this text.
float button_width(std::string_view text);

/// The frame padding above and below a line of text that makes an item this high.
float padding_for_height(float height);

}  // namespace quorvel::chrome
