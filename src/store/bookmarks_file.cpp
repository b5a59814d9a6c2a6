#include "store/bookmarks_file.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "foundation/atomic_file.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "store/bookmark_folders.h"
#include "store/overwrite_guard.h"
#include "store/store_keys.h"

namespace quorvel {

namespace {

constexpr std::string_view kHeader = "# quorvel bookmarks — one address per line, then optional\n"
                                     "# tab-separated title= / quote= / at= / folder= fields;\n"
                                     "# #folder<TAB>path lines list the folders\n"
                                     "# (an export: quorvel keeps them in quorvel.sqlite)\n";

constexpr std::string_view kFolderMark = "#folder\t";

/// Longer than any reading of the file takes: only a request to give up ends the wait for it.
constexpr std::chrono::hours kReadingBound{24};

OverwriteGuard g_guard;
std::optional<FileStamp> g_known_stamp;

struct BookmarksFile {
    std::vector<Bookmark> bookmarks;
    std::vector<std::string> folder_lines;
};

std::string bookmarks_file()
{
    return text_file_path("bookmarks");
}

BookmarksFile parse_bookmarks_file(std::string_view text)
{
    BookmarksFile file;
    for (const std::string_view line : split_lines(text)) {
        if (const auto folder = strip_prefix(line, kFolderMark))
            file.folder_lines.emplace_back(*folder);
        else if (auto bookmark = parse_bookmark_line(line))
            file.bookmarks.push_back(std::move(*bookmark));
    }
    return file;
}

std::string format_bookmarks_file(const std::vector<std::string>& folders,
                                  const std::vector<Bookmark>& bookmarks)
{
    std::string text(kHeader);
    for (const std::string& folder : bookmark_folder_list(bookmarks, folders))
        text += concat({kFolderMark, folder, "\n"});
    for (const Bookmark& bookmark : bookmarks)
        if (!bookmark.address.empty())
            text += format_bookmark_line(bookmark) + '\n';
    return text;
}

/// The file as the program takes it up, which a later write must not replace unless it was read whole.
BookmarksFile read_bookmarks_for_use()
{
    g_known_stamp = file_stamp(bookmarks_file());
    return parse_bookmarks_file(g_guard.load(bookmarks_file()));
}

}  // namespace

std::vector<Bookmark> stored_bookmarks()
{
    return read_bookmarks_for_use().bookmarks;
}

std::vector<std::string> stored_bookmark_folders()
{
    const BookmarksFile file = parse_bookmarks_file(read_file(bookmarks_file()).bytes);
    return bookmark_folder_list(file.bookmarks, file.folder_lines);
}

BookmarksReading start_reading_bookmarks()
{
    BookmarksReading reading;
    reading.path_ = bookmarks_file();
    // Until the lists are taken in, what is in memory lacks the file's bookmarks: a write would lose them,
    // and a look for changes on disk must not take the file as known.
    g_guard.missed(reading.path_);
    g_known_stamp.reset();
    reading.work_ = WorkApart<BookmarksReading::Read>([path = reading.path_] {
        BookmarksReading::Read read{.stamp = file_stamp(path)};
        BookmarksFile file;
        {
            // The bytes are let go of once parsed, before the folders are gathered.
            const FileContents contents = read_file(path);
            read.status = contents.status;
            file = parse_bookmarks_file(contents.bytes);
        }
        read.lists.folders = bookmark_folder_list(file.bookmarks, file.folder_lines);
        read.lists.bookmarks = std::move(file.bookmarks);
        return read;
    });
    return reading;
}

StoredBookmarks BookmarksReading::taken(Read read)
{
    g_guard.note_reading(path_, read.status);
    g_known_stamp = read.stamp;
    return std::move(read.lists);
}

std::optional<StoredBookmarks> BookmarksReading::take_if_read()
{
    if (!work_.started() || !work_.ready())
        return std::nullopt;
    return taken(work_.take());
}

std::optional<StoredBookmarks> BookmarksReading::wait(const std::function<bool()>& give_up)
{
    if (!work_.started())
        return std::nullopt;
    if (std::optional<Read> read = answer_within(std::move(work_), kReadingBound, give_up))
        return taken(std::move(*read));
    // Given up: the file stays unread, so that nothing replaces it, and a later look for changes on disk
    // reads it again.
    return std::nullopt;
}

StoredBookmarks stored_bookmarks_and_folders(const std::function<bool()>& give_up)
{
    return start_reading_bookmarks().wait(give_up).value_or(StoredBookmarks{});
}

bool bookmarks_changed_on_disk()
{
    return file_stamp(bookmarks_file()) != g_known_stamp;
}

bool store_bookmark_add(const std::vector<Bookmark>& bookmarks)
{
    return store_bookmark_changes(stored_bookmark_folders(), bookmarks);
}

bool store_bookmark_remove(const std::vector<Bookmark>& bookmarks)
{
    return store_bookmark_changes(stored_bookmark_folders(), bookmarks);
}

bool store_bookmark_changes(const std::vector<std::string>& folders, const std::vector<Bookmark>& bookmarks)
{
    if (no_save())
        return true;
    const std::string path = bookmarks_file();
    if (path.empty() || !g_guard.may_replace(path) ||
        !write_file_atomic(path, format_bookmarks_file(folders, bookmarks)))
        return false;
    g_known_stamp = file_stamp(path);
    return true;
}

}  // namespace quorvel
