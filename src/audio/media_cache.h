#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/byte_feed.h"

// Remote media kept on disk: a data file for each address, holding its bytes at their own offsets, and a
// map beside it of the stretches that are valid and what the server said of the resource.

namespace quorvel {

/// The feed of `url` over its cache files in `dir`, with what an earlier run stored restored. Waits up to
/// `wait_ms` for another live feed of the file to go, and keeps the folder within `budget` bytes. Null
/// when the folder or the file cannot be used.
std::shared_ptr<ByteFeed> feed_open_cached(const std::string& dir, const std::string& url,
                                           std::int64_t budget, int wait_ms);

/// Restores what the map beside the feed's data file says. False, with the feed untouched, when there is
/// no map or it does not describe this address's file.
bool read_map(ByteFeed& feed, const std::string& url);

/// Writes the map of a cache-backed feed. The caller holds the mutex, or is the last owner.
void write_map_locked(ByteFeed& feed);

/// Deletes the least recently used cache files until the folder holds at most `budget` bytes. Files in
/// use are kept.
void prune(const std::string& dir, std::int64_t budget);

}  // namespace quorvel
