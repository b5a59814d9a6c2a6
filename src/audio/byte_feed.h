#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/files.h"

// The copy in progress of one remote resource. One download writes it, in order or at any offset once
// the size is known; readers copy from it meanwhile and wait for what has not come yet. Offsets are bytes
// from the start of the resource.

namespace quorvel {

/// A present stretch of bytes, [start, end).
struct FeedExtent {
    std::int64_t start = 0;
    std::int64_t end = 0;

    bool operator==(const FeedExtent&) const = default;
};

struct ByteFeed {
    ByteFeed() = default;
    ByteFeed(const ByteFeed&) = delete;
    ByteFeed& operator=(const ByteFeed&) = delete;
    /// Keeps the cache files of a feed that holds bytes, and removes those of an empty or stale one.
    ~ByteFeed();

    std::mutex mutex;  ///< Guards everything but the atomics.
    std::condition_variable cond;

    std::vector<std::uint8_t> data;  ///< A memory feed's bytes, at their offsets.
    FileHandle file;                 ///< A cache-backed feed's data file.
    std::string path;                ///< Of that file; its map is beside it.
    std::string url;

    bool sparse = false;              ///< The size is known and bytes may arrive anywhere.
    std::vector<FeedExtent> extents;  ///< Sorted, and never touching.
    bool ended = false;
    std::string error;      ///< What the download ended with; empty for success.
    bool answered = false;  ///< The response head has come, or none is needed.
    std::string type;
    std::string etag;
    std::string modified;
    std::int64_t mapped = 0;  ///< `have` when the map was last written.
    bool stale = false;       ///< The resource has changed; its cache files go with the feed.

    std::int64_t ahead_limit = std::int64_t{64}
                               << 20;  ///< How far a large download runs ahead of the reader.
    std::int64_t large_size = std::int64_t{128} << 20;
    std::int64_t max_size = std::int64_t{512} << 20;

    std::atomic<std::int64_t> have = 0;           ///< Bytes present.
    std::atomic<std::int64_t> total = -1;         ///< The size of the resource; -1 while unknown.
    std::atomic<bool> stop = false;               ///< The owner asks the download to end.
    std::atomic<std::int64_t> fetch_pos = 0;      ///< Where the running transfer writes next.
    std::atomic<std::int64_t> seek_request = -1;  ///< Where a waiting reader needs the transfer to go.
    std::atomic<std::int64_t> read_pos = 0;       ///< Where a reader last copied or waited.
};

/// What lets a reader's waits be cut short: a set stop flag, or a generation other than the one the
/// reader noted when it began. Either may be null. Their owner keeps them alive while the reader runs.
struct FeedWait {
    const std::atomic<bool>* stop = nullptr;
    const std::atomic<std::int64_t>* generation = nullptr;
};

/// Fires when a wait must end. An empty one never does.
using FeedStopped = std::function<bool()>;

/// The current generation of a wait, or 0 without a counter.
std::int64_t feed_wait_snapshot(const FeedWait& wait);

/// Fires when the stop flag is set or the generation has moved on from `snapshot`.
FeedStopped feed_wait_stopped(const FeedWait& wait, std::int64_t snapshot);

/// Whether the download ended without an error.
bool feed_complete(ByteFeed& feed);

/// The end of the present stretch that holds `pos`, or `pos` when none does.
std::int64_t feed_reach(ByteFeed& feed, std::int64_t pos);

/// Waits for the bytes from `pos` to `end` (or the end of the resource). Answers how far the present
/// bytes from `pos` reach, short of `end` when the feed has ended, or -1 when `stopped` fired.
std::int64_t feed_wait(ByteFeed& feed, std::int64_t pos, std::int64_t end, const FeedStopped& stopped);

/// Copies up to `n` present bytes from `pos`, and answers how many.
std::uint32_t feed_copy(ByteFeed& feed, std::int64_t pos, void* out, std::uint32_t n);

/// At most `n` bytes of the stretch that starts at 0.
std::vector<std::uint8_t> feed_head(ByteFeed& feed, std::uint32_t n);

/// The bytes present from 0, through `bytes` and `size`. The answer owns them when they had to be read
/// from the cache file; otherwise it is empty and they are the feed's own.
std::vector<std::uint8_t> feed_whole(ByteFeed& feed, const std::uint8_t** bytes, std::uint32_t* size);

/// Waits for the response head or the end; false when `stopped` fired first.
bool feed_wait_answer(ByteFeed& feed, const FeedStopped& stopped);

/// Makes the feed one of a known size whose bytes may arrive anywhere.
void feed_begin_sparse(ByteFeed& feed, std::int64_t total);

/// Stores bytes at an offset. Writes that break the rules of the feed are ignored.
void feed_write(ByteFeed& feed, std::int64_t pos, std::string_view bytes);

/// Stores bytes where the feed's present bytes end.
void feed_append(ByteFeed& feed, std::string_view bytes);

/// Ends the feed; an empty error means success. Only the first end counts.
void feed_end(ByteFeed& feed, std::string error);

/// Merges [start, end) into the present stretches. The caller holds the mutex.
void add_extent(ByteFeed& feed, std::int64_t start, std::int64_t end);

/// The end of the stretch that starts at 0, or 0. The caller holds the mutex.
std::int64_t feed_prefix_locked(const ByteFeed& feed);

}  // namespace quorvel
