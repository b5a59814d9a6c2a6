/*
 * Checks the path from a decoder or a media playback through the audio callback to a device. Most
 * tests call the callback's filling function directly and look at the samples, the position and
 * the end flag, which needs no device. One counts allocations during the callback by replacing the
 * global operators new and delete. The last two run on SDL's disk driver: the stream is started
 * first, then the device is opened on it, and seeks, tempo changes and closing happen while it
 * plays.
 */
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <SDL3/SDL.h>
#include <gmock/gmock.h>

#include "audio/audio_decoder.h"
#include "audio/audio_output.h"
#include "audio/byte_feed.h"
#include "audio/media_playback.h"
#include "sound_fixtures.h"
#include "support/temp_dir.h"

namespace {

/// Counts the allocations of the thread that sets it, so a test can tell that the audio callback makes none.
thread_local bool t_counting = false;
// Being per thread, the count leaves out what other threads allocate in the meantime.
thread_local int t_allocations = 0;

}  // namespace

// The sanitizers bring operators of their own, which these would only confuse.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUORVEL_COUNTS_ALLOCATIONS 0
#else
#define QUORVEL_COUNTS_ALLOCATIONS 1

// Replaces the operator for the whole program, and the standard array form ends up here as well.
// Forms with an explicit alignment and direct calls of malloc are not counted.
void* operator new(std::size_t size)
{
    if (t_counting)
        ++t_allocations;
    // Operator new must not return null even for a size of zero, which malloc may do, so at least
    // one byte is requested.
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

// Has to be replaced together with operator new, as memory from malloc must go back through free.
void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t /*size*/) noexcept
{
    std::free(memory);
}
#endif

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using test::measured_frequency;
using test::sine;
using test::TempDir;
using test::wav_file;

AudioDecoderPtr tone(double frequency, double seconds, int rate = 22050, int channels = 2)
{
    return open_audio(wav_file(sine(frequency, seconds, rate, channels), rate, channels));
}

// The buffer starts out with 9, far outside the range of sound, so samples that were not written
// stand out in the checks.
std::vector<float> filled(AudioShared& shared, int frames)
{
    std::vector<float> out(static_cast<std::size_t>(frames * shared.channels), 9.0F);
    fill(&shared, out.data(), frames);
    return out;
}

TEST(AudioOutput, FillsFromTheDecoderAndThenWithSilence)
{
    // The tone has 0.1 * 22050 = 2205 frames. Its peak of 0.5 becomes 0.125 at a volume of 0.25.
    std::shared_ptr<AudioShared> shared = make_decoder_output(tone(440, 0.1), 0.25F, 1.0);
    const std::vector<float> first = filled(*shared, 2000);
    EXPECT_NEAR(*std::max_element(first.begin(), first.end()), 0.125, 0.002);
    EXPECT_EQ(shared->position.load(), 2000);
    // Just 205 frames are left for this call. The sound takes the first 2 * 205 = 410 samples, the
    // rest must be silence, and the position stops at 2205 instead of 4000.
    const std::vector<float> rest = filled(*shared, 2000);
    EXPECT_TRUE(shared->ended.load());
    EXPECT_EQ(shared->position.load(), 2205);
    EXPECT_TRUE(std::all_of(rest.begin() + 2 * 205, rest.end(), [](float sample) { return sample == 0; }));
    const std::vector<float> after = filled(*shared, 10);
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](float sample) { return sample == 0; }));

    // A seek also works after the end and takes the end flag back. One beyond the end succeeds,
    // stops at 2205 and sets the flag at once.
    ASSERT_TRUE(seek_decoder_output(*shared, 100));
    EXPECT_FALSE(shared->ended.load());
    EXPECT_EQ(shared->position.load(), 100);
    EXPECT_TRUE(seek_decoder_output(*shared, 1'000'000));
    EXPECT_TRUE(shared->ended.load());
    EXPECT_EQ(shared->position.load(), 2205);
}

TEST(AudioOutput, PlaysFasterAtTheSamePitch)
{
    std::shared_ptr<AudioShared> shared = make_decoder_output(tone(440, 2), 1.0F, 1.5);
    std::vector<float> all;
    while (!shared->ended.load()) {
        const std::vector<float> block = filled(*shared, 512);
        all.insert(all.end(), block.begin(), block.end());
    }
    // Two seconds at a tempo of 1.5 last 1.33 s. The samples are halved to get stereo frames.
    EXPECT_NEAR(static_cast<double>(all.size() / 2) / 22050, 2 / 1.5, 0.1);
    EXPECT_NEAR(measured_frequency({all.data(), 2 * 22050}, 22050, 2), 440, 4.4);
    // The position counts frames of the source, so it ends near 44100 and not near the 29400 or so
    // that were put out.
    EXPECT_NEAR(shared->position.load(), 2 * 22050, 3000);
}

/// The allocations of a second of callbacks, after a first second to settle.
int allocations_while_filling(AudioShared& shared)
{
    // Allocated before the counting starts, so that the count covers the callbacks alone.
    std::vector<float> out(512 * static_cast<std::size_t>(shared.channels));
    for (int i = 0; i < 40; ++i)
        fill(&shared, out.data(), 512);
    // Forty callbacks of 512 frames are 20480 frames, about a second at 22050. Buffers that grow
    // on first use have done so by now.
    t_allocations = 0;
    t_counting = true;
    for (int i = 0; i < 40; ++i)
        fill(&shared, out.data(), 512);
    t_counting = false;
    return t_allocations;
}

TEST(AudioOutput, AllocatesNothingOnTheAudioThread)
{
    // Without the operators above the count would stay at zero and the test would pass without
    // showing anything.
    if (!QUORVEL_COUNTS_ALLOCATIONS)
        GTEST_SKIP() << "allocations are not counted under a sanitizer";
    for (const double tempo : {1.0, 0.5, 1.5, 4.0}) {
        // Eight seconds are enough for the fastest tempo: 80 callbacks take 80 * 512 * 4 = 163840
        // frames, or 7.4 s. With a shorter tone the later callbacks would merely write silence.
        std::shared_ptr<AudioShared> shared = make_decoder_output(tone(440, 8), 0.5F, tempo);
        EXPECT_EQ(allocations_while_filling(*shared), 0) << tempo;
    }
    // Built by hand and given its samples up front, so no decoding has to keep up with the
    // callbacks.
    auto playback = std::make_shared<MediaPlayback>();
    playback->info = {.has_audio = true, .rate = 22050, .channels = 2};
    const std::vector<float> samples = sine(440, 6, 22050, 2);
    playback->audio.assign(samples.begin(), samples.end());
    playback->tempo = 1.5;
    std::shared_ptr<AudioShared> shared = make_playback_output(playback, 1.0F);
    EXPECT_EQ(allocations_while_filling(*shared), 0);
}

TEST(AudioOutput, CallsBackForWholeFramesOnly)
{
    std::shared_ptr<AudioShared> shared = make_decoder_output(tone(440, 1, 8000, 1), 1.0F, 1.0);
    shared->output.stream = nullptr;
    // Input and output have the same format, so the stream converts nothing and its bytes can be
    // compared with those requested.
    SDL_AudioSpec spec{SDL_AUDIO_F32, 1, 8000};
    SDL_AudioStream* stream = SDL_CreateAudioStream(&spec, &spec);
    ASSERT_NE(stream, nullptr) << SDL_GetError();
    // A mono float frame has 4 bytes, so a request of 20003 bytes covers 5000 frames. The 3 bytes
    // left over must not become part of a frame.
    sdl::audio_out_callback(&shared->output, stream, 4 * 5000 + 3, 0);
    EXPECT_EQ(SDL_GetAudioStreamAvailable(stream), 4 * 5000);
    EXPECT_EQ(shared->position.load(), 5000);
    SDL_DestroyAudioStream(stream);
}

/// The audio subsystem on SDL's disk driver, writing what it plays to a file, at ten times the speed.
class DiskAudio : public testing::Test {
protected:
    void SetUp() override
    {
        SDL_SetLogPriority(SDL_LOG_CATEGORY_AUDIO, SDL_LOG_PRIORITY_CRITICAL);
        // The hints come before the subsystem starts, since that is when SDL chooses its driver.
        SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "disk");
        SDL_SetHint(SDL_HINT_AUDIO_DISK_OUTPUT_FILE, output_.c_str());
        SDL_SetHint(SDL_HINT_AUDIO_DISK_TIMESCALE, "0.1");
        ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_AUDIO)) << SDL_GetError();
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_AUDIO); }

    // Takes the file as raw 32-bit floats, dropping an incomplete one at the end.
    std::vector<float> played() const
    {
        const std::string bytes = test::read_test_file(output_);
        std::vector<float> samples(bytes.size() / sizeof(float));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
        return samples;
    }

    // Must stay before output_, whose initial value is made from it; members are initialised in
    // the order of their declaration.
    TempDir dir_;
    std::string output_ = dir_.path("played.raw");
};

TEST_F(DiskAudio, PlaysTheToneOnTheDevice)
{
    std::shared_ptr<AudioShared> shared = make_decoder_output(tone(440, 1, 48000, 2), 1.0F, 1.0);
    std::string error;
    ASSERT_TRUE(start_audio_stream(*shared, &error)) << error;
    ASSERT_TRUE(open_audio_device(*shared, &error)) << error;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!shared->ended.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    close_audio_device(*shared);
    // Device, output and subsystem go before the file is read, so nothing is writing to it any
    // more.
    shared.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    const std::vector<float> samples = played();
    // Ensures the half second, 24000 stereo frames, that the measurement below takes from the
    // start of the data.
    ASSERT_GT(samples.size(), 2U * 24000);
    EXPECT_NEAR(measured_frequency({samples.data(), 2 * 24000}, 48000, 2), 440, 4.4);
}

TEST_F(DiskAudio, PlaysSeeksAndClosesOverAndOver)
{
    auto feed = std::make_shared<ByteFeed>();
    const std::vector<std::uint8_t> wav = wav_file(sine(330, 3, 22050, 2), 22050, 2);
    feed_write(*feed, 0, {reinterpret_cast<const char*>(wav.data()), wav.size()});
    feed_end(*feed, "");
    // Even rounds play from a decoder directly, odd ones through a media playback, so both kinds
    // of output are set up and torn down in turn.
    for (int round = 0; round < 6; ++round) {
        std::shared_ptr<AudioShared> shared;
        std::shared_ptr<MediaPlayback> playback;
        if (round % 2 == 0) {
            shared = make_decoder_output(tone(440, 3), 0.5F, 1.0);
        } else {
            MediaOptions options;
            // The function keeps a share of the feed, which holds the complete file and serves all
            // odd rounds.
            options.open = [feed](const MediaOptions& options, std::string* error) {
                return open_audio_stream(feed, options, error);
            };
            playback = media_start("tone.wav", std::move(options));
            while (!playback->opened.load())
                std::this_thread::sleep_for(1ms);
            media_set_paused(*playback, false, 0);
            shared = make_playback_output(playback, 0.5F);
        }
        std::string error;
        ASSERT_TRUE(start_audio_stream(*shared, &error)) << error;
        // The stream is started once per round, while the device is opened and closed in every
        // step.
        for (int step = 0; step < 4; ++step) {
            ASSERT_TRUE(open_audio_device(*shared, &error)) << error;
            std::this_thread::sleep_for(15ms);
            shared->tempo.store(step % 2 == 0 ? 1.5 : 1.0);
            if (playback) {
                media_set_tempo(*playback, step % 2 == 0 ? 0.75 : 1.0, 0);
                // Both branches seek to the same times, 0, 0.5, 1 and 1.5 s, as 11025 frames are
                // half a second at 22050.
                media_seek(*playback, 0.5 * step, 0);
            } else {
                seek_decoder_output(*shared, static_cast<std::uint64_t>(11025 * step));
            }
            // Comes after the seek, so that sound queued from the old position is dropped.
            clear_audio_stream(*shared);
            std::this_thread::sleep_for(15ms);
            close_audio_device(*shared);
        }
        EXPECT_FALSE(audio_device_open(*shared));
        // The device is opened once more so that the output is released while it plays. The
        // playback that feeds it is stopped after that.
        ASSERT_TRUE(open_audio_device(*shared, &error)) << error;
        shared.reset();
        if (playback)
            media_stop(*playback);
    }
}

}  // namespace
}  // namespace quorvel
