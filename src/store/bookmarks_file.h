#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/files.h"
#include "foundation/work_apart.h"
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

/// A reading of the file on a thread of its own, which the program goes on beside, as with its first screen.
/// Until its lists are taken in, the file is not replaced (what is in memory lacks its bookmarks) and it
/// counts as changed on disk. Moved, not copied; its lists are taken once.
class BookmarksReading {
public:
    BookmarksReading() = default;

    /// Whether a reading was started and its lists are not taken yet.
    bool pending() const { return work_.started(); }

    /// The lists once they are read; nothing while the reading goes on, or when none is pending.
    std::optional<StoredBookmarks> take_if_read();

    /// The lists, waited for while `give_up`, asked every few milliseconds, does not say otherwise, as when
    /// the program is asked to end. Given up, or with none pending, nothing, and the file stays as unread.
    std::optional<StoredBookmarks> wait(const std::function<bool()>& give_up = [] { return false; });

private:
    struct Read {
        ReadStatus status = ReadStatus::Missing;
        std::optional<FileStamp> stamp;
        StoredBookmarks lists;
    };

    friend BookmarksReading start_reading_bookmarks();
    StoredBookmarks taken(Read read);

    std::string path_;
    WorkApart<Read> work_;
};

/// Starts reading the file apart from the calling thread.
BookmarksReading start_reading_bookmarks();

/// Both of the above from one reading of the file, waited for as `BookmarksReading::wait` waits.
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
