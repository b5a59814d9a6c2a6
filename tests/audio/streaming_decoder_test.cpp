/*
 * Plays audio out of a ByteFeed while bytes are still arriving, and checks what the decoder and
 * the media source report. The test or a helper thread writes the bytes, the total size and the
 * ending; the test thread opens, reads and seeks. The feed is the state both threads share, so a
 * helper is joined before its feed goes out of scope. Where a wait would otherwise last until more
 * bytes came, a second thread cuts it short through a stop flag or a generation counter.
 */
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "audio/audio_decoder.h"
#include "audio/byte_feed.h"
#include "audio/media_backend.h"
#include "audio/media_source.h"
#include "audio/streaming_decoder.h"
#include "sound_fixtures.h"

namespace quorvel {
namespace {

using test::fixture_bytes;
using test::measured_frequency;
using test::sine;
using test::wav_file;

// The view borrows the vector's storage, so the vector must outlive it and keep its size
// meanwhile.
std::string_view text_of(const std::vector<std::uint8_t>& bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Already is for a feed whose total was stored beforehand because the thread gets just the
// remaining bytes; storing the size of that remainder would replace the full size with a smaller
// one.
enum class TotalKnown : bool { FromTheseBytes, Already };

/// Writes the bytes into the feed in small pieces, the way a slow download would, and ends it.
std::thread trickle(ByteFeed& feed, std::vector<std::uint8_t> bytes, std::string error = {},
                    TotalKnown total = TotalKnown::FromTheseBytes)
{
    // The closure owns the bytes but merely refers to the feed, so the caller keeps the feed alive
    // until it has joined the thread.
    return std::thread([&feed, bytes = std::move(bytes), error, total] {
        if (total == TotalKnown::FromTheseBytes)
            feed.total.store(static_cast<std::int64_t>(bytes.size()));
        for (std::size_t at = 0; at < bytes.size(); at += 4096) {
            // The last piece is shortened by substr itself: 10,000 bytes go in as 4096, 4096 and
            // 1808.
            feed_append(feed, text_of(bytes).substr(at, 4096));
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        feed_end(feed, error);
    });
}

std::vector<float> drain(MediaSource& source)
{
    std::vector<float> all;
    std::vector<float> block;
    VideoFrame frame;
    for (;;) {
        double time = 0;
        block.clear();
        const MediaStatus status = source.next(block, time, frame);
        // The end and an error stop the loop alike and the status is dropped, so a caller that
        // needs to tell them apart calls next once more.
        if (status != MediaStatus::Samples)
            return all;
        all.insert(all.end(), block.begin(), block.end());
    }
}

TEST(StreamingDecoder, DecodesWhileTheFeedFills)
{
    const struct {
        std::string name;
        std::vector<std::uint8_t> bytes;
        int rate;
    } cases[] = {
        {"WAV", wav_file(sine(440, 2, 22050), 22050, 1), 22050},
        {"MP3", fixture_bytes("tones.mp3"), 22050},
        {"FLAC", fixture_bytes("tones.flac"), 8000},
    };
    for (const auto& [name, bytes, rate] : cases) {
        auto feed = std::make_shared<ByteFeed>();
        std::thread download = trickle(*feed, bytes);
        std::string error;
        std::unique_ptr<MediaSource> source = open_audio_stream(feed, {}, &error);
        ASSERT_TRUE(source) << name << ": " << error;
        EXPECT_EQ(source->info.rate, rate) << name;
        EXPECT_TRUE(source->info.builtin);
        const std::vector<float> all = drain(*source);
        download.join();
        // Skips a fifth of a second and measures the half second after it: at 22050 Hz, 11,025
        // samples from sample 4,410 on. The tolerance is 1% of 440 Hz. Samples are counted as
        // frames here, which holds for mono sound.
        EXPECT_NEAR(measured_frequency({all.data() + rate / 5, static_cast<std::size_t>(rate / 2)}, rate),
                    440, 4.4)
            << name;
        // Once the download is complete, an exact decoder takes over and knows the length.
        source->seek(0.5);
        EXPECT_NEAR(source->info.duration, static_cast<double>(all.size()) / rate, 0.1) << name;
        double time = 0;
        std::vector<float> block;
        VideoFrame frame;
        EXPECT_EQ(source->next(block, time, frame), MediaStatus::Samples) << name;
        EXPECT_DOUBLE_EQ(time, 0.5) << name;
    }
}

TEST(StreamingDecoder, WaitsForTheWholeOfAnOggFile)
{
    auto feed = std::make_shared<ByteFeed>();
    const std::vector<std::uint8_t> ogg = fixture_bytes("tones.ogg");
    feed_write(*feed, 0, text_of(ogg).substr(0, 2000));
    std::atomic<bool> stop = false;
    // The feed holds 2,000 bytes with neither a total nor an end, so the opening would go on
    // waiting; the flag raised after 80 ms is what makes it return.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        stop = true;
    });
    std::string error;
    EXPECT_FALSE(open_audio_feed(feed, {&stop, nullptr}, &error));
    stopper.join();
    EXPECT_EQ(error, "stopped");

    auto whole = std::make_shared<ByteFeed>();
    std::thread download = trickle(*whole, ogg);
    AudioDecoderPtr decoder = open_audio_feed(whole, {}, &error);
    download.join();
    ASSERT_TRUE(decoder) << error;
    EXPECT_FALSE(audio_streaming(*decoder));
    EXPECT_EQ(audio_format(*decoder), AudioFormat::OggVorbis);
}

TEST(StreamingDecoder, FailsWithTheFeedsOwnReason)
{
    auto feed = std::make_shared<ByteFeed>();
    feed_end(*feed, "this build has no HTTP client");
    std::string error;
    EXPECT_FALSE(open_audio_feed(feed, {}, &error));
    EXPECT_EQ(error, "this build has no HTTP client");

    // The stream is opened on its first part, so that the break comes after the opening however the
    // threads are scheduled.
    auto broken = std::make_shared<ByteFeed>();
    const std::vector<std::uint8_t> file = wav_file(sine(440, 2, 22050), 22050, 1);
    const std::size_t half = file.size() / 2;
    broken->total.store(static_cast<std::int64_t>(file.size()));
    feed_append(*broken, text_of(file).substr(0, half));
    std::unique_ptr<MediaSource> source = open_audio_stream(broken, {}, &error);
    ASSERT_TRUE(source) << error;
    // Ends the feed with an error after the second half. The total stays at the full file size
    // stored above.
    std::thread download = trickle(*broken, {file.begin() + static_cast<std::ptrdiff_t>(half), file.end()},
                                   "connection reset", TotalKnown::Already);
    drain(*source);
    download.join();
    double time = 0;
    std::vector<float> block;
    VideoFrame frame;
    // The drain has already met a status other than Samples, so this further call shows that the
    // failure lasts and still carries the feed's text.
    EXPECT_EQ(source->next(block, time, frame), MediaStatus::Error);
    EXPECT_EQ(source->error, "connection reset");
}

TEST(StreamingDecoder, EstimatesTheLengthOfAnMp3WithoutAHeader)
{
    // Silent MPEG-1 layer III frames at 128 kbit/s and 44100 Hz, 417 bytes each.
    std::vector<std::uint8_t> stream;
    while (stream.size() < 1'000'000) {
        const std::uint8_t header[] = {0xFF, 0xFB, 0x90, 0x00};
        stream.insert(stream.end(), std::begin(header), std::end(header));
        // A turn adds 4 header bytes and 413 zeros. The cap cuts the last frame to 34 bytes, so
        // that the stream is exactly as long as the total given to the feed.
        stream.resize(std::min<std::size_t>(stream.size() + 413, 1'000'000));
    }
    auto feed = std::make_shared<ByteFeed>();
    feed->total.store(1'000'000);
    feed_write(*feed, 0, text_of(stream).substr(0, 200'000));
    std::string error;
    AudioDecoderPtr decoder = open_audio_feed(feed, {}, &error);
    ASSERT_TRUE(decoder) << error;
    EXPECT_TRUE(audio_streaming(*decoder));
    // 128 kbit/s is 16,000 bytes a second, so 1,000,000 bytes last 62.5 s, or 2,756,250 frames at
    // 44100 Hz. The figure follows the total, since just a fifth of the stream has been written.
    EXPECT_EQ(audio_frames(*decoder), 2'756'250U);
    // The target lies past the estimated end and is accepted all the same.
    EXPECT_TRUE(audio_seek(*decoder, 3'000'000));
    feed_end(*feed, "");
}

TEST(StreamingDecoder, ComesBackFromACutWaitWithWhatWasThere)
{
    auto feed = std::make_shared<ByteFeed>();
    const std::vector<std::uint8_t> wav = wav_file(sine(440, 2, 22050), 22050, 1);
    feed->total.store(static_cast<std::int64_t>(wav.size()));
    // After a 44-byte header this leaves 20,000 bytes, which are 10,000 samples of two bytes. The
    // total promises more, so the read of 20,000 below waits for the rest until the generation
    // changes, then returns the 10,000 it has.
    feed_write(*feed, 0, text_of(wav).substr(0, 20'044));
    std::atomic<std::int64_t> generation = 0;
    AudioDecoderPtr decoder = open_audio_feed(feed, {nullptr, &generation});
    ASSERT_TRUE(decoder);
    std::thread seeker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        ++generation;
    });
    std::vector<float> block(20'000);
    EXPECT_EQ(audio_read(*decoder, block.data(), block.size()), 10'000U);
    seeker.join();
    // The interrupted state outlasts the read it cut short and stays until the decoder is rearmed.
    EXPECT_TRUE(audio_interrupted(*decoder));
    audio_rearm(*decoder);
    EXPECT_FALSE(audio_interrupted(*decoder));
    feed_end(*feed, "");
}

TEST(MediaSource, SaysThereIsNoBackend)
{
    std::string error;
    EXPECT_FALSE(open_media("https://example.org/a.mp4", {}, &error));
    EXPECT_EQ(error, "this build plays no video (built without FFmpeg)");
}

}  // namespace
}  // namespace quorvel
