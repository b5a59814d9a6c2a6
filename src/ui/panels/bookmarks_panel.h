#pragma once

#include <cstdint>
#include <string>

#include "ui/panels/panel_widgets.h"

namespace quorvel::chrome {

/// The one name that is being typed in the bookmarks panel.
struct BookmarkEdit {
    enum class Kind : std::uint8_t { None, NewFolder, FolderName, Title };

    Kind kind = Kind::None;
    std::string subject;  ///< The new folder's parent, the folder, or the bookmark's address.
    FieldText<512> text;
    bool focus_wanted = false;
};

struct BookmarksPanel {
    FieldText<256> filter;
    std::string picked_folder;  ///< Where new bookmarks and folders go.
    BookmarkEdit edit;
};

/// The bookmarks as a tree of folders, or as a flat list while they are filtered.
void bookmarks_panel(Frame& frame, BookmarksPanel& panel);

}  // namespace quorvel::chrome
