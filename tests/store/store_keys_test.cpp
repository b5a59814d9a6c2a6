#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/bookmarks_file.h"
#include "store/download_history_file.h"
#include "store/object_store.h"
#include "store/store_fixture.h"
#include "store/store_keys.h"
#include "store/subscriptions_file.h"
#include "store/url_cache.h"

namespace quorvel {
namespace {

using StoreKeys = StoreFixture;
using WithoutDirectories = HomelessFixture;

TEST_F(StoreKeys, DocumentKeysAreRandom)
{
    EXPECT_THAT(new_doc_key(), testing::MatchesRegex("doc:[0-9a-f]{64}"));
    EXPECT_NE(new_doc_key(), new_doc_key());
}

TEST_F(StoreKeys, EverySpellingOfAFileHasOneKey)
{
    std::filesystem::create_symlink(dirs.make_dir("real"), dirs.path("link"));
    for (const std::string name : {"new.md", "caf\xE9.md"})
        for (const std::string folder : {"real/", "link/", "real//./gone/../"})
            EXPECT_EQ(file_doc_key(dirs.path(folder + name)), "file:" + dirs.path("real/" + name));
    EXPECT_EQ(file_doc_key("a.md"), file_doc_key((std::filesystem::current_path() / "a.md").string()));
    EXPECT_EQ(file_doc_key(""), "file:");
}

TEST_F(StoreKeys, APathThatCannotBeResolvedStillHasAKey)
{
    std::filesystem::create_symlink("loop", dirs.path("loop"));
    EXPECT_EQ(file_doc_key(dirs.path("loop/./a")), "file:" + dirs.path("loop/a"));
}

TEST_F(StoreKeys, TheTextDirectoryCanBeMoved)
{
    statedb_use_path("", dirs.path("texts"));
    EXPECT_EQ(text_file_path("a"), dirs.path("texts/a"));
    statedb_use_path("", "");
    EXPECT_EQ(text_file_path("a"), dirs.path("state/a"));
}

TEST_F(WithoutDirectories, NoStoreHasAPathOrClaimsToHaveWritten)
{
    EXPECT_THAT(
        (Texts{text_file_path("bookmarks"), sidestore_path(), url_cache_body_path("a"), object_put("a")}),
        testing::Each(""));
    const std::string_view body = "a";
    EXPECT_FALSE(url_cache_put({"a"}, &body));
    EXPECT_FALSE(store_bookmark_add({{"a"}}));
    EXPECT_FALSE(save_subscriptions({}));
    EXPECT_FALSE(save_download_history({}));
}

}  // namespace
}  // namespace quorvel
