#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ui/panels/bookmark_tree.h"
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

/// The rows that the list shows and where each begins, kept until the lists, the open folders, the filter or
/// the width change, so that a frame draws only the rows in view.
struct BookmarkListRows {
    std::uint64_t generation = 0;
    const Bookmark* bookmarks = nullptr;
    std::size_t bookmark_count = 0;
    const std::string* folders = nullptr;
    std::size_t folder_count = 0;
    bool indexed = false;
    BookmarkTreeIndex index;

    std::unordered_set<std::string> open;  ///< The open folders.
    bool rows_current = false;
    std::string filter;  ///< Of the rows.
    std::string hidden;  ///< The folder whose contents the rows leave out while it is renamed.
    std::vector<BookmarkRow> rows;
    /// The filter's search, which finds its rows a slice a frame: until it is done, the rows are the first
    /// of those it will find, and the list's length is theirs.
    BookmarkFilterScan scan;

    float width = -1;  ///< Of the list, which wraps the second lines.
    float font_size = 0;
    /// Of the rows measured so far, which are always the first ones, and the end of the last of them: a
    /// frame measures the rows down to the bottom of the view, so the rows in view stand where a list
    /// measured whole puts them, and the rows below are reckoned at the measured ones' mean height until
    /// the view reaches them.
    std::vector<float> tops;
    /// The view was brought to the list's end before the rows above it were measured, and is held there.
    bool held_at_end = false;
    float held_scroll = 0;
    float last_end = 0;  ///< Of the list, as the last frame drew it.
    /// The first row of a view that stood below the measured rows, how far the view's top lay below it, and
    /// the scroll then, which tells whether the person has scrolled since.
    std::size_t anchor_row = SIZE_MAX;
    float anchor_offset = 0;
    float anchor_scroll = 0;
    /// By folder index, at this width and font: the height of a filtered row whose second line is its
    /// folder alone, as every such row of one folder has, once one has been measured.
    std::unordered_map<std::size_t, float> folder_row_heights;
};

/// Where the list's row begins, measured or, below the measured rows, reckoned.
float bookmark_row_top(const BookmarkListRows& list, std::size_t row);

struct BookmarksPanel {
    FieldText<256> filter;
    std::string picked_folder;  ///< Where new bookmarks and folders go.
    BookmarkEdit edit;
    BookmarkListRows list;
};

/// The bookmarks as a tree of folders, or as a flat list while they are filtered.
void bookmarks_panel(Frame& frame, BookmarksPanel& panel);

}  // namespace quorvel::chrome
