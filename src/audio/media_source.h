#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/byte_feed.h"

// What a playback decodes from: a source gives the next block of samples or the next picture, seeks, and
// tells how much can be read without waiting.

namespace quorvel {

struct MediaInfo {
    bool has_audio = false;
    bool has_video = false;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t rate = 0;
    std::int32_t channels = 0;
    double duration = 0;  ///< In seconds; 0 when not known.
    double fps = 0;       ///< 0 when not known.
    std::string title{};
    std::string description{};  ///< Of the stream, on one line.
    bool builtin = false;       ///< Decoded by our own decoders.
};

/// A picture in planar YUV 4:2:0: the Y plane, then U, then V, each half as wide and high (rounded up),
/// without padding.
struct VideoFrame {
    std::int32_t width = 0;
    std::int32_t height = 0;
    double time = 0;  ///< When it is due, in seconds from the start.
    std::vector<std::uint8_t> data{};
};

enum class MediaStatus : std::uint8_t {
    Samples,  ///< A block of samples, which may be empty.
    Frame,
    End,
    Error,  ///< `MediaSource::error` says why.
};

class MediaSource {
public:
    MediaInfo info;
    std::string error;

    virtual ~MediaSource() = default;
    /// Delivers interleaved samples with the time of their first frame, or a picture.
    virtual MediaStatus next(std::vector<float>& samples, double& time, VideoFrame& frame) = 0;
    /// So that the next block starts at, or just before, the time.
    virtual void seek(double seconds) = 0;
    /// Seconds from the start that can be read without waiting; -1 when not known.
    virtual double buffered() const { return -1.0; }
};

struct MediaOptions;

/// Makes the source of a playback on its worker thread, or null with the reason in `error`.
using MediaOpener =
    std::function<std::unique_ptr<MediaSource>(const MediaOptions& options, std::string* error)>;

/// The settings of one playback.
struct MediaOptions {
    bool hls = false;
    std::int32_t backend_param_a = 0;
    std::string user_agent{};
    FeedWait wait{};  ///< The playback points it at its stop flag and seek generation.
    std::int32_t backend_param_b = -1;
    std::shared_ptr<ByteFeed> feed{};  ///< For a backend that reads feeds.
    MediaOpener open{};                ///< Without one, the address is left to the media backend.
};

/// Audio that our own decoders read from a feed while it fills.
std::unique_ptr<MediaSource> open_audio_stream(std::shared_ptr<ByteFeed> feed, const MediaOptions& options,
                                               std::string* error);

}  // namespace quorvel
