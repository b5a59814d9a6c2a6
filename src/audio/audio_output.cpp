/*
 * Carries one clip's samples to SDL. A clip is first wrapped by one of the two make functions,
 * then given a stream, then a device; the device can be closed and opened again while the stream
 * stays. SDL's callback asks `fill` for chunks, which come from the decoder or the playback under
 * the shared mutex, are scaled by the gain and padded with silence. Seeking takes the same mutex,
 * so it cannot move the decoder in the middle of a chunk. The callback works through raw pointers
 * into the shared record, which must therefore stay at one address while the stream exists.
 */
#include "audio/audio_output.h"

#include <algorithm>

#include <SDL3/SDL.h>

namespace quorvel {
namespace sdl {

AudioOut::~AudioOut()
{
    if (stream != nullptr && device != 0) {
        SDL_UnbindAudioStream(stream);
        SDL_CloseAudioDevice(device);
    }
    if (stream != nullptr)
        SDL_DestroyAudioStream(stream);
}

void audio_out_callback(void* user, SDL_AudioStream* stream, int wanted, int /*total*/)
{
    AudioOut& out = *static_cast<AudioOut*>(user);
    const int frame_bytes = out.channels * static_cast<int>(sizeof(float));
    if (frame_bytes <= 0)
        return;
    // SDL counts in bytes. With stereo floats a frame is 8 bytes, so 20,000 wanted bytes are 2,500
    // frames, sent as chunks of 2,048 and 452.
    int remaining = wanted / frame_bytes;
    while (remaining > 0) {
        const int n = std::min(out.chunk_frames, remaining);
        out.callback(out.user, out.buffer.data(), n);
        SDL_PutAudioStreamData(stream, out.buffer.data(), n * frame_bytes);
        remaining -= n;
    }
}

}  // namespace sdl

namespace {

constexpr int kChunkFrames = 2048;

/// Reads the decoder through the stretcher into `out`; answers the frames written.
std::size_t read_stretched(AudioShared& shared, float* out, std::size_t frames)
{
    TimeStretch& stretch = shared.stretch;
    const auto width = static_cast<std::size_t>(shared.channels);
    // Read once for each call, so a tempo changed meanwhile takes effect with the next chunk.
    stretch.set_tempo(shared.tempo.load());
    std::size_t n = 0;
    // Each pass first drains finished frames. Only when none are ready does it read past the
    // stretcher or feed it and run one step.
    while (n < frames) {
        const std::uint32_t k = stretch.take_ready(out + n * width, static_cast<std::uint32_t>(frames - n));
        if (k > 0) {
            n += k;
            continue;
        }
        if (stretch.passing_through()) {
            const std::size_t r = audio_read(*shared.decoder, out + n * width, frames - n);
            // The samples bypass the stretcher here, so the source frames played are counted by
            // hand.
            stretch.played += static_cast<double>(r);
            n += r;
            break;
        }
        // If 5,000 input frames are needed and the input ends at 4,200, then 800 are missing,
        // which is 1,600 floats in stereo.
        const std::int64_t missing = stretch.needed() - stretch.input_end();
        if (missing > 0) {
            const std::size_t at = stretch.input.size();
            stretch.input.resize(at + static_cast<std::size_t>(missing) * width);
            const std::size_t r =
                audio_read(*shared.decoder, stretch.input.data() + at, static_cast<std::size_t>(missing));
            // Cuts off the part that the decoder did not fill, so that its zeros are not taken for
            // sound.
            stretch.input.resize(at + r * width);
            if (static_cast<std::int64_t>(r) < missing)
                break;
        }
        stretch.step();
    }
    // The load and store are two steps, but `fill` and `seek_decoder_output` both hold the mutex
    // when they change the position, so no update is lost.
    shared.position.store(shared.position.load() + stretch.played);
    stretch.played = 0;
    if (n < frames)
        shared.ended.store(true);
    return n;
}

// Rate and channels must be set before this call, since the buffer is sized from them. Allocating
// it here spares the audio thread from doing so.
void prepare_output(AudioShared& shared)
{
    shared.output.callback = fill;
    shared.output.user = &shared;
    shared.output.rate = shared.rate;
    shared.output.channels = shared.channels;
    shared.output.chunk_frames = kChunkFrames;
    shared.output.buffer.assign(
        static_cast<std::size_t>(kChunkFrames) * static_cast<std::size_t>(shared.channels), 0.0F);
}

void report_sdl(std::string* error)
{
    if (error != nullptr)
        error->assign(SDL_GetError());
}

}  // namespace

void fill(void* user, float* out, int frames)
{
    AudioShared& shared = *static_cast<AudioShared*>(user);
    const auto width = static_cast<std::size_t>(std::max(shared.channels, 1));
    const auto wanted = static_cast<std::size_t>(std::max(frames, 0));
    std::size_t n = 0;
    {
        const std::scoped_lock lock(shared.mutex);
        if (shared.media)
            n = media_pull_audio(*shared.media, out, static_cast<std::uint32_t>(wanted));
        else if (shared.decoder && !shared.ended.load())
            n = read_stretched(shared, out, wanted);
    }
    // The gain touches only the `n` frames that were delivered.
    const float gain = shared.gain.load();
    if (gain != 1.0F)
        std::for_each(out, out + n * width, [gain](float& sample) { sample *= gain; });
    // The chunk buffer is reused, so an unfilled tail would repeat sound from the chunk before.
    std::fill(out + n * width, out + wanted * width, 0.0F);
}

// The decoder must not be null. Its properties are read before it is moved into the shared record.
std::shared_ptr<AudioShared> make_decoder_output(AudioDecoderPtr decoder, float gain, double tempo)
{
    auto shared = std::make_shared<AudioShared>();
    shared->channels = audio_channels(*decoder);
    shared->rate = audio_rate(*decoder);
    shared->frames = audio_frames(*decoder);
    shared->decoder = std::move(decoder);
    shared->gain.store(gain);
    shared->tempo.store(tempo);
    shared->stretch.setup(shared->rate, shared->channels);
    prepare_output(*shared);
    return shared;
}

// `frames` stays 0 here, and `fill` leaves `position` and `ended` alone for a playback, so those
// fields say nothing about its progress.
std::shared_ptr<AudioShared> make_playback_output(std::shared_ptr<MediaPlayback> media, float gain)
{
    auto shared = std::make_shared<AudioShared>();
    {
        const std::scoped_lock lock(media->mutex);
        shared->channels = media->info.channels;
        shared->rate = media->info.rate;
        // Set up here, so that the audio thread has nothing to allocate.
        media->stretch.setup(media->info.rate, std::max(1, media->info.channels));
    }
    shared->media = std::move(media);
    shared->gain.store(gain);
    prepare_output(*shared);
    return shared;
}

bool start_audio_stream(AudioShared& shared, std::string* error)
{
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && !SDL_InitSubSystem(SDL_INIT_AUDIO)) {
        report_sdl(error);
        return false;
    }
    const SDL_AudioSpec spec{SDL_AUDIO_F32, shared.channels, shared.rate};
    // Only the input format is given; binding to a device sets the output side.
    shared.output.stream = SDL_CreateAudioStream(&spec, nullptr);
    if (shared.output.stream == nullptr) {
        report_sdl(error);
        return false;
    }
    if (!SDL_SetAudioStreamGetCallback(shared.output.stream, sdl::audio_out_callback, &shared.output)) {
        // The reason is taken before the cleanup, whose own SDL calls could replace it.
        report_sdl(error);
        SDL_DestroyAudioStream(shared.output.stream);
        shared.output.stream = nullptr;
        return false;
    }
    return true;
}

bool open_audio_device(AudioShared& shared, std::string* error)
{
    if (shared.output.stream == nullptr) {
        if (error != nullptr)
            error->assign("no audio stream");
        return false;
    }
    // Opening twice is harmless: the device already held is kept.
    if (shared.output.device != 0)
        return true;
    const SDL_AudioSpec spec{SDL_AUDIO_F32, shared.channels, shared.rate};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec);
    if (device == 0) {
        report_sdl(error);
        return false;
    }
    if (!SDL_BindAudioStream(device, shared.output.stream)) {
        report_sdl(error);
        SDL_CloseAudioDevice(device);
        return false;
    }
    // Stored only after the bind succeeded, so a device other than 0 also means a bound stream.
    shared.output.device = device;
    return true;
}

// The stream and its callback survive, so `open_audio_device` can bind the same stream again.
void close_audio_device(AudioShared& shared)
{
    if (shared.output.stream == nullptr || shared.output.device == 0)
        return;
    SDL_UnbindAudioStream(shared.output.stream);
    SDL_CloseAudioDevice(shared.output.device);
    shared.output.device = 0;
}

bool audio_device_open(const AudioShared& shared)
{
    return shared.output.device != 0;
}

// `seek_decoder_output` does not touch the stream, so without this call samples queued before a
// seek would still be heard.
void clear_audio_stream(AudioShared& shared)
{
    if (shared.output.stream != nullptr)
        SDL_ClearAudioStream(shared.output.stream);
}

bool seek_decoder_output(AudioShared& shared, std::uint64_t frame)
{
    const std::scoped_lock lock(shared.mutex);
    if (!shared.decoder)
        return false;
    // A length of 0 means unknown, and then the frame goes to the decoder unlimited.
    if (shared.frames != 0)
        frame = std::min(frame, shared.frames);
    if (!audio_seek(*shared.decoder, frame))
        return false;
    // Drops input and output of the old place, and only after the decoder has agreed to move.
    shared.stretch.reset();
    shared.position.store(static_cast<double>(frame));
    // In a clip of 1,000 frames, a seek to 5,000 lands on 1,000 and counts as ended. Any earlier
    // frame clears the flag, which lets `fill` read again.
    shared.ended.store(shared.frames != 0 && frame >= shared.frames);
    return true;
}

}  // namespace quorvel
