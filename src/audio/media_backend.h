#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "audio/media_source.h"

// What a library for video and streams would add to our own decoders. There is none.

namespace quorvel {

inline constexpr std::string_view kNoVideoMessage = "this build plays no video (built without FFmpeg)";

/// Empty when there is no backend.
std::string media_backend_name();

bool media_backend_reads_feeds();
bool media_backend_plays_hls();
bool media_backend_plays_dash();

/// The backend's source for an address. There is no backend: null, with `kNoVideoMessage`.
std::unique_ptr<MediaSource> open_media(const std::string& address, const MediaOptions& options,
                                        std::string* error);

}  // namespace quorvel
