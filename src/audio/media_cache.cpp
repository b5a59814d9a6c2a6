/*
 * Keeps downloaded resources on disk as a data file plus a ".map" text file telling the URL, the
 * validators and which byte ranges are held. feed_open_cached waits until no live feed uses the
 * file, restores it through read_map or starts it empty, registers the feed and then prunes the
 * directory. write_map_locked saves the state that read_map later checks. g_live and its mutex
 * keep two feeds off one file and keep pruning away from files in use.
 */
#include "audio/media_cache.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "foundation/atomic_file.h"
#include "foundation/checksums.h"
#include "foundation/files.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"

namespace quorvel {
namespace {

// File names already stored depend on this basis, which is not the customary one.
constexpr std::string_view kMapHeader = "quorvel-media-cache 1";
constexpr auto kPollInterval = std::chrono::milliseconds(50);

/// The cache files that live feeds use, and the lock held while files are registered or pruned.
std::mutex g_live_m;
// Weak pointers, so that being listed does not keep a feed alive; once its last owner lets go, the
// path counts as free.
std::map<std::string, std::weak_ptr<ByteFeed>> g_live;

bool live_locked(const std::string& path)
{
    const auto entry = g_live.find(path);
    return entry != g_live.end() && !entry->second.expired();
}

void purge_dead_locked()
{
    std::erase_if(g_live, [](const auto& entry) { return entry.second.expired(); });
}

// The map is read line by line, so a line break inside a value would start a new entry.
std::string one_line(std::string_view text)
{
    std::string line;
    for (const char c : text)
        if (c != '\r' && c != '\n')
            line += c;
    return line;
}

std::string map_text(const ByteFeed& feed)
{
    std::string text = concat({kMapHeader, "\n"});
    // A feed without random access is written with total -1, which read_map refuses, so such a
    // copy is started again.
    text += fmt::format("url {}\ntotal {}\n", one_line(feed.url), feed.sparse ? feed.total.load() : -1);
    text += fmt::format("type {}\netag {}\nmodified {}\n", one_line(feed.type), one_line(feed.etag),
                        one_line(feed.modified));
    if (feed.sparse)
        for (const FeedExtent& extent : feed.extents)
            text += fmt::format("have {} {}\n", extent.start, extent.end);
    return text;
}

struct MapFile {
    // The last line with a key wins; unknown keys are kept but not looked up.
    std::map<std::string, std::string, std::less<>> values;
    std::vector<FeedExtent> have;
};

std::optional<FeedExtent> read_have(std::string_view value)
{
    const std::optional<std::int64_t> start = take_int<std::int64_t>(value);
    if (!start || !consume_prefix(value, " "))
        return std::nullopt;
    const std::optional<std::int64_t> end = take_int<std::int64_t>(value);
    // Ranges are half open and not empty: "0 4096" holds bytes 0 to 4095, while "5 5" is refused.
    if (!end || *start < 0 || *start >= *end)
        return std::nullopt;
    return FeedExtent{*start, *end};
}

std::optional<MapFile> parse_map(std::string_view text)
{
    if (take_until(text, '\n') != kMapHeader)
        return std::nullopt;
    MapFile map;
    while (!text.empty()) {
        const std::string_view line = take_until(text, '\n');
        std::string_view value = line;
        // Splits at the first space only, so values may contain spaces themselves.
        const std::string_view key = take_until(value, ' ');
        if (key == "have") {
            const std::optional<FeedExtent> extent = read_have(value);
            // One bad range rejects the whole map, since the remaining claims about the data are
            // then doubtful too.
            if (!extent)
                return std::nullopt;
            map.have.push_back(*extent);
        } else {
            map.values.insert_or_assign(std::string(key), std::string(value));
        }
    }
    return map;
}

std::string value_of(const MapFile& map, std::string_view key)
{
    const auto found = map.values.find(key);
    return found != map.values.end() ? found->second : std::string();
}

std::shared_ptr<ByteFeed> new_feed(const std::string& path, const std::string& url)
{
    auto feed = std::make_shared<ByteFeed>();
    feed->path = path;
    feed->url = url;
    return feed;
}

/// Waits, without the lock, until no live feed uses the file; answers with the lock held, or unlocked
/// when the time is up.
bool wait_until_free(std::unique_lock<std::mutex>& lock, const std::string& path, int wait_ms)
{
    // The deadline is tested after the file, so even a wait of 0 makes one attempt.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    for (;;) {
        lock.lock();
        purge_dead_locked();
        if (!live_locked(path))
            return true;
        // Released before sleeping, so that other openers and prune are not held up.
        lock.unlock();
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kPollInterval);
    }
}

// Call with g_live_m held. "r+b" keeps the stored bytes, while "w+b" empties or creates the file.
std::shared_ptr<ByteFeed> open_files_locked(const std::string& path, const std::string& url)
{
    std::shared_ptr<ByteFeed> feed = new_feed(path, url);
    if (read_map(*feed, url))
        feed->file = open_file(path, "r+b");
    if (feed->file)
        return feed;
    // A new feed is needed because read_map may have filled the first one before opening its file
    // failed. The map goes before the data is emptied, so that it cannot claim bytes that are
    // gone.
    feed = new_feed(path, url);
    remove_file(path + ".map");
    feed->file = open_file(path, "w+b");
    return feed->file ? feed : nullptr;
}

struct CacheEntry {
    std::string path;
    // Data and map file together.
    std::uint64_t size = 0;
    std::int64_t modified = 0;
};

std::vector<CacheEntry> cache_entries(const std::string& dir, std::uint64_t& sum)
{
    std::vector<CacheEntry> entries;
    for (const DirectoryEntry& entry : list_directory(dir)) {
        // A name with a dot is no data file; maps are counted with the data they belong to.
        if (contains(entry.name, '.'))
            continue;
        const std::optional<FileStamp> stamp = file_stamp(entry.path);
        if (!stamp)
            continue;
        const std::optional<FileStamp> map = file_stamp(entry.path + ".map");
        const std::uint64_t size = stamp->size + (map ? map->size : 0);
        entries.push_back({entry.path, size, stamp->modified_ns});
        sum += size;
    }
    return entries;
}

}  // namespace

// Call with feed.mutex held, as the extents and texts are read here. A feed without a file has no
// map.
void write_map_locked(ByteFeed& feed)
{
    if (!feed.file)
        return;
    // Flushed first, so that the map does not name bytes still sitting in the stream's buffer.
    std::fflush(feed.file.get());
    write_file_atomic(feed.path + ".map", map_text(feed));
    feed.mapped = feed.have.load();
}

// Until the lock below, nothing in the feed is changed, so a refused map leaves it as it was.
bool read_map(ByteFeed& feed, const std::string& url)
{
    const FileContents contents = read_file(feed.path + ".map");
    if (!contents)
        return false;
    const std::optional<MapFile> map = parse_map(contents.bytes);
    if (!map || value_of(*map, "url") != url)
        return false;
    const std::int64_t total = leading_int<std::int64_t>(value_of(*map, "total"));
    if (total <= 0)
        return false;
    if (!map->have.empty()) {
        const std::optional<FileStamp> data = file_stamp(feed.path);
        if (!data)
            return false;
        // Ranges must fit both the total and the file as it is now: with a total of 8000 and a
        // file of 4096 bytes, a range ending at 5000 refuses the map.
        for (const FeedExtent& extent : map->have)
            if (extent.end > total || static_cast<std::uint64_t>(extent.end) > data->size)
                return false;
    }
    const std::scoped_lock lock(feed.mutex);
    feed.sparse = true;
    feed.total.store(total);
    feed.type = value_of(*map, "type");
    feed.etag = value_of(*map, "etag");
    feed.modified = value_of(*map, "modified");
    feed.extents.clear();
    for (const FeedExtent& extent : map->have)
        add_extent(feed, extent.start, extent.end);
    // Read after the extents are added: the map on disk already covers them.
    feed.mapped = feed.have.load();
    return true;
}

// Answers null when the directory is unnamed or cannot be made, when another feed still uses the
// file after wait_ms, or when the file cannot be opened.
std::shared_ptr<ByteFeed> feed_open_cached(const std::string& dir, const std::string& url,
                                           std::int64_t budget, int wait_ms)
{
    if (dir.empty() || !ensure_dir(dir))
        return nullptr;
    const std::string path = (std::filesystem::path(dir) / cache_file_name(url)).string();
    // Left unlocked because wait_until_free does the locking; on success it is held from here on.
    std::unique_lock lock(g_live_m, std::defer_lock);
    if (!wait_until_free(lock, path, wait_ms))
        return nullptr;
    std::shared_ptr<ByteFeed> feed = open_files_locked(path, url);
    if (!feed)
        return nullptr;
    // Registered before the lock is released, or another opener could take the same file in
    // between.
    g_live.insert_or_assign(path, feed);
    // prune locks the same mutex, which is not recursive, so holding it here would deadlock.
    lock.unlock();
    // Makes this file the newest, so that later pruning reaches it last.
    touch_file(path);
    prune(dir, budget);
    return feed;
}

void prune(const std::string& dir, std::int64_t budget)
{
    std::uint64_t sum = 0;
    std::vector<CacheEntry> entries = cache_entries(dir, sum);
    std::ranges::sort(entries, {}, &CacheEntry::modified);
    // A budget of 0 or less removes every listed file that no live feed uses.
    const std::uint64_t limit = budget > 0 ? static_cast<std::uint64_t>(budget) : 0;
    const std::scoped_lock lock(g_live_m);
    // Oldest first, until the sum fits. With sizes 40, 30 and 50 and a budget of 90, removing the
    // 40 leaves 80 and ends it. Live files are passed over but still count, so the directory may
    // stay above the budget.
    for (const CacheEntry& entry : entries) {
        if (sum <= limit)
            break;
        if (live_locked(entry.path))
            continue;
        remove_file(entry.path);
        remove_file(entry.path + ".map");
        sum -= entry.size;
    }
}

}  // namespace quorvel
