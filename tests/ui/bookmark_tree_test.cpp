#include <algorithm>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "store/bookmark_folders.h"
#include "ui/panels/bookmark_tree.h"

namespace quorvel::chrome {
namespace {

using Kind = BookmarkRow::Kind;

/// The tree as a walk over the whole lists draws it, level by level.
void walk_level(const std::vector<Bookmark>& bookmarks, const std::vector<std::string>& folders,
                const std::unordered_set<std::string>& open, const std::string& hidden,
                const std::string& parent, int depth, std::vector<BookmarkRow>& rows)
{
    for (std::size_t folder = 0; folder < folders.size(); ++folder) {
        if (bookmark_folder_parent(folders[folder]) != parent)
            continue;
        rows.push_back({Kind::Folder, folder, depth});
        if (folders[folder] != hidden && open.contains(folders[folder]))
            walk_level(bookmarks, folders, open, hidden, folders[folder], depth + 1, rows);
    }
    for (std::size_t bookmark = 0; bookmark < bookmarks.size(); ++bookmark) {
        if (bookmarks[bookmark].folder == parent)
            rows.push_back({Kind::Bookmark, bookmark, depth});
    }
}

std::string random_folder(std::mt19937& random)
{
    static constexpr const char* kNames[] = {"a", "b", "c", "Shelf"};
    std::string path;
    for (int level = static_cast<int>(random() % 4); level > 0; --level)
        path += (path.empty() ? "" : "/") + std::string(kNames[random() % std::size(kNames)]);
    return path;
}

TEST(BookmarkTree, RowsAndCountsMatchAWalkOverTheWholeLists)
{
    std::mt19937 random(23);
    for (int round = 0; round < 200; ++round) {
        std::vector<Bookmark> bookmarks(random() % 30);
        for (std::size_t index = 0; index < bookmarks.size(); ++index)
            bookmarks[index] = {.address = "a" + std::to_string(index), .folder = random_folder(random)};
        std::vector<std::string> extra(random() % 5);
        std::ranges::generate(extra, [&] { return random_folder(random); });
        std::vector<std::string> folders = bookmark_folder_list(bookmarks, extra);
        // A folder that lost its parent from the list is not shown, nor are the bookmarks in it.
        if (!folders.empty() && random() % 3 == 0)
            folders.erase(folders.begin() + static_cast<std::ptrdiff_t>(random() % folders.size()));
        std::unordered_set<std::string> open;
        for (const std::string& folder : folders)
            if (random() % 2 == 0)
                open.insert(folder);
        const std::string hidden = folders.empty() || random() % 2 ? "" : folders[random() % folders.size()];

        const BookmarkTreeIndex index = index_bookmark_tree(bookmarks, folders);
        std::vector<BookmarkRow> walked;
        walk_level(bookmarks, folders, open, hidden, "", 0, walked);
        ASSERT_EQ(bookmark_tree_rows(index, folders, open, hidden), walked) << "round " << round;
        for (std::size_t folder = 0; folder < folders.size(); ++folder)
            ASSERT_EQ(index.counts[folder], std::ranges::count_if(bookmarks,
                                                                  [&](const Bookmark& bookmark) {
                                                                      return bookmark_folder_within(
                                                                          bookmark.folder, folders[folder]);
                                                                  }))
                << folders[folder];
    }
}

TEST(BookmarkTree, AFilterListsTheBookmarksThatHoldItInAnyField)
{
    const std::vector<Bookmark> bookmarks = {{.address = "https://one.example", .title = "First"},
                                             {.address = "b", .quote = "a Quiet passage"},
                                             {.address = "c", .folder = "Reading/quiet"},
                                             {.address = "d", .title = "Other"}};
    std::vector<std::size_t> shown;
    for (const BookmarkRow& row : bookmark_filter_rows(bookmarks, "QUIET"))
        shown.push_back(row.index);
    EXPECT_EQ(shown, (std::vector<std::size_t>{1, 2}));
    EXPECT_TRUE(bookmark_filter_rows(bookmarks, "nowhere").empty());
}

}  // namespace
}  // namespace quorvel::chrome
