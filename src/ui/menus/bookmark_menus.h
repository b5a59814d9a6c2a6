#pragma once

#include <cstddef>
#include <string_view>

#include "ui/core/frame.h"

namespace quorvel::chrome {

/// A bookmark or a folder that is to go into another folder.
struct MovedBookmarkItem {
    std::string_view address{};  ///< Empty for a folder.
    std::string_view folder{};   ///< The bookmark's folder, or the folder itself.
};

/// Chooses the command that moves it into `target`, unless that is a folder's own place or lies within it.
void move_bookmark_item(Frame& frame, const MovedBookmarkItem& item, std::string_view target);

/// Fills an open menu with all the folders that can take it, its present place checked.
void bookmark_move_items(Frame& frame, const MovedBookmarkItem& item);

/// The submenu "Move To", of all the folders that can take it.
void bookmark_move_menu(Frame& frame, const MovedBookmarkItem& item);

/// Fills the open menu with the subfolders and the newest bookmarks of a folder.
void bookmark_menu_level(Frame& frame, std::string_view folder);

/// Begins a line with the site icon of a bookmark, if it has one.
void bookmark_icon(const Frame& frame, std::size_t index);

}  // namespace quorvel::chrome
