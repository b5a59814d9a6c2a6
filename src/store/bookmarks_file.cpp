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
#include "foundation/work_apart.h"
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

StoredBookmarks stored_bookmarks_and_folders(const std::function<bool()>& give_up)
{
    g_known_stamp = file_stamp(bookmarks_file());
    // Held once, however often the work that reads it is handed on, and let go of once it is parsed.
    auto bytes = std::make_shared<std::string>(g_guard.load(bookmarks_file()));
    std::optional<StoredBookmarks> stored =
        answer_within(WorkApart<StoredBookmarks>([bytes = std::move(bytes)]() mutable {
                          BookmarksFile file = parse_bookmarks_file(*bytes);
                          bytes.reset();
                          std::vector<std::string> folders =
                              bookmark_folder_list(file.bookmarks, file.folder_lines);
                          return StoredBookmarks{std::move(file.bookmarks), std::move(folders)};
                      }),
                      kReadingBound, give_up);
    if (stored)
        return std::move(*stored);
    // What is in memory lacks the file's bookmarks: a write now would lose them, and a later look for changes
    // on disk reads them again.
    g_guard.missed(bookmarks_file());
    g_known_stamp.reset();
    return {};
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
