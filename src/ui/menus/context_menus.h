#pragma once

#include "ui/core/frame.h"
#include "ui/core/menu_requests.h"

namespace quorvel::chrome {

/// The menus that open at the pointer.
struct ContextMenus {
    MenuPoint media_anchor;  ///< The list of voices is placed anew from here as it grows.
};

/// Opens the menus that were asked for, and draws the one that is open. A menu that has lost its subject
/// closes.
void context_menus(Frame& frame, MenuRequests& requests, ContextMenus& menus);

}  // namespace quorvel::chrome
