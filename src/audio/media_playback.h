#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "audio/media_source.h"
#include "audio/time_stretch.h"

// A playback is shared by its worker thread, which keeps the queues of samples and pictures filled from a
// source, the audio thread, which pulls samples, and the player, which asks the clock, takes due pictures,
// pauses, seeks and stops. Wall times ("now") are seconds of one monotonic clock of the caller's choice.

namespace quorvel {

struct MediaPlayback {
    std::mutex mutex;              ///< Guards all but the atomics.
    std::condition_variable wake;  ///< The worker waits on it.
    std::atomic<bool> stop = false;
    std::atomic<bool> opened = false;          ///< `info`, or `failed` and `error`, are in place.
    std::atomic<std::int64_t> generation = 0;  ///< Raised by every seek.

    MediaInfo info{};
    std::string error{};
    std::deque<float> audio{};  ///< Interleaved.
    std::deque<VideoFrame> video{};
    bool ended = false;
    bool live = false;
    bool prebuffering = false;
    bool failed = false;
    bool seek_pending = false;
    double base_time = 0;  ///< The stream time of the first sample queued since the last seek.
    double buffered_time = -1.0;
    double played_frames = 0;  ///< Source frames played since `base_time`.
    double tempo = 1.0;
    TimeStretch stretch{};
    double anchor_time = 0;     ///< Wall-clock mode: the media time at the anchor.
    double anchor_wall = -1.0;  ///< Wall-clock mode: when the anchor was set; -1 while paused.
    bool paused = true;
    bool wall_clock = false;  ///< The clock follows the wall rather than the audio played.
    bool first_frame = true;  ///< The next picture is shown at once.
};

/// Makes a playback, paused, and starts its worker opening the address.
std::shared_ptr<MediaPlayback> media_start(const std::string& address, MediaOptions options);

/// Asks the worker to end.
void media_stop(MediaPlayback& playback);

/// The media time in seconds.
double media_clock(MediaPlayback& playback, double now);

void media_set_paused(MediaPlayback& playback, bool paused, double now);
void media_set_tempo(MediaPlayback& playback, double tempo, double now);
void media_seek(MediaPlayback& playback, double seconds, double now);

/// Takes the latest picture due at the clock; the first one whatever its time. True when it took one.
bool media_take_frame(MediaPlayback& playback, double clock, VideoFrame& frame);

/// Whether all was played, or the playback failed.
bool media_finished(MediaPlayback& playback);

/// Whether the player waits for data.
bool media_buffering(MediaPlayback& playback);

/// Writes up to `frames` frames at the playback's tempo, on the audio thread, and answers how many.
std::uint32_t media_pull_audio(MediaPlayback& playback, float* out, std::uint32_t frames);

/// Such as "h264 1920×1080 · aac 48000 Hz stereo".
std::string media_describe(std::string_view video_codec, int width, int height, std::string_view audio_codec,
                           int rate, int channels);

}  // namespace quorvel
