/*
 * Runs the download loop against a fake server held in memory. The loop calls the server with an
 * offset, the server passes a head and then chunks to the loop's handlers, and the bytes end up in
 * a feed that the test inspects. Each transfer's start is recorded, which shows whether the loop
 * retried, resumed or jumped. Where a reader or an owner must act during a download, the loop runs
 * on a thread of its own, joined before the results are checked.
 */
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "audio/byte_feed.h"
#include "audio/feed_download.h"
#include "audio/media_cache.h"
#include "foundation/files.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

using test::TempDir;
using testing::ElementsAre;

/// A server of one resource, with or without byte ranges, that records where each transfer began.
struct FakeServer {
    // The tests fill these fields by position, so a new or moved field changes what their braces
    // mean.
    std::string body;
    bool ranges = true;
    std::string etag = "\"1\"";
    std::size_t chunk = 1000;
    std::string fail_with{};  ///< Every transfer fails with it, after its head.
    bool send_nothing = false;
    std::chrono::milliseconds pace{0};  ///< Between chunks.
    std::vector<std::int64_t> starts{};

    std::string operator()(std::int64_t offset, const FeedHeadHandler& on_head,
                           const FeedDataHandler& on_data)
    {
        starts.push_back(offset);
        const auto size = static_cast<std::int64_t>(body.size());
        // Without ranges the answer begins at 0 whatever offset was asked for, as a plain HTTP
        // server's would.
        FeedHead head{ranges ? offset : 0, size, ranges, "audio/mpeg", etag, {}};
        // A handler that returns false ends the transfer with an empty reason: the loop chose to
        // stop, and the server did not fail.
        if (!on_head(head))
            return {};
        if (!fail_with.empty())
            return fail_with;
        if (send_nothing)
            return {};
        // The last piece may be shorter than a chunk, since substr stops at the end of the body.
        for (std::size_t at = static_cast<std::size_t>(head.offset); at < body.size(); at += chunk) {
            std::this_thread::sleep_for(pace);
            if (!on_data(std::string_view(body).substr(at, chunk)))
                return {};
        }
        return {};
    }
};

std::string pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    // The pattern repeats every 251 bytes, which does not divide the chunk sizes, so a chunk put
    // in the wrong place shows: byte 0 is 0 but byte 1000 is 223.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 % 251);
    return bytes;
}

std::string contents(ByteFeed& feed)
{
    const std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
    // Kept until the string is built, because the pointer may lead into this vector.
    const std::vector<std::uint8_t> owned = feed_whole(feed, &bytes, &size);
    return {reinterpret_cast<const char*>(bytes), size};
}

TEST(FeedDownload, FillsAFeedFromRangesOrInOneGo)
{
    for (const bool ranges : {true, false}) {
        FakeServer server{pattern(10'000), ranges};
        ByteFeed feed;
        // Passed by reference so that the starts are recorded in this server and not in a copy of
        // it.
        feed_download(feed, std::ref(server));
        EXPECT_TRUE(feed_complete(feed)) << feed.error;
        EXPECT_EQ(feed.sparse, ranges);
        EXPECT_EQ(feed.total.load(), 10'000);
        EXPECT_EQ(contents(feed), server.body);
        EXPECT_EQ(feed.type, "audio/mpeg");
        EXPECT_TRUE(feed.answered);
    }
}

TEST(FeedDownload, EndsWithTheReasonOfAFailure)
{
    // A transfer that fails without ranges is not repeated, as it could not resume. With ranges,
    // four transfers in a row that bring nothing end the download. A size over the limit is
    // refused at the head, after one.
    const struct {
        FakeServer server;
        std::int64_t max_size;
        std::string error;
        std::size_t transfers;
    } cases[] = {
        {{pattern(5000), false, "", 1000, "connection reset"}, 1 << 20, "connection reset", 1},
        {{pattern(5000), true, "", 1000, "connection reset"}, 1 << 20, "connection reset", 4},
        {{pattern(5000), true}, 4000, "file too large to play", 1},
        // An answer that brings nothing is not asked for again for ever.
        {{pattern(5000), true, "", 1000, "", true}, 1 << 20, "the server sent nothing more", 4},
    };
    // Each case is copied, because calling the server changes its list of starts and the table is
    // const.
    for (auto [server, max_size, error, transfers] : cases) {
        ByteFeed feed;
        feed.max_size = max_size;
        feed_download(feed, std::ref(server));
        EXPECT_EQ(feed.error, error);
        EXPECT_EQ(server.starts.size(), transfers) << error;
    }
}

TEST(FeedDownload, GivesUpOnceTheCacheCannotBeWritten)
{
    TempDir dir;
    std::shared_ptr<ByteFeed> feed = feed_open_cached(dir.path(), "https://example.org/a.mp3", 1 << 30, 100);
    ASSERT_TRUE(feed);
    // Reopening the file for reading only makes the feed's next write fail. Another transfer could
    // not help, so one start is expected even though the server has ranges.
    feed->file = open_file(feed->path, "rb");
    FakeServer server{pattern(10'000)};
    feed_download(*feed, std::ref(server));
    EXPECT_EQ(feed->error, "cannot write the media cache");
    EXPECT_EQ(server.starts.size(), 1U);
}

TEST(FeedDownload, StartsOverWhereAReaderWaits)
{
    FakeServer server{pattern(6'000'000)};
    server.chunk = 100'000;
    // Sixty chunks with at least 2 ms before each take 120 ms or more, which gives the reader time
    // to ask for its place before the download gets there by itself.
    server.pace = std::chrono::milliseconds(2);
    ByteFeed feed;
    std::thread download([&] { feed_download(feed, std::ref(server)); });
    EXPECT_GE(feed_wait(feed, 5'000'000, 5'000'010, {}), 5'000'010);
    download.join();
    EXPECT_TRUE(feed_complete(feed));
    ASSERT_GE(server.starts.size(), 2U);
    EXPECT_EQ(server.starts[0], 0);
    // The new transfer begins exactly where the reader waits. The part jumped over is fetched as
    // well, since the feed ends complete.
    EXPECT_TRUE(std::ranges::find(server.starts, 5'000'000) != server.starts.end());
    EXPECT_EQ(contents(feed), server.body);
}

TEST(FeedDownload, ResumesOrRechecksACachedCopy)
{
    TempDir dir;
    const std::string url = "https://example.org/song.mp3";
    FakeServer server{pattern(20'000)};
    {
        std::shared_ptr<ByteFeed> partial = feed_open_cached(dir.path(), url, 1 << 30, 100);
        feed_begin_sparse(*partial, 20'000);
        partial->etag = server.etag;
        // The first 8000 bytes are stored when this feed is released, so the next download asks
        // for the rest alone, from 8000.
        feed_write(*partial, 0, std::string_view(server.body).substr(0, 8000));
    }
    {
        std::shared_ptr<ByteFeed> resumed = feed_open_cached(dir.path(), url, 1 << 30, 100);
        feed_download(*resumed, std::ref(server));
        EXPECT_THAT(server.starts, ElementsAre(8000));
        EXPECT_EQ(contents(*resumed), server.body);
    }
    server.starts.clear();
    // The copy is now complete, but the server's tag no longer matches the stored one. The loop
    // still asks once, from 0, and marks the copy stale while leaving its bytes whole for the
    // current reader. The files go once the feed is released.
    server.etag = "\"2\"";
    {
        std::shared_ptr<ByteFeed> complete = feed_open_cached(dir.path(), url, 1 << 30, 100);
        feed_download(*complete, std::ref(server));
        EXPECT_TRUE(feed_complete(*complete));
        EXPECT_TRUE(complete->answered);
        EXPECT_TRUE(complete->stale);
        EXPECT_THAT(server.starts, ElementsAre(0));
    }
    EXPECT_TRUE(dir.names().empty());
}

TEST(FeedDownload, StopsWhenItsOwnerAsks)
{
    FakeServer server{pattern(4 << 20)};
    server.chunk = 64 << 10;
    ByteFeed feed;
    feed.large_size = 1 << 20;
    feed.ahead_limit = 1 << 20;
    std::thread download([&] { feed_download(feed, std::ref(server)); });
    // A large resource is fetched only so far ahead of its reader, which stays at the start.
    while (feed.have.load() < (1 << 20))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The reader is at 0 and the limit is 1 MiB, so the download should pause there; two chunks of
    // 64 KiB are allowed on top.
    EXPECT_LE(feed.have.load(), (1 << 20) + (128 << 10));
    // The download is paused with most of the body unfetched, so this also shows that a stop wakes
    // it; otherwise the join would not return.
    feed.stop = true;
    download.join();
    EXPECT_EQ(feed.error, "stopped");
}

}  // namespace
}  // namespace quorvel
