#pragma once

#include <functional>
#include <string>
#include <vector>

#include "store/bookmark_line.h"

// The writers take the whole list as it is after the change, and answer whether it is on disk (or saving is
// off). They never replace a file that the last reading could not read, since the list lacks its bookmarks.

namespace quorvel {

/// The bookmarks of the file, in its order; none when it is missing or unreadable.
std::vector<Bookmark> stored_bookmarks();

/// The folders of the file, as `bookmark_folder_list` gives them.
std::vector<std::string> stored_bookmark_folders();

struct StoredBookmarks {
    std::vector<Bookmark> bookmarks;
    std::vector<std::string> folders;
};

/// Both of the above from one reading of the file. Its lines are read apart from the calling thread, which
/// asks `give_up` every few milliseconds meanwhile, as when the program is asked to end; given up, the answer
/// holds nothing, the file is not replaced until it is read whole, and it counts as changed on disk.
StoredBookmarks stored_bookmarks_and_folders(const std::function<bool()>& give_up = [] { return false; });

/// Whether the file differs from the one that this process last read or wrote.
bool bookmarks_changed_on_disk();

/// Rewrites the file after a bookmark was added, keeping the folders it lists.
bool store_bookmark_add(const std::vector<Bookmark>& bookmarks);

/// Rewrites the file after a bookmark was removed. Its folder stays, even when it is now empty.
bool store_bookmark_remove(const std::vector<Bookmark>& bookmarks);

/// Rewrites the file after a change of folders.
bool store_bookmark_changes(const std::vector<std::string>& folders, const std::vector<Bookmark>& bookmarks);

}  // namespace quorvel
