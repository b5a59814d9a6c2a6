/*
 * Keeps a download's bytes in memory or in a cache file, beside a sorted list of the stretches
 * that have arrived, and lets readers block until the bytes they need are there. Data enters
 * through feed_write, which stores it, merges its stretch into the list and wakes the waiters; a
 * reader calls feed_wait and then feed_copy. A reader steers a sparse download by leaving an
 * offset in `seek_request`. Helpers that take no lock expect the caller to hold the feed's mutex.
 * Once `ended` is set, writes are ignored and waits return with whatever is present.
 */
#include "audio/byte_feed.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>

#include "audio/media_cache.h"
#include "foundation/files.h"

namespace quorvel {
namespace {

// The longest a waiter sleeps before it checks its stop condition again, since setting a stop flag
// or changing a generation need not notify the feed's condition variable.
constexpr auto kWaitSlice = std::chrono::milliseconds(50);
constexpr std::int64_t kTransferWindow = 262'144;
constexpr std::int64_t kMapInterval = std::int64_t{8} << 20;
constexpr std::string_view kCacheWriteFailed = "cannot write the media cache";

/// The present stretch that holds `pos`.
const FeedExtent* extent_at(const ByteFeed& feed, std::int64_t pos)
{
    for (const FeedExtent& extent : feed.extents)
        if (extent.start <= pos && pos < extent.end)
            return &extent;
    return nullptr;
}

std::int64_t reach_locked(const ByteFeed& feed, std::int64_t pos)
{
    const FeedExtent* extent = extent_at(feed, pos);
    return extent != nullptr ? extent->end : pos;
}

// Reads and writes share one file position, so each access seeks first; C also requires a
// positioning call between reading and writing on the same stream.
bool seek_file(std::FILE* file, std::int64_t pos)
{
    return fseeko(file, static_cast<off_t>(pos), SEEK_SET) == 0;
}

/// Reads up to `count` bytes of the cache file from `pos`; fewer when the file gives fewer.
std::size_t read_file_at(const ByteFeed& feed, std::int64_t pos, void* out, std::size_t count)
{
    if (!seek_file(feed.file.get(), pos))
        return 0;
    return std::fread(out, 1, count, feed.file.get());
}

std::vector<std::uint8_t> read_prefix_locked(const ByteFeed& feed, std::int64_t count)
{
    std::vector<std::uint8_t> bytes;
    if (count <= 0)
        return bytes;
    if (!feed.file) {
        const auto size = std::min<std::size_t>(static_cast<std::size_t>(count), feed.data.size());
        return {feed.data.begin(), feed.data.begin() + static_cast<std::ptrdiff_t>(size)};
    }
    if (!seek_file(feed.file.get(), 0))
        return bytes;
    bytes.resize(static_cast<std::size_t>(count));
    // Shrinks the buffer to what the file really gave, so a short read leaves no zero bytes at its
    // end.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), feed.file.get()));
    return bytes;
}

bool store_locked(ByteFeed& feed, std::int64_t pos, std::string_view bytes)
{
    if (feed.file) {
        std::FILE* file = feed.file.get();
        return seek_file(file, pos) && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    // The cast needs `pos` to be non-negative, which feed_write has checked.
    const auto end = static_cast<std::size_t>(pos) + bytes.size();
    if (feed.data.size() < end)
        feed.data.resize(end);
    std::memcpy(feed.data.data() + pos, bytes.data(), bytes.size());
    return true;
}

void delete_cache_files(const ByteFeed& feed)
{
    remove_file(feed.path);
    remove_file(feed.path + ".map");
}

}  // namespace

ByteFeed::~ByteFeed()
{
    if (!file)
        return;
    // The map is written while the file is still open and the extents are intact. In the other
    // case the file is closed before it and its map are removed.
    if (!extents.empty() && !stale) {
        write_map_locked(*this);
        file.reset();
        return;
    }
    file.reset();
    delete_cache_files(*this);
}

std::int64_t feed_wait_snapshot(const FeedWait& wait)
{
    return wait.generation != nullptr ? wait.generation->load() : 0;
}

FeedStopped feed_wait_stopped(const FeedWait& wait, std::int64_t snapshot)
{
    // The lambda copies the two pointers but not what they point to. Any difference from the
    // snapshot counts, so a generation that went from 5 to 6 ends the wait.
    return [wait, snapshot] {
        if (wait.stop != nullptr && wait.stop->load())
            return true;
        return wait.generation != nullptr && wait.generation->load() != snapshot;
    };
}

bool feed_complete(ByteFeed& feed)
{
    const std::scoped_lock lock(feed.mutex);
    return feed.ended && feed.error.empty();
}

std::int64_t feed_reach(ByteFeed& feed, std::int64_t pos)
{
    const std::scoped_lock lock(feed.mutex);
    return reach_locked(feed, pos);
}

std::int64_t feed_prefix_locked(const ByteFeed& feed)
{
    const FeedExtent* first = extent_at(feed, 0);
    return first != nullptr ? first->end : 0;
}

std::int64_t feed_wait(ByteFeed& feed, std::int64_t pos, std::int64_t end, const FeedStopped& stopped)
{
    std::unique_lock lock(feed.mutex);
    for (;;) {
        // Read again on each pass, because feed_begin_sparse may set the size during the wait and
        // so lower the limit: with `end` at 5000 and a total of 3000, a reach of 3000 is enough.
        const std::int64_t total = feed.total.load();
        const std::int64_t limit = total >= 0 ? std::min(end, total) : end;
        const bool present = extent_at(feed, pos) != nullptr;
        const std::int64_t reach = reach_locked(feed, pos);
        if ((present && reach >= limit) || (!present && pos >= limit) || feed.ended)
            return reach;
        // Runs with the mutex held, so the predicate must not call a function that locks this
        // feed. Bytes already present win over a stop, as they are checked first.
        if (stopped && stopped())
            return -1;
        feed.read_pos.store(reach);
        // A transfer that will soon arrive is left alone. With `fetching` at 500,000, a reader at
        // 700,000 just waits, while one at 400,000 or at 800,000 (beyond 762,144) asks the
        // transfer to move.
        const std::int64_t fetching = feed.fetch_pos.load();
        if (feed.sparse && (reach < fetching || reach > fetching + kTransferWindow))
            feed.seek_request.store(reach);
        feed.cond.wait_for(lock, kWaitSlice);
    }
}

std::uint32_t feed_copy(ByteFeed& feed, std::int64_t pos, void* out, std::uint32_t n)
{
    const std::scoped_lock lock(feed.mutex);
    feed.read_pos.store(pos);
    const FeedExtent* extent = extent_at(feed, pos);
    if (extent == nullptr)
        return 0;
    // Stops at the end of this stretch even if `n` asks for more, since a sparse feed's buffer
    // also has room for bytes that have not arrived.
    const auto count = static_cast<std::uint32_t>(std::min<std::int64_t>(extent->end - pos, n));
    if (count == 0)
        return 0;
    if (feed.file)
        return static_cast<std::uint32_t>(read_file_at(feed, pos, out, count));
    if (pos < 0 || static_cast<std::size_t>(pos) >= feed.data.size())
        return 0;
    const auto copied = std::min<std::size_t>(count, feed.data.size() - static_cast<std::size_t>(pos));
    std::memcpy(out, feed.data.data() + pos, copied);
    return static_cast<std::uint32_t>(copied);
}

std::vector<std::uint8_t> feed_head(ByteFeed& feed, std::uint32_t n)
{
    const std::scoped_lock lock(feed.mutex);
    return read_prefix_locked(feed, std::min<std::int64_t>(feed_prefix_locked(feed), n));
}

std::vector<std::uint8_t> feed_whole(ByteFeed& feed, const std::uint8_t** bytes, std::uint32_t* size)
{
    const std::scoped_lock lock(feed.mutex);
    const std::int64_t prefix = feed_prefix_locked(feed);
    // These pointers lead into the feed's own buffer: they hold only while the feed lives and no
    // write makes `data` grow.
    if (!feed.file) {
        *bytes = feed.data.data();
        *size = static_cast<std::uint32_t>(std::min<std::size_t>(
            {static_cast<std::size_t>(prefix), feed.data.size(), std::numeric_limits<std::uint32_t>::max()}));
        return {};
    }
    std::vector<std::uint8_t> copy =
        read_prefix_locked(feed, std::min<std::int64_t>(prefix, std::numeric_limits<std::uint32_t>::max()));
    *bytes = copy.empty() ? nullptr : copy.data();
    *size = static_cast<std::uint32_t>(copy.size());
    // Returning the vector moves or elides it, so the buffer that `*bytes` points to stays the
    // same.
    return copy;
}

bool feed_wait_answer(ByteFeed& feed, const FeedStopped& stopped)
{
    std::unique_lock lock(feed.mutex);
    for (;;) {
        if (feed.answered || feed.ended)
            return true;
        if (stopped && stopped())
            return false;
        feed.cond.wait_for(lock, kWaitSlice);
    }
}

void feed_begin_sparse(ByteFeed& feed, std::int64_t total)
{
    {
        const std::scoped_lock lock(feed.mutex);
        if (feed.ended || feed.sparse || total <= 0 || feed_prefix_locked(feed) > total)
            return;
        // Sized once to the total, so later writes at any offset do not move the buffer. The gaps
        // read as zeros, and only `extents` tells them from real bytes.
        if (!feed.file)
            feed.data.resize(static_cast<std::size_t>(total));
        feed.sparse = true;
        feed.total.store(total);
    }
    feed.cond.notify_all();
}

void feed_write(ByteFeed& feed, std::int64_t pos, std::string_view bytes)
{
    {
        const std::scoped_lock lock(feed.mutex);
        if (bytes.empty() || pos < 0 || feed.ended)
            return;
        if (feed.sparse) {
            const std::int64_t total = feed.total.load();
            if (pos >= total)
                return;
            // Trims what would run past the total: with a total of 1000, 300 bytes at 900 keep
            // their first 100.
            bytes = bytes.substr(0, static_cast<std::size_t>(std::min<std::int64_t>(
                                        static_cast<std::int64_t>(bytes.size()), total - pos)));
        } else if (pos > feed_prefix_locked(feed)) {
            // Without a known size the bytes must stay contiguous from 0: a write may overlap or
            // touch the prefix but not leave a gap after it.
            return;
        }
        // On failure no extent is added, so a partly written stretch never counts as present.
        // Setting `ended` here also makes a later feed_end return early, which preserves this
        // error.
        if (!store_locked(feed, pos, bytes)) {
            feed.ended = true;
            feed.error = kCacheWriteFailed;
        } else {
            const std::int64_t end = pos + static_cast<std::int64_t>(bytes.size());
            add_extent(feed, pos, end);
            feed.fetch_pos.store(end);
            if (feed.file && feed.have.load() - feed.mapped >= kMapInterval)
                write_map_locked(feed);
        }
    }
    feed.cond.notify_all();
}

void feed_append(ByteFeed& feed, std::string_view bytes)
{
    std::int64_t pos = 0;
    {
        // The lock must be released before feed_write, which takes the same non-recursive mutex.
        // The position stays right in between because only one download writes.
        const std::scoped_lock lock(feed.mutex);
        pos = feed.sparse ? feed.fetch_pos.load() : feed_prefix_locked(feed);
    }
    feed_write(feed, pos, bytes);
}

void feed_end(ByteFeed& feed, std::string error)
{
    {
        const std::scoped_lock lock(feed.mutex);
        if (feed.ended)
            return;
        feed.ended = true;
        feed.error = std::move(error);
        write_map_locked(feed);
    }
    feed.cond.notify_all();
}

void add_extent(ByteFeed& feed, std::int64_t start, std::int64_t end)
{
    // Rebuilds the list in one pass, with `pending` absorbing each extent it overlaps or touches.
    // Adding [10, 20) to [0, 10) and [20, 30) grows it to [0, 20) and then to [0, 30), leaving one
    // extent. The strict comparisons are what make touching stretches merge.
    std::vector<FeedExtent> merged;
    merged.reserve(feed.extents.size() + 1);
    FeedExtent pending{start, end};
    bool inserted = false;
    for (const FeedExtent& extent : feed.extents) {
        if (extent.end < pending.start) {
            merged.push_back(extent);
        } else if (extent.start > pending.end) {
            // The first extent wholly after `pending` marks its place, which keeps the list
            // sorted.
            if (!inserted)
                merged.push_back(pending);
            inserted = true;
            merged.push_back(extent);
        } else {
            pending = {std::min(pending.start, extent.start), std::max(pending.end, extent.end)};
        }
    }
    if (!inserted)
        merged.push_back(pending);
    feed.extents = std::move(merged);
    // Summed afresh from the merged list, so bytes written twice count once.
    std::int64_t have = 0;
    for (const FeedExtent& extent : feed.extents)
        have += extent.end - extent.start;
    feed.have.store(have);
}

}  // namespace quorvel
