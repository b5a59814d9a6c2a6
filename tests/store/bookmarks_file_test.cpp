/*
 * Drives the bookmark store through its add, remove and read functions and compares the results
 * with the raw text of state/bookmarks. The store refuses to replace a file whose present content
 * it has not read in full, so the order of reads and writes matters in these tests. Failed reads,
 * abandoned reads, a full disk and disabled saving must all leave the old bytes in place.
 */
#include <string>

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
    // Folder lines come before bookmarks, and the parent x is written out although only x/y was
    // named. The empty bookmark in the list leaves no line.
    EXPECT_EQ(dirs.read("state/bookmarks").substr(kHeaderBytes),
              "#folder\tempty\n#folder\tx\n#folder\tx/y\na\tfolder=x/y\nb\n");
    EXPECT_EQ(stored_bookmarks(), (Bookmarks{filed, {"b"}}));
}

TEST_F(BookmarksFile, KeepsFoldersThatNoBookmarkUsesAnyMore)
{
    // The folder entry has a leading blank, a trailing slash and no final newline, yet reads back
    // as "late". The line with nothing before its tab adds no folder.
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
        // Were this add let through, the unreadable file would be replaced by one holding only
        // "new", and "precious" would be lost.
        EXPECT_FALSE(store_bookmark_add({{"new"}}));
    });
    // The file is readable again, but the last read failed, so adding stays refused until the read
    // on the next line succeeds.
    EXPECT_FALSE(store_bookmark_add({{"new"}}));
    EXPECT_EQ(stored_bookmarks(), Bookmarks{{"precious"}});
    EXPECT_TRUE(store_bookmark_add({{"precious"}, {"new"}}));
}

TEST_F(BookmarksFile, AReadingGivenUpLeavesTheFileAsItWasUntilItIsReadWhole)
{
    // Long enough that the reading is still under way when the first request to give up is looked at.
    constexpr int kBookmarks = 200'000;
    std::string text;
    for (int index = 0; index < kBookmarks; ++index)
        text += "page/" + std::to_string(index) + "\tfolder=a/b" + std::to_string(index % 7) + "\n";
    dirs.write("state/bookmarks", text);
    int asked = 0;
    // The first call raises asked to 1 and so already asks to give up.
    const StoredBookmarks given_up = stored_bookmarks_and_folders([&] { return ++asked > 0; });
    ASSERT_GT(asked, 0);
    // Given up before the lines were read: nothing is held, and nothing may replace the file.
    EXPECT_TRUE(given_up.bookmarks.empty());
    EXPECT_TRUE(given_up.folders.empty());
    // An abandoned read must not count as having seen the file, which is why the add after it
    // fails. The full read below clears this state.
    EXPECT_TRUE(bookmarks_changed_on_disk());
    EXPECT_FALSE(store_bookmark_add({{"new"}}));
    EXPECT_EQ(dirs.read("state/bookmarks"), text);

    const StoredBookmarks whole = stored_bookmarks_and_folders();
    ASSERT_EQ(whole.bookmarks.size(), std::size_t{kBookmarks});
    // 199999 is 7 * 28571 + 2, hence a/b2. The eight folders are a/b0 to a/b6 and their parent a.
    EXPECT_EQ(whole.bookmarks.back(), (Bookmark{.address = "page/199999", .folder = "a/b2"}));
    EXPECT_EQ(whole.folders.size(), 8u);
    EXPECT_FALSE(bookmarks_changed_on_disk());
    EXPECT_TRUE(store_bookmark_add(whole.bookmarks));
}

TEST_F(BookmarksFile, StaysAsItWasOnAFullDiskOrWithSavingOff)
{
    dirs.write("state/bookmarks", "old\n");
    EXPECT_FALSE(test::on_full_disk([] { return store_bookmark_add({{too_much()}}); }));
    set_no_save(true);
    // With saving off the call reports success without writing. The directory listing also shows
    // that the failed write above left no second file.
    EXPECT_TRUE(store_bookmark_add({{"new"}}));
    EXPECT_EQ(dirs.read("state/bookmarks"), "old\n");
    EXPECT_EQ(dirs.names("state"), Texts{"bookmarks"});
}

}  // namespace
}  // namespace quorvel
