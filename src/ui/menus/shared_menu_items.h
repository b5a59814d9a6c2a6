#pragma once

#include <string_view>

#include "ui/core/frame.h"

// Groups of entries that several menus show. Each draws into the menu that is open.
namespace quorvel::chrome {

/// Bold, italic and the other styles of selected text.
void menu_format_items(Frame& frame);

void menu_structure_items(Frame& frame);
void menu_insert_items(Frame& frame);

/// Duplicates and moves the block at the caret.
void menu_block_items(Frame& frame);

/// Zooms `target`, which is empty for the focused view and now stands at `percent`.
void zoom_items(Frame& frame, std::string_view target, int percent);

/// The ways in which pages can share a zoom.
void zoom_scope_items(Frame& frame);

void menu_collection_items(Frame& frame);

/// The playing speeds, with the one of `percent` checked.
void speed_items(Frame& frame, int percent);

/// A submenu of those speeds.
void speed_menu(Frame& frame, int percent);

}  // namespace quorvel::chrome
