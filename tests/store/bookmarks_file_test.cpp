#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/bookmarks_file.h"
#include "store/store_fixture.h"

namespace quorvel {
namespace {

using BookmarksFile = StoreFixture;
using Bookmarks = std::vector<Bookmark>;

TEST_F(BookmarksFile, HoldsAHeaderTheFoldersAndTheBookmarks)
{
    const Bookmark filed{.address = "a", .folder = "x/y"};
    ASSERT_TRUE(store_bookmark_changes({"empty"}, {filed, {}, {"b"}}));
    constexpr std::size_t kHeaderBytes = 210;
    EXPECT_EQ(dirs.read("state/bookmarks").substr(kHeaderBytes),
              "#folder\tempty\n#folder\tx\n#folder\tx/y\na\tfolder=x/y\nb\n");
    EXPECT_EQ(stored_bookmarks(), (Bookmarks{filed, {"b"}}));
}

TEST_F(BookmarksFile, KeepsFoldersThatNoBookmarkUsesAnyMore)
{
    dirs.write("state/bookmarks", "a\tfolder=used\r\n\n\t\xFF\n#folder\t late/");
    ASSERT_TRUE(store_bookmark_remove({}));
    ASSERT_TRUE(store_bookmark_add({{.address = "b", .folder = "new"}}));
    EXPECT_EQ(stored_bookmark_folders(), (Texts{"late", "new", "used"}));
}

TEST_F(BookmarksFile, IsNotReplacedUntilItCouldBeRead)
{
    dirs.write("state/bookmarks", "precious\n");
    while_unreadable("state/bookmarks", [] {
        EXPECT_EQ(stored_bookmarks(), Bookmarks{});
        EXPECT_FALSE(store_bookmark_add({{"new"}}));
    });
    EXPECT_FALSE(store_bookmark_add({{"new"}}));
    EXPECT_EQ(stored_bookmarks(), Bookmarks{{"precious"}});
    EXPECT_TRUE(store_bookmark_add({{"precious"}, {"new"}}));
}

TEST_F(BookmarksFile, StaysAsItWasOnAFullDiskOrWithSavingOff)
{
    dirs.write("state/bookmarks", "old\n");
    EXPECT_FALSE(test::on_full_disk([] { return store_bookmark_add({{too_much()}}); }));
    set_no_save(true);
    EXPECT_TRUE(store_bookmark_add({{"new"}}));
    EXPECT_EQ(dirs.read("state/bookmarks"), "old\n");
    EXPECT_EQ(dirs.names("state"), Texts{"bookmarks"});
}

}  // namespace
}  // namespace quorvel
