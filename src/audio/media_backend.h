#pragma once

#include <string>

// What a library for video and streams would add to our own decoders. There is none.

namespace quorvel {

/// Empty when there is no backend.
std::string media_backend_name();

bool media_backend_reads_feeds();
bool media_backend_plays_hls();
bool media_backend_plays_dash();

}  // namespace quorvel
