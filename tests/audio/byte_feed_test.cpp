/*
 * Tests the feed that holds a resource's bytes while they arrive, and the cache folder that keeps
 * them between feeds. A feed records which half-open stretches it holds; writers extend them, and
 * readers copy from them or wait for them. It begins sequential and may turn sparse once its total
 * is known, after which bytes can land out of order. The cache tests let go of one feed before
 * they look at the files or open the next, since storing and removing files is tied to the feed's
 * lifetime.
 */
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "audio/byte_feed.h"
#include "audio/media_cache.h"
#include "foundation/checksums.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

using test::TempDir;
using testing::ElementsAre;

// The stretches stay sorted, and ones that touch or overlap become one: 0 to 20 and 30 to 40
// joined by 20 to 30 give 0 to 40.
TEST(ByteFeed, MergesTheStretchesItHolds)
{
    const struct {
        std::vector<FeedExtent> before;
        std::vector<FeedExtent> added;
        std::vector<FeedExtent> after;
        std::int64_t have;
    } cases[] = {
        {{{0, 10}}, {{10, 20}}, {{0, 20}}, 20},
        {{{0, 20}}, {{30, 40}, {20, 30}}, {{0, 40}}, 40},
        {{{0, 20}}, {{5, 8}}, {{0, 20}}, 20},
        {{{0, 10}, {50, 60}}, {{30, 40}}, {{0, 10}, {30, 40}, {50, 60}}, 30},
        {{{10, 20}, {30, 40}}, {{0, 50}}, {{0, 50}}, 50},
    };
    for (const auto& [before, added, after, have] : cases) {
        ByteFeed feed;
        // The list is set directly, which leaves the count of held bytes at zero. The expected
        // count still covers the old stretches, so it must come from the whole list and not from
        // the bytes just added.
        feed.extents = before;
        for (const FeedExtent& extent : added)
            add_extent(feed, extent.start, extent.end);
        EXPECT_EQ(feed.extents, after);
        EXPECT_EQ(feed.have.load(), have);
    }
}

// The answer is the end of the stretch that holds the position, or the position itself where
// nothing is held. Ends are exclusive, so 100 is not inside 0 to 100.
TEST(ByteFeed, ReachesToTheEndOfAStretch)
{
    ByteFeed feed;
    add_extent(feed, 0, 100);
    add_extent(feed, 200, 300);
    EXPECT_EQ(feed_reach(feed, 50), 100);
    EXPECT_EQ(feed_reach(feed, 100), 100);
    EXPECT_EQ(feed_reach(feed, 150), 150);
    EXPECT_EQ(feed_reach(feed, 200), 300);
}

TEST(ByteFeed, WritesOnlyWhereTheRulesAllow)
{
    ByteFeed sequential;
    feed_write(sequential, 0, std::string(40, 'a'));
    // A sequential feed takes a write only where its bytes end. This one would leave a gap from 40
    // to 50, so it is dropped without an error.
    feed_write(sequential, 50, "late");
    EXPECT_THAT(sequential.extents, ElementsAre(FeedExtent{0, 40}));
    feed_write(sequential, 40, "more");
    // Appending needs no offset: 40 bytes, then 4, then 3 make 47.
    feed_append(sequential, "end");
    EXPECT_THAT(sequential.extents, ElementsAre(FeedExtent{0, 47}));
    feed_write(sequential, -1, "x");
    feed_write(sequential, 0, "");
    EXPECT_EQ(sequential.have.load(), 47);

    ByteFeed sparse;
    feed_begin_sparse(sparse, 1000);
    EXPECT_EQ(sparse.data.size(), 1000U);
    // Ten bytes at 995 run past the total of 1000, so five are kept. The next write starts at the
    // total and is ignored.
    feed_write(sparse, 995, std::string(10, 'b'));
    feed_write(sparse, 1000, "c");
    EXPECT_THAT(sparse.extents, ElementsAre(FeedExtent{995, 1000}));
    EXPECT_EQ(sparse.fetch_pos.load(), 1000);

    // Twenty bytes are already held, so a total of 0 or 10 cannot be right, and the feed stays
    // sequential.
    for (const std::int64_t total : {0, 10}) {
        ByteFeed feed;
        feed_write(feed, 0, std::string(20, 'd'));
        feed_begin_sparse(feed, total);
        EXPECT_FALSE(feed.sparse) << total;
    }
    ByteFeed ended;
    // The first end is final: a later switch to sparse, write or second end changes nothing, and
    // the first reason is kept. A feed that ended with a reason does not count as complete.
    feed_end(ended, "gone");
    feed_begin_sparse(ended, 100);
    feed_write(ended, 0, "late");
    feed_end(ended, "again");
    EXPECT_FALSE(ended.sparse);
    EXPECT_EQ(ended.have.load(), 0);
    EXPECT_EQ(ended.error, "gone");
    EXPECT_FALSE(feed_complete(ended));
}

TEST(ByteFeed, CopiesAndHandsOutWhatIsPresent)
{
    ByteFeed feed;
    feed_write(feed, 0, "hello world");
    char out[8] = {};
    EXPECT_EQ(feed_copy(feed, 6, out, 8), 5U);
    EXPECT_EQ(std::string(out, 5), "world");
    // The read position is where the last copy began, not where it stopped, which would be 11.
    EXPECT_EQ(feed.read_pos.load(), 6);
    EXPECT_EQ(feed_copy(feed, 20, out, 8), 0U);
    const std::vector<std::uint8_t> head = feed_head(feed, 5);
    EXPECT_EQ(std::string(head.begin(), head.end()), "hello");
    const std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
    // The returned vector is empty because the pointer leads to the feed's own bytes, so the feed
    // must outlive their use.
    EXPECT_TRUE(feed_whole(feed, &bytes, &size).empty());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), size), "hello world");
}

TEST(ByteFeed, WaitsForBytesUntilTheyComeOrTheWaitIsCut)
{
    ByteFeed feed;
    feed.total.store(1000);
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        feed_write(feed, 0, std::string(1000, 'x'));
    });
    // The wait asks for bytes up to 5000 but is satisfied at the total of 1000, where nothing more
    // can come.
    EXPECT_EQ(feed_wait(feed, 0, 5000, {}), 1000);
    writer.join();

    ByteFeed ended;
    feed_write(ended, 0, "abc");
    feed_end(ended, "");
    // An ended feed answers at once with what it has, here 3 of the 100 bytes asked for. An empty
    // reason marks a normal end.
    EXPECT_EQ(feed_wait(ended, 0, 100, {}), 3);
    EXPECT_TRUE(feed_complete(ended));

    ByteFeed stalled;
    std::atomic<bool> stop = true;
    // Nothing will arrive, so the raised stop flag is what ends this wait, and -1 tells that apart
    // from a position reached.
    EXPECT_EQ(feed_wait(stalled, 0, 10, feed_wait_stopped({&stop, nullptr}, 0)), -1);
    std::atomic<std::int64_t> generation = 5;
    // The other way to cut a wait is a generation counter: the wait goes on while the counter
    // equals the number given and stops once they differ.
    EXPECT_FALSE(feed_wait_stopped({nullptr, &generation}, 5)());
    EXPECT_TRUE(feed_wait_stopped({nullptr, &generation}, 4)());
}

TEST(ByteFeed, AsksTheDownloadToGoWhereAReaderWaits)
{
    // A reader far from the download asks it to move there. One at 100,000 is near enough to a
    // download at 0 to wait for it, so the request stays at -1.
    for (const auto& [wanted, request] : {std::pair{10'000'000, 10'000'000}, {100'000, -1}}) {
        ByteFeed feed;
        feed_begin_sparse(feed, 20'000'000);
        // The reader is stopped once it has waited once, however long it took to begin.
        int asked = 0;
        EXPECT_EQ(feed_wait(feed, wanted, wanted + 10, [&] { return ++asked > 1; }), -1);
        EXPECT_EQ(feed.seek_request.load(), request) << wanted;
        EXPECT_EQ(feed.read_pos.load(), wanted);
    }
}

/// A cache folder with one address's files in it.
struct CachedCopy {
    TempDir dir;
    std::string url = "https://example.org/a.mp3";

    std::string data_path() const { return dir.path(cache_file_name(url)); }
    void write_map(std::string_view lines) const
    {
        // The map names its address after the heading line; the lines under test follow these two,
        // so a rejection is due to them and not to the heading.
        dir.write(cache_file_name(url) + ".map",
                  "quorvel-media-cache 1\nurl " + url + "\n" + std::string(lines));
    }
};

TEST(MediaCache, RestoresWhatAnEarlierFeedStored)
{
    CachedCopy copy;
    {
        std::shared_ptr<ByteFeed> feed = feed_open_cached(copy.dir.path(), copy.url, 1 << 30, 100);
        ASSERT_TRUE(feed);
        feed_begin_sparse(*feed, 5000);
        feed->etag = "\"v1\"";
        feed_write(*feed, 0, std::string(100, 'a'));
        feed_write(*feed, 1000, std::string(50, 'b'));
        // While the first feed is alive, a second one for the same address is refused with null,
        // so two feeds do not write one file.
        EXPECT_FALSE(feed_open_cached(copy.dir.path(), copy.url, 1 << 30, 120));
    }
    std::shared_ptr<ByteFeed> again = feed_open_cached(copy.dir.path(), copy.url, 1 << 30, 100);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->sparse);
    EXPECT_EQ(again->total.load(), 5000);
    EXPECT_EQ(again->etag, "\"v1\"");
    EXPECT_THAT(again->extents, ElementsAre(FeedExtent{0, 100}, FeedExtent{1000, 1050}));
    char out[4] = {};
    EXPECT_EQ(feed_copy(*again, 1000, out, 4), 4U);
    EXPECT_EQ(std::string(out, 4), "bbbb");
}

TEST(MediaCache, RejectsAMapThatDoesNotFit)
{
    // In turn: a negative total, an empty stretch, a negative start, a stretch beyond the 4000
    // bytes on disk though within the total, a stretch beyond the total, and a total of zero.
    const std::string_view maps[] = {
        "total -1\n",
        "total 5000\nhave 50 50\n",
        "total 5000\nhave -1 10\n",
        "total 5000\nhave 0 5000\n",
        "total 100\nhave 0 200\n",
        "total 0\n",
    };
    for (const std::string_view map : maps) {
        CachedCopy copy;
        copy.dir.write(cache_file_name(copy.url), std::string(4000, 'z'));
        copy.write_map(map);
        std::shared_ptr<ByteFeed> feed = feed_open_cached(copy.dir.path(), copy.url, 1 << 30, 100);
        ASSERT_TRUE(feed) << map;
        EXPECT_FALSE(feed->sparse) << map;
        // A rejected map does not stop the feed from opening: it starts afresh, and the old data
        // is emptied.
        EXPECT_EQ(copy.dir.read(cache_file_name(copy.url)), "") << map;
    }
    CachedCopy touching;
    touching.dir.write(cache_file_name(touching.url), std::string(4000, 'z'));
    // Stretches that touch are accepted and merged, unlike the empty one above.
    touching.write_map("total 5000\nhave 0 100\nhave 100 200\n");
    std::shared_ptr<ByteFeed> feed = feed_open_cached(touching.dir.path(), touching.url, 1 << 30, 100);
    ASSERT_TRUE(feed);
    EXPECT_THAT(feed->extents, ElementsAre(FeedExtent{0, 200}));
}

TEST(MediaCache, RemovesTheFilesOfAnEmptyOrStaleFeed)
{
    // The first round writes nothing; the second stores three bytes but marks them stale. Either
    // way the files go when the feed is released at the end of the inner block.
    for (const bool stale : {false, true}) {
        CachedCopy copy;
        {
            std::shared_ptr<ByteFeed> feed = feed_open_cached(copy.dir.path(), copy.url, 1 << 30, 100);
            ASSERT_TRUE(feed);
            if (stale) {
                feed_write(*feed, 0, "abc");
                feed->stale = true;
            }
        }
        EXPECT_TRUE(copy.dir.names().empty()) << stale;
    }
}

TEST(MediaCache, PrunesTheOldestFilesThatAreNotInUse)
{
    TempDir dir;
    const std::string old_one = dir.write("00000000000000aa", std::string(100, 'o'));
    dir.write("00000000000000aa.map", "x");
    dir.write("00000000000000bb", std::string(100, 'n'));
    dir.write("notes.txt", std::string(100, 't'));
    std::filesystem::last_write_time(old_one,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
    std::shared_ptr<ByteFeed> live = feed_open_cached(dir.path(), "live", 150, 100);
    ASSERT_TRUE(live);
    feed_write(*live, 0, std::string(200, 'l'));
    // The live file alone holds 200 bytes, over the limit of 10, yet stays because its feed is
    // open. The text file stays too, as its name is not that of a cache file.
    prune(dir.path(), 10);
    EXPECT_THAT(dir.names(), ElementsAre(cache_file_name("live"), "notes.txt"));
}

}  // namespace
}  // namespace quorvel
