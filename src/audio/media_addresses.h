#pragma once

#include <optional>
#include <string>
#include <string_view>

// Which addresses and content types can be played, and the "#t=" fragment that names a time in them.

namespace quorvel {

/// Times are in seconds.
struct MediaRange {
    double start = 0;
    std::optional<double> end{};  ///< After the start.
};

struct MediaAddress {
    std::string base{};  ///< Without the fragment.
    std::optional<double> start{};
    std::optional<double> end{};
};

bool is_video_url(std::string_view address);
bool is_hls_url(std::string_view address);
bool is_stream_playlist_url(std::string_view address);

/// Whether our own decoders cannot play it, though a video backend could.
bool needs_media_backend(std::string_view address);
bool is_playable_url(std::string_view address);

bool is_hls_type(std::string_view type);
bool is_stream_playlist_type(std::string_view type);
bool type_needs_media_backend(std::string_view type);
bool is_playable_type(std::string_view type);

std::optional<MediaRange> parse_media_range(std::string_view fragment);
std::optional<double> parse_media_time(std::string_view fragment);
MediaAddress split_media_address(std::string_view address);

std::string media_time_address(std::string_view address, double seconds);
std::string media_range_address(std::string_view address, double start, double end);

}  // namespace quorvel
