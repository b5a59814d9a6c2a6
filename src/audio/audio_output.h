#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/audio_decoder.h"
#include "audio/media_playback.h"
#include "audio/time_stretch.h"

struct SDL_AudioStream;

// The sound of one clip on the default playback device. SDL's audio thread asks for samples through
// `sdl::audio_out_callback`, which calls `fill`: from a decoder through the player's own stretcher, or
// from a playback, which applies its own tempo. A paused clip holds no device.

namespace quorvel {

namespace sdl {

using AudioCallback = void (*)(void* user, float* out, int frames);

/// What SDL hands back to the callback. Owns the stream and, while it is open, the device.
struct AudioOut {
    AudioOut() = default;
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;
    /// Unbinds the stream and closes the device first, so that no callback outlives it.
    ~AudioOut();

    SDL_AudioStream* stream = nullptr;
    std::uint32_t device = 0;   ///< 0 while closed.
    std::vector<float> buffer;  ///< `chunk_frames` × `channels` samples.
    int chunk_frames = 2048;
    AudioCallback callback = nullptr;
    void* user = nullptr;
    int rate = 0;
    int channels = 0;
};

/// The get-callback of the stream: fills whole frames of what SDL wants, a chunk at a time.
void audio_out_callback(void* user, SDL_AudioStream* stream, int wanted, int total);

}  // namespace sdl

/// What the player shares with the audio thread for one clip.
struct AudioShared {
    std::mutex mutex;         ///< Guards `decoder`, `stretch` and pulls from `media`.
    AudioDecoderPtr decoder;  ///< Null when the clip comes from a playback.
    int channels = 0;
    int rate = 0;
    std::uint64_t frames = 0;          ///< 0 when not known.
    std::atomic<double> position = 0;  ///< Source frames played.
    std::atomic<bool> ended = false;   ///< The decoder ran dry.
    std::atomic<float> gain = 1.0F;    ///< The square of the volume.
    std::atomic<double> tempo = 1.0;   ///< Of a decoded clip; a playback applies its own.
    TimeStretch stretch;
    std::shared_ptr<MediaPlayback> media;
    sdl::AudioOut output;  ///< Last, so that the device closes before the rest goes.
};

/// The audio thread's callback: writes `frames` frames, silence where the source has none.
void fill(void* user, float* out, int frames);

/// The output of a decoded clip, with its stretcher set up. No stream yet.
std::shared_ptr<AudioShared> make_decoder_output(AudioDecoderPtr decoder, float gain, double tempo);

/// The output of a playback that has opened with audio. No stream yet.
std::shared_ptr<AudioShared> make_playback_output(std::shared_ptr<MediaPlayback> media, float gain);

/// Creates the stream with its callback, starting SDL's audio first when needed. False with SDL's reason.
bool start_audio_stream(AudioShared& shared, std::string* error);

/// Opens the default playback device and binds the stream to it. False with SDL's reason.
bool open_audio_device(AudioShared& shared, std::string* error);

/// Unbinds the stream and closes the device, if it is open.
void close_audio_device(AudioShared& shared);

bool audio_device_open(const AudioShared& shared);

/// Drops what the stream holds, as after a seek.
void clear_audio_stream(AudioShared& shared);

/// Moves a decoded clip to a frame, limited to its length. False, with nothing changed, when the decoder
/// refused.
bool seek_decoder_output(AudioShared& shared, std::uint64_t frame);

}  // namespace quorvel
