#pragma once

#include <string>

#include "ui/bars/find_bar.h"
#include "ui/bars/service_bar_strip.h"
#include "ui/bars/tab_strip.h"
#include "ui/bars/tool_bar.h"
#include "ui/core/frame.h"
#include "ui/core/menu_requests.h"
#include "ui/core/settings_fields.h"
#include "ui/menus/context_menus.h"
#include "ui/panels/panels.h"
#include "ui/panels/screen_keyboard.h"

namespace quorvel::chrome {

/// What the menus, bars and panels keep from frame to frame: one record for each.
struct Chrome {
    std::string requested_menu;  ///< The title of the menu bar's menu to open.
    MenuRequests menu_requests;
    ContextMenus context_menus;
    LanguagesField languages;

    ToolBar tool_bar;
    TabStrip tab_strip;
    FindBar find_bar;
    ServiceBars service_bars;

    Panels panels;
    ScreenKeyboard keyboard;
    KeptBookmarkTree bookmark_menus;
};

/// Draws all of them. Where two choose a command in one frame, the later one usually wins.
void draw_chrome(Frame& frame, Chrome& chrome);

}  // namespace quorvel::chrome
