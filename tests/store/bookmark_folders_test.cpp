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
