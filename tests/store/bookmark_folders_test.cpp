#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/bookmark_folders.h"

namespace quorvel {
namespace {

using testing::ElementsAre;

TEST(BookmarkFolderList, IsNormalisedClosedAndInTreeOrder)
{
    EXPECT_THAT(bookmark_folder_list({{.folder = "Work/Old/é"}},
                                     {"Work Notes", " b// c\td /", "a", "A", "a/", " / "}),
                ElementsAre("A", "a", "b", "b/c d", "Work", "Work/Old", "Work/Old/é", "Work Notes"));
}

/// The list as its definition reads: every folder with every ancestor, sorted by the tree order.
std::vector<std::string> plain_folder_list(const std::vector<Bookmark>& bookmarks,
                                           const std::vector<std::string>& folders)
{
    std::vector<std::string> list;
    const auto add = [&](std::string_view folder) {
        for (std::string path = normalize_bookmark_folder(folder); !path.empty();
             path = bookmark_folder_parent(path))
            list.push_back(path);
    };
    std::ranges::for_each(folders, add);
    std::ranges::for_each(bookmarks, add, &Bookmark::folder);
    std::ranges::sort(list, bookmark_folder_less);
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

TEST(BookmarkFolderList, AgreesWithItsDefinitionOnATreeOfLookalikeNames)
{
    // Names that differ in case only, that begin with another name, that hold a space, or bytes above 127.
    const std::vector<std::string> names = {"Work", "work", "Work Notes", "Workshop", "W",
                                            "é",    "É",    "a b",        "Z"};
    std::vector<Bookmark> bookmarks;
    std::vector<std::string> folders;
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (std::size_t j = 0; j < names.size(); ++j) {
            const std::string path = names[i] + "/" + names[j] + (j % 3 == 0 ? "/" + names[(i + j) % 9] : "");
            if ((i + j) % 2 == 0)
                bookmarks.push_back({.folder = path});
            else
                folders.push_back(" " + path + "/");
        }
    }
    EXPECT_EQ(bookmark_folder_list(bookmarks, folders), plain_folder_list(bookmarks, folders));
}

class BookmarkFolders : public testing::Test {
protected:
    std::vector<std::string> homes() const
    {
        std::vector<std::string> list;
        for (const Bookmark& bookmark : bookmarks)
            list.push_back(bookmark.folder);
        return list;
    }

    std::vector<Bookmark> bookmarks = {{.folder = "Work"}, {.folder = "Workshop"}, {.folder = "Work/Old"}};
    std::vector<std::string> folders = bookmark_folder_list(bookmarks, {"Work/Old/Empty"});
    std::vector<std::uint32_t> changed;
};

TEST_F(BookmarkFolders, MoveWithAllTheyHold)
{
    ASSERT_TRUE(bookmark_folder_move(bookmarks, folders, "Work/", "New/W", &changed));
    EXPECT_THAT(homes(), ElementsAre("New/W", "Workshop", "New/W/Old"));
    EXPECT_THAT(folders, ElementsAre("New", "New/W", "New/W/Old", "New/W/Old/Empty", "Workshop"));
    EXPECT_THAT(changed, ElementsAre(0, 2));
}

TEST_F(BookmarkFolders, DissolveIntoTheTopLevel)
{
    ASSERT_TRUE(bookmark_folder_move(bookmarks, folders, "Work", ""));
    EXPECT_THAT(homes(), ElementsAre("", "Workshop", "Old"));
    EXPECT_THAT(folders, ElementsAre("Old", "Old/Empty", "Workshop"));
}

TEST_F(BookmarkFolders, DoNotMoveIntoThemselves)
{
    EXPECT_FALSE(bookmark_folder_move(bookmarks, folders, "Work", "Work/Old/Work"));
    EXPECT_FALSE(bookmark_folder_move(bookmarks, folders, "Work", " Work"));
    EXPECT_FALSE(bookmark_folder_move(bookmarks, folders, "/", "Work"));
    EXPECT_THAT(homes(), ElementsAre("Work", "Workshop", "Work/Old"));
}

TEST_F(BookmarkFolders, HandTheirContentsUpWhenRemoved)
{
    bookmark_folder_remove(bookmarks, folders, "Work/Old", &changed);
    bookmark_folder_remove(bookmarks, folders, "No/Such", &changed);
    EXPECT_THAT(homes(), ElementsAre("Work", "Workshop", "Work"));
    EXPECT_THAT(folders, ElementsAre("Work", "Work/Empty", "Workshop"));
    EXPECT_THAT(changed, ElementsAre(2));
}

}  // namespace
}  // namespace quorvel
