/*
 * Fills a ByteFeed by running one transfer after another until the resource is whole, the feed is
 * stopped or ended, or the retries run out. on_head settles whether bytes may land at random
 * offsets, on_data stores the body and decides when to abandon the transfer, and next_start picks
 * where the following one begins. The reader steers this through the feed's seek_request, read_pos
 * and stop, while extents and flags are shared under its mutex. A cached copy that is already
 * complete skips the loop and is only compared with the server.
 */
#include "audio/feed_download.h"

#include <algorithm>
#include <chrono>

namespace quorvel {
namespace {

// How many bytes ahead of a transfer a requested position may lie and still be waited for. With
// the transfer at 1,000,000, a missing byte at 1,200,000 is left to arrive; one at 1,300,000, or
// behind the transfer, causes a restart.
constexpr std::int64_t kRestartDistance = 262'144;
constexpr int kMaxRetries = 3;
constexpr auto kIdleWait = std::chrono::milliseconds(100);
constexpr std::string_view kTooLarge = "file too large to play";

/// What one transfer shares with its handlers.
struct Transfer {
    // Copy of feed.sparse taken under the mutex, so that the handlers can test it without locking.
    bool sparse_mode = false;
    bool ranged = false;
    // Where the next body byte belongs in the resource; on_head corrects it from the answer.
    std::int64_t position = 0;
    bool too_large = false;
    std::int64_t restart = -1;
};

/// What the download keeps from one transfer to the next.
struct Download {
    std::int64_t pos = 0;
    int retries = 0;
    std::string last_error;
    bool head_seen = false;
};

bool ended(ByteFeed& feed)
{
    const std::scoped_lock lock(feed.mutex);
    return feed.ended;
}

bool missing(ByteFeed& feed, std::int64_t pos)
{
    return feed_reach(feed, pos) == pos;
}

/// A restored copy that no longer matches the server is forgotten; the download starts afresh.
void check_restored_copy(ByteFeed& feed, const FeedHead& head, Transfer& transfer)
{
    // The totals must be equal, so an answer that tells none (-1) also discards the copy. An etag
    // or date counts only when both sides have one.
    const bool same = head.total == feed.total.load() &&
                      (head.etag.empty() || feed.etag.empty() || head.etag == feed.etag) &&
                      (head.modified.empty() || feed.modified.empty() || head.modified == feed.modified);
    if (same)
        return;
    feed.extents.clear();
    feed.have.store(0);
    feed.sparse = false;
    feed.total.store(-1);
    // Bytes in a file stay there, but with the extents cleared they no longer count as held.
    if (!feed.file)
        feed.data.clear();
    transfer.sparse_mode = false;
}

bool on_head(ByteFeed& feed, Download& download, Transfer& transfer, const FeedHead& head)
{
    if (head.total > feed.max_size) {
        transfer.too_large = true;
        return false;
    }
    {
        const std::scoped_lock lock(feed.mutex);
        // Only the first head is compared, and before the fields below are overwritten with the
        // very values it is compared against.
        if (!std::exchange(download.head_seen, true)) {
            if (feed.sparse)
                check_restored_copy(feed, head, transfer);
            feed.type = head.type;
            feed.etag = head.etag;
            feed.modified = head.modified;
        }
    }
    if (!transfer.sparse_mode) {
        if (head.ranged && head.total > 0)
            feed_begin_sparse(feed, head.total);
        else
            feed.total.store(head.total);
    }
    {
        const std::scoped_lock lock(feed.mutex);
        // feed_begin_sparse may have changed the flag, so the feed's own state decides, not the
        // server's offer alone.
        transfer.sparse_mode = feed.sparse;
        feed.answered = true;
    }
    feed.cond.notify_all();
    transfer.ranged = head.ranged && transfer.sparse_mode;
    // A body without ranges begins at byte 0, whatever offset was asked for.
    transfer.position = transfer.ranged ? head.offset : 0;
    feed.fetch_pos.store(transfer.position);
    return true;
}

bool on_data(ByteFeed& feed, Transfer& transfer, std::string_view bytes)
{
    if (feed.stop.load())
        return false;
    const auto length = static_cast<std::int64_t>(bytes.size());
    // The head may not have told the total, so an unranged body is measured as it arrives.
    if (!transfer.ranged && transfer.position + length > feed.max_size) {
        transfer.too_large = true;
        return false;
    }
    feed_write(feed, transfer.position, bytes);
    transfer.position += length;
    if (!transfer.ranged)
        return true;
    const std::int64_t request = feed.seek_request.exchange(-1);
    if (request >= 0 && missing(feed, request)) {
        if (request < transfer.position || request > transfer.position + kRestartDistance) {
            transfer.restart = request;
            return false;
        }
        // Close enough ahead to wait for: the request is put back so that the next chunk tests it
        // again.
        feed.seek_request.store(request);
    }
    // Stopping here is no failure. choose_next_locked resumes only once the lead is down to half
    // of ahead_limit, which keeps transfers from starting and stopping at every small read.
    if (feed.total.load() > feed.large_size && transfer.position - feed.read_pos.load() > feed.ahead_limit)
        return false;
    // Going on into bytes the feed already holds would fetch them twice; next_start then finds the
    // next gap.
    return missing(feed, transfer.position) && !ended(feed);
}

/// Where the next transfer starts: -1 to wait, -2 when nothing more is wanted.
std::int64_t choose_next_locked(const ByteFeed& feed)
{
    if (!feed.sparse)
        return -2;
    const std::int64_t total = feed.total.load();
    const std::int64_t read_pos = feed.read_pos.load();
    const std::int64_t r = std::max<std::int64_t>(read_pos, 0);
    // The end of the held run under the reader, or the reader's own position when that byte is
    // missing.
    std::int64_t reach = r;
    for (const FeedExtent& extent : feed.extents)
        if (extent.start <= r && r < extent.end)
            reach = extent.end;
    if (reach < total && (total <= feed.large_size || reach - read_pos <= feed.ahead_limit / 2))
        return reach;
    // Nothing to fetch ahead of the reader, so earlier gaps come next. In a small resource of 1000
    // bytes holding 0-100 and 400-1000, a reader at 500 gives reach 1000, and the transfer starts
    // at the prefix, 100. A large resource waits instead.
    const std::int64_t prefix = feed_prefix_locked(feed);
    if (prefix >= total)
        return -2;
    return total <= feed.large_size ? prefix : -1;
}

/// The start of the next transfer, waiting while a large resource is far enough ahead of its reader.
/// Nothing when the download is over.
std::optional<std::int64_t> next_start(ByteFeed& feed)
{
    for (;;) {
        // A waiting reader comes before the regular order; a request for bytes that have arrived
        // meanwhile is dropped.
        const std::int64_t request = feed.seek_request.exchange(-1);
        if (request >= 0 && missing(feed, request))
            return request;
        std::unique_lock lock(feed.mutex);
        if (feed.ended)
            return std::nullopt;
        const std::int64_t next = choose_next_locked(feed);
        if (next >= 0)
            return next;
        if (next == -2 || feed.stop.load())
            return std::nullopt;
        // The timeout lets a stop, a new request or a moved reader be noticed even when nobody
        // notifies.
        feed.cond.wait_for(lock, kIdleWait);
    }
}

void revalidate(ByteFeed& feed, const FeedFetch& fetch)
{
    std::int64_t total = 0;
    std::string etag;
    std::string modified;
    {
        // Copied out so that the mutex is not held during the transfer.
        const std::scoped_lock lock(feed.mutex);
        if (!feed.file)
            return;
        total = feed.total.load();
        etag = feed.etag;
        modified = feed.modified;
    }
    if (total <= 0 || feed.stop.load())
        return;
    const FeedHeadHandler check = [&](const FeedHead& head) {
        // Unlike for a partial copy, a total that is not told counts as unchanged here.
        const bool changed = (head.total >= 0 && head.total != total) ||
                             (!head.etag.empty() && !etag.empty() && head.etag != etag) ||
                             (!head.modified.empty() && !modified.empty() && head.modified != modified);
        if (changed) {
            const std::scoped_lock lock(feed.mutex);
            feed.stale = true;
        }
        return false;
    };
    fetch(0, check, [](std::string_view) { return false; });
}

/// Whether a cached copy holds the whole resource; then it needs no download.
bool restored_complete(ByteFeed& feed, std::int64_t& pos)
{
    const std::scoped_lock lock(feed.mutex);
    if (!feed.sparse)
        return false;
    // Also set when the answer is false: the first transfer then starts after the part already
    // held from the beginning.
    pos = feed_prefix_locked(feed);
    if (pos < feed.total.load())
        return false;
    feed.answered = true;
    return true;
}

}  // namespace

void feed_download(ByteFeed& feed, const FeedFetch& fetch)
{
    Download download;
    if (restored_complete(feed, download.pos)) {
        // Ended before the check, so that readers need not wait for the server.
        feed_end(feed, "");
        revalidate(feed, fetch);
        return;
    }
    for (;;) {
        if (feed.stop.load())
            break;
        Transfer transfer;
        std::int64_t have_before = 0;
        {
            const std::scoped_lock lock(feed.mutex);
            transfer.sparse_mode = feed.sparse;
            have_before = feed.have.load();
        }
        transfer.position = download.pos;
        const std::string result = fetch(
            download.pos, [&](const FeedHead& head) { return on_head(feed, download, transfer, head); },
            [&](std::string_view bytes) { return on_data(feed, transfer, bytes); });
        // Tested before the result, because a transfer abandoned on stop may report an error of
        // its own.
        if (feed.stop.load())
            break;
        if (transfer.too_large) {
            download.last_error = kTooLarge;
            break;
        }
        // A restart for the reader is neither a failure nor a retry, and it bypasses next_start.
        if (transfer.restart >= 0) {
            download.pos = transfer.restart;
            continue;
        }
        // Without random access there is no resuming: this one transfer's result is the final one.
        if (!transfer.sparse_mode) {
            download.last_error = result;
            break;
        }
        // A transfer that brought nothing counts as a failure even when it claims success, or the
        // same empty answer would be asked for again for ever.
        if (feed.have.load() > have_before) {
            // Only barren transfers in a row count, so the fourth one ends the download.
            download.retries = 0;
        } else if (++download.retries > kMaxRetries) {
            download.last_error = result.empty() ? "the server sent nothing more" : result;
            break;
        }
        const std::optional<std::int64_t> next = next_start(feed);
        if (!next)
            break;
        download.pos = *next;
    }
    if (!download.last_error.empty())
        feed_end(feed, download.last_error);
    else if (feed.stop.load())
        feed_end(feed, "stopped");
    else
        feed_end(feed, "");
}

}  // namespace quorvel
