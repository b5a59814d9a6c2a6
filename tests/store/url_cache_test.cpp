#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/cache_pruning.h"
#include "store/object_store.h"
#include "store/store_fixture.h"
#include "store/url_cache.h"
#include "support/memory_database.h"

namespace quorvel {
namespace {

using UrlCache = StoreFixture;

constexpr std::string_view kBody = "body";

TEST_F(UrlCache, NamesBodiesAsEarlierRunsDid)
{
    EXPECT_EQ(url_cache_body_path(""), dirs.path("cache/urls/14650fb0739d0383"));
    EXPECT_EQ(url_cache_body_path("abc"), dirs.path("cache/urls/e16801510db89efd"));
}

TEST_F(UrlCache, KeepsABodyUnderBothAddressesAndAsAnObject)
{
    const test::ScopedDatabase<> db;
    EXPECT_FALSE(url_cache_put({}, &kBody));
    EXPECT_TRUE(url_cache_put({"bodiless"}, nullptr));
    ASSERT_TRUE(url_cache_put({"asked", "final"}, &kBody));
    EXPECT_EQ(dirs.names("cache/urls").size(), 2u);
    EXPECT_EQ(test::read_test_file(url_cache_body_path("final")), kBody);
    EXPECT_EQ(object_read(db->url_cache_find("asked").value().object_hash), kBody);
}

TEST_F(UrlCache, AFailedWriteKeepsTheOldBodyAndDoesNotStopTheOtherAddress)
{
    ASSERT_TRUE(url_cache_put({"a"}, &kBody));
    const std::string large = too_much();
    const std::string_view body = large;
    EXPECT_FALSE(test::on_full_disk([&] { return url_cache_put({"a"}, &body); }));
    EXPECT_EQ(test::read_test_file(url_cache_body_path("a")), kBody);
    EXPECT_EQ(dirs.names("cache/urls").size(), 1u);

    std::filesystem::create_directory(url_cache_body_path("blocked"));
    EXPECT_FALSE(url_cache_put({"blocked", "final"}, &kBody));
    EXPECT_EQ(test::read_test_file(url_cache_body_path("final")), kBody);
}

TEST_F(UrlCache, KnowsTheCommonPictureTypes)
{
    EXPECT_TRUE(content_type_is_image("\tImage/PNG ; charset=x"));
    for (const char* other : {"", "image/x-icon", "image/png2"})
        EXPECT_FALSE(content_type_is_image(other)) << other;
}

TEST_F(UrlCache, PruningCutsEveryFolderToItsBudget)
{
    const test::ScopedDatabase<> db;
    url_cache_put({.url = "stale", .fetched_at_ms = 1}, nullptr);
    url_cache_put({"fresh"}, nullptr);
    for (const std::string folder : {"urls", "thumbs", "objects", "images", "documents", "import"})
        std::filesystem::resize_file(dirs.write("cache/" + folder + "/sparse", ""), std::uintmax_t{3} << 30);

    prune_caches();
    for (const std::string folder : {"urls", "thumbs", "objects", "images", "documents"})
        EXPECT_EQ(dirs.names("cache/" + folder), Texts{}) << folder;
    EXPECT_EQ(dirs.names("cache/import"), Texts{"sparse"}) << "imports are not the pruning's";
    EXPECT_FALSE(db->url_cache_find("stale"));
    EXPECT_TRUE(db->url_cache_find("fresh"));
}

}  // namespace
}  // namespace quorvel
