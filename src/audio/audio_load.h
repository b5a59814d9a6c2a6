#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_decoder.h"
#include "audio/byte_feed.h"
#include "audio/media_source.h"

// Opening an item: a local file is read and decoded whole on a thread of its own; a remote one gets a
// feed, over the media cache when there is one, and a source that decodes it while it fills.

namespace quorvel {

/// What a loader thread shares with its owner. The thread sets `done` last.
struct AudioLoad {
    std::atomic<bool> done = false;
    std::atomic<bool> cancel = false;  ///< The owner no longer wants the result.
    std::atomic<std::int64_t> received = 0;
    std::atomic<std::int64_t> total = -1;
    AudioDecoderPtr decoder;  ///< Null on failure. Read only after `done`.
    std::string error;        ///< Why it failed. Read only after `done`.
};

inline constexpr std::uint64_t kMaxPlayableFile = std::uint64_t{512} << 20;

/// The whole file, or nothing with the reason in `error`.
std::vector<std::uint8_t> read_local(const std::string& path, std::string& error);

/// Starts a thread that reads and decodes a local file.
std::shared_ptr<AudioLoad> start_local_load(const std::string& path);

/// Whether the address is an http or https one.
bool remote(std::string_view address);

/// The feed of a remote address, over the media cache when one can be opened, with its download started.
/// Null only when no cached feed could be opened and `fallback` is false.
std::shared_ptr<ByteFeed> start_feed(const std::string& address, bool fallback);

/// The options of a playback of remote audio from its feed.
MediaOptions remote_media_options(const std::string& address, std::shared_ptr<ByteFeed> feed);

}  // namespace quorvel
