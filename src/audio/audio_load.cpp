/*
 * Loads an item from a path or a web address. A local file is read whole into memory and decoded,
 * and the result is published through the flags of the shared load record. A remote address gets a
 * feed that is ended straight away, as answered only when the cache already holds all of it.
 * Opening the source of a remote item is put off: the media options carry a function that later
 * sniffs the feed and picks the stream decoder or the media backend.
 */
#include "audio/audio_load.h"

#include <cstdio>

#include "audio/media_backend.h"
#include "audio/media_cache.h"
#include "audio/streaming_decoder.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "foundation/threads.h"
#include "foundation/user_dirs.h"
#include "foundation/version.h"

namespace quorvel {
namespace {

// Widened before the shift, because 2,147,483,648 does not fit in a 32-bit int.
constexpr std::int64_t kCacheBudget = std::int64_t{2} << 30;
constexpr int kCacheWaitMs = 2000;
constexpr std::int64_t kCachedMaxSize = std::int64_t{1} << 30;
constexpr std::string_view kNoTransport = "this build has no HTTP client";

/// The download of a feed. There is no transport: a copy that the media cache holds whole plays, and
/// anything else ends with the reason.
void run_feed(const std::shared_ptr<ByteFeed>& feed)
{
    bool complete = false;
    {
        const std::scoped_lock lock(feed->mutex);
        // A feed that is not sparse never counts as complete, whatever its total says.
        complete = feed->sparse && feed_prefix_locked(*feed) >= feed->total.load();
        if (complete)
            feed->answered = true;
    }
    feed_end(*feed, complete ? std::string() : std::string(kNoTransport));
}

// Chooses the decoder by the sniffed format. The backend is used only when there is one, the
// format cannot be streamed and no stop was asked for.
std::unique_ptr<MediaSource> open_remote(const std::string& address, const std::shared_ptr<ByteFeed>& feed,
                                         bool backend, const MediaOptions& options, std::string* error)
{
    const std::atomic<bool>* stop = options.wait.stop;
    const AudioFormat format = feed_sniff(*feed, {stop, nullptr});
    if (!backend || audio_streamable(format) || (stop != nullptr && stop->load()))
        return open_audio_stream(feed, options, error);
    // The caller's options are const, so the feed goes into a copy. A backend that cannot read
    // feeds opens the address itself, and the feed is told to stop.
    MediaOptions copy = options;
    if (media_backend_reads_feeds())
        copy.feed = feed;
    else
        feed->stop.store(true);
    return open_media(address, copy, error);
}

}  // namespace

// An empty file gives an empty vector with no error, so callers must test `error`, not the size.
std::vector<std::uint8_t> read_local(const std::string& path, std::string& error)
{
    const FileHandle file = open_file(path, "rb");
    if (!file) {
        error = "cannot open " + path;
        return {};
    }
    if (fseeko(file.get(), 0, SEEK_END) != 0) {
        error = "file too large to play";
        return {};
    }
    const off_t size = ftello(file.get());
    // A failed ftello gives -1 and must be caught before the cast to unsigned. A file of exactly
    // 536,870,912 bytes still passes.
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxPlayableFile) {
        error = "file too large to play";
        return {};
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (fseeko(file.get(), 0, SEEK_SET) != 0 ||
        std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        error = "cannot read " + path;
        return {};
    }
    return bytes;
}

std::shared_ptr<AudioLoad> start_local_load(const std::string& path)
{
    auto load = std::make_shared<AudioLoad>();
    run_apart_or_here([load, path] {
        std::vector<std::uint8_t> data = read_local(path, load->error);
        // Cancelling is looked at only here, between reading and decoding. A cancelled load ends
        // with a null decoder and no error.
        if (load->error.empty() && !load->cancel.load())
            load->decoder = open_audio(std::move(data), &load->error);
        // The release store makes `decoder` and `error` visible to an owner that loads `done` with
        // acquire.
        load->done.store(true, std::memory_order_release);
    });
    return load;
}

bool remote(std::string_view address)
{
    return starts_with_ci(address, "http://") || starts_with_ci(address, "https://");
}

std::shared_ptr<ByteFeed> start_feed(const std::string& address, bool fallback)
{
    std::shared_ptr<ByteFeed> feed;
    const std::string dir = cache_dir();
    if (!dir.empty()) {
        feed = feed_open_cached(dir + "/media", address, kCacheBudget, kCacheWaitMs);
        if (feed)
            feed->max_size = kCachedMaxSize;
    }
    if (!feed) {
        // Without a cached feed, the caller chooses between null and a feed held outside the
        // cache.
        if (!fallback)
            return nullptr;
        feed = std::make_shared<ByteFeed>();
        feed->url = address;
    }
    // This system has no transport, so the feed ends at once, on a thread or here.
    run_apart_or_here([feed] { run_feed(feed); });
    return feed;
}

MediaOptions remote_media_options(const std::string& address, std::shared_ptr<ByteFeed> feed)
{
    MediaOptions options;
    options.user_agent = user_agent("audio");
    const bool backend = !media_backend_name().empty();
    // The function holds its own copy of the address and a share of the feed, so both live as long
    // as the options do.
    options.open = [address, feed = std::move(feed), backend](const MediaOptions& options,
                                                              std::string* error) {
        return open_remote(address, feed, backend, options, error);
    };
    return options;
}

}  // namespace quorvel
