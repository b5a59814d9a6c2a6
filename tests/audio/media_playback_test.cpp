/*
 * Checks the playback queue, its clock, seeking, tempo and picture timing without real media. Some
 * tests start a playback through media_start with a made-up source, which is read in the
 * background, so they poll with wait_until and take the mutex before they touch shared fields. The
 * others fill in a MediaPlayback by hand and pass the current time as an argument, which makes the
 * clock checks exact and free of sleeping. Started playbacks that opened a source are ended with
 * media_stop.
 */
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "audio/byte_feed.h"
#include "audio/media_playback.h"
#include "audio/media_speed.h"
#include "sound_fixtures.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using test::measured_frequency;
using test::sine;
using test::wav_file;

constexpr int kRate = 8000;

/// An endless mono ramp whose samples tell the stream time: sample i holds i / kRate. Counts its blocks.
class RampSource : public MediaSource {
public:
    // The counter is shared with the test, which reads it while the source is being drained
    // elsewhere; hence the shared_ptr and the atomic.
    explicit RampSource(std::shared_ptr<std::atomic<int>> blocks, bool video = false)
        : blocks_(std::move(blocks))
    {
        info.has_audio = true;
        info.has_video = video;
        info.rate = kRate;
        info.channels = 1;
        info.duration = 100;
    }

    MediaStatus next(std::vector<float>& samples, double& time, VideoFrame& frame) override
    {
        ++*blocks_;
        time = static_cast<double>(position_) / kRate;
        if (info.has_video && position_ % 800 == 0 && !frame_sent_) {
            frame_sent_ = true;
            frame = {2, 2, time, std::vector<std::uint8_t>(6)};
            return MediaStatus::Frame;
        }
        frame_sent_ = false;
        // 400 samples at 8000 Hz make a block of 50 ms. The ramp does not stop at info.duration,
        // so the queue can fill after a seek to the very end as well.
        for (int i = 0; i < 400; ++i)
            samples.push_back(static_cast<float>(position_++) / kRate);
        return MediaStatus::Samples;
    }

    void seek(double seconds) override
    {
        // Lands on the start of a block, as coarse seeking in real files does: 2.3456 s is sample
        // 18764, which becomes 18400, or 2.3 s. The playback has to drop the samples in between
        // itself.
        position_ = static_cast<std::uint64_t>(seconds * kRate) / 400 * 400;
    }

private:
    std::shared_ptr<std::atomic<int>> blocks_;
    std::uint64_t position_ = 0;
    bool frame_sent_ = false;
};

MediaOptions ramp_options(std::shared_ptr<std::atomic<int>> blocks, bool video = false)
{
    MediaOptions options;
    options.open = [blocks, video](const MediaOptions&, std::string*) {
        return std::make_unique<RampSource>(blocks, video);
    };
    return options;
}

// Gives up silently after five seconds, so callers must check the result afterwards; a condition
// that is never met then shows as a failed expectation instead of a hang.
void wait_until(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(2ms);
}

std::size_t queued(MediaPlayback& playback)
{
    // The queue is filled from another thread, so even its size may be read only under the mutex.
    // It counts samples, which equal frames for the mono ramp.
    const std::scoped_lock lock(playback.mutex);
    return playback.audio.size();
}

TEST(MediaPlayback, FailsWithoutASource)
{
    MediaOptions nothing;
    // An opener that returns null without setting an error must still leave a message, here the
    // general "cannot open".
    nothing.open = [](const MediaOptions&, std::string*) { return std::unique_ptr<MediaSource>(); };
    for (auto [options, error] :
         {std::pair{MediaOptions{}, "this build plays no video (built without FFmpeg)"},
          std::pair{nothing, "cannot open"}}) {
        std::shared_ptr<MediaPlayback> playback = media_start("https://example.org/v.mp4", options);
        // opened is set on failure too; it says that the attempt is over, not that it went well.
        wait_until([&] { return playback->opened.load(); });
        EXPECT_TRUE(media_finished(*playback));
        const std::scoped_lock lock(playback->mutex);
        EXPECT_EQ(playback->error, error);
    }
}

TEST(MediaPlayback, QueuesFiveSecondsOfAudioAndNoMore)
{
    auto blocks = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<MediaPlayback> playback = media_start("ramp", ramp_options(blocks));
    wait_until([&] { return queued(*playback) >= 5 * kRate; });
    // The pause lets a block that was under way be counted before the number is taken; a second
    // pause then shows that the count no longer moves.
    std::this_thread::sleep_for(30ms);
    const int settled = blocks->load();
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(blocks->load(), settled);
    // The limit is checked between blocks, so the queue may pass 40000 samples by less than one
    // block of 400.
    EXPECT_LT(queued(*playback), 5 * kRate + 400U);
    std::vector<float> out(4000);
    EXPECT_EQ(media_pull_audio(*playback, out.data(), 4000), 4000U);
    EXPECT_FLOAT_EQ(out[1234], 1234.0F / kRate);
    // Taking 4000 samples brings the queue below its limit, which must set the reading going
    // again.
    wait_until([&] { return blocks->load() > settled; });
    EXPECT_GT(blocks->load(), settled);
    media_stop(*playback);
}

TEST(MediaPlayback, PlaysFromTheTimeItIsSoughtTo)
{
    auto blocks = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<MediaPlayback> playback = media_start("ramp", ramp_options(blocks));
    wait_until([&] { return queued(*playback) > 0; });
    // Targets are clamped to the stream: -3 becomes 0 and 500 becomes the duration of 100.
    for (const auto& [asked, landed] : {std::pair{2.3456, 2.3456}, {-3.0, 0.0}, {500.0, 100.0}}) {
        media_seek(*playback, asked, 0);
        // seek_pending alone is not enough: the queue must also hold samples from the new place,
        // or the pull below would return nothing.
        wait_until([&] {
            const std::scoped_lock lock(playback->mutex);
            return !playback->seek_pending && !playback->audio.empty();
        });
        if (landed >= 100)
            continue;
        float first = -1;
        EXPECT_EQ(media_pull_audio(*playback, &first, 1), 1U);
        EXPECT_NEAR(first, landed, 1.0 / kRate) << asked;
        // The clock follows the frames handed out, so one pulled frame moves it by 1/8000 s past
        // the target.
        EXPECT_NEAR(media_clock(*playback, 0), landed + 1.0 / kRate, 1e-6) << asked;
    }
    media_stop(*playback);
}

TEST(MediaPlayback, KeepsAClockOfWallTimeAtItsTempo)
{
    MediaPlayback playback;
    playback.info.has_video = true;
    // With pictures and no sound the clock runs on the time passed in: from 10 to 12 at tempo 1.5
    // gives 3. The pause from 12 to 50 adds nothing, and one more second gives 4.5.
    media_set_tempo(playback, 1.5, 0);
    media_set_paused(playback, false, 10);
    EXPECT_DOUBLE_EQ(media_clock(playback, 12), 3);
    media_set_paused(playback, true, 12);
    EXPECT_DOUBLE_EQ(media_clock(playback, 50), 3);
    media_set_paused(playback, false, 50);
    EXPECT_DOUBLE_EQ(media_clock(playback, 51), 4.5);
    // Zero and negative tempos fall back to 1; others are clamped to 0.25 up to 4.
    for (const auto& [asked, tempo] : {std::pair{0.0, 1.0}, {-2.0, 1.0}, {10.0, 4.0}, {0.1, 0.25}}) {
        media_set_tempo(playback, asked, 51);
        EXPECT_EQ(playback.tempo, tempo);
    }
}

TEST(MediaPlayback, GoesOnByTheWallWhenTheSoundEndsBeforeThePictures)
{
    MediaPlayback playback;
    playback.info = {.has_audio = true, .has_video = true, .rate = kRate, .channels = 1};
    // While sound drives the clock it reads base_time plus the frames played: 10 + 16000 / 8000 =
    // 12.
    playback.base_time = 10;
    playback.played_frames = 2 * kRate;
    media_set_paused(playback, false, 100);
    EXPECT_DOUBLE_EQ(media_clock(playback, 100), 12);
    playback.ended = true;
    playback.video.push_back({2, 2, 13, {}});
    // The first reading after the sound has run out fixes the starting point, so the clock goes on
    // from 12 without a jump. From there 1.5 s of wall time give 13.5, past the picture waiting at
    // 13.
    EXPECT_DOUBLE_EQ(media_clock(playback, 101), 12);
    EXPECT_DOUBLE_EQ(media_clock(playback, 102.5), 13.5);
    EXPECT_TRUE(playback.wall_clock);
}

TEST(MediaPlayback, HandsOutThePicturesThatAreDue)
{
    MediaPlayback playback;
    for (const double time : {5.0, 6.0, 6.02, 6.04})
        playback.video.push_back({2, 2, time, {}});
    VideoFrame frame;
    // The first picture is shown at once, although its time of 5 is still ahead of the clock.
    EXPECT_TRUE(media_take_frame(playback, 0, frame));
    EXPECT_EQ(frame.time, 5.0);
    EXPECT_FALSE(media_take_frame(playback, 5.5, frame));
    // Of several due pictures the latest wins and older ones are dropped: 6.0 is skipped, 6.02 is
    // taken although it is 4 ms early, and 6.04 stays queued.
    EXPECT_TRUE(media_take_frame(playback, 6.016, frame));
    EXPECT_EQ(frame.time, 6.02);
    EXPECT_EQ(playback.video.size(), 1U);
}

TEST(MediaPlayback, HoldsBackALiveStreamUntilEnoughIsQueued)
{
    MediaPlayback playback;
    playback.live = true;
    playback.prebuffering = true;
    playback.info = {.has_audio = true, .rate = kRate, .channels = 1};
    // A quarter of a second is queued, more than the 512 frames asked for, yet nothing may come
    // out while prebuffering. A full second ends the wait.
    playback.audio.assign(kRate / 4, 0.5F);
    std::vector<float> out(512);
    EXPECT_EQ(media_pull_audio(playback, out.data(), 512), 0U);
    playback.audio.resize(kRate, 0.5F);
    EXPECT_EQ(media_pull_audio(playback, out.data(), 512), 512U);
    EXPECT_FALSE(playback.prebuffering);
}

TEST(MediaPlayback, PlaysAFileFromItsFeedAtAnySpeed)
{
    auto feed = std::make_shared<ByteFeed>();
    const std::vector<std::uint8_t> wav = wav_file(sine(440, 2, 22050, 2), 22050, 2);
    feed_write(*feed, 0, {reinterpret_cast<const char*>(wav.data()), wav.size()});
    // Marks the end of the bytes; the same feed then serves all three rounds, each reading it from
    // the start through a new stream.
    feed_end(*feed, "");
    for (const double tempo : {0.5, 1.0, 2.0}) {
        MediaOptions options;
        options.open = [feed](const MediaOptions& options, std::string* error) {
            return open_audio_stream(feed, options, error);
        };
        std::shared_ptr<MediaPlayback> playback = media_start("song.wav", std::move(options));
        wait_until([&] { return playback->opened.load(); });
        media_set_tempo(*playback, tempo, 0);
        std::vector<float> all;
        std::vector<float> block(2 * 1024);
        while (!media_finished(*playback)) {
            const std::uint32_t got = media_pull_audio(*playback, block.data(), 1024);
            // The pull counts frames, and each stereo frame holds two floats.
            all.insert(all.end(), block.begin(), block.begin() + 2 * got);
            if (got == 0)
                std::this_thread::sleep_for(1ms);
        }
        // Tempo changes the length but not the pitch: two seconds become 4, 2 and 1 s, the tone
        // stays at 440 Hz within one percent, and the clock ends at 2 because it counts stream
        // time.
        EXPECT_NEAR(static_cast<double>(all.size() / 2) / 22050, 2 / tempo, 0.1) << tempo;
        EXPECT_NEAR(measured_frequency(all, 22050, 2), 440, 4.4) << tempo;
        EXPECT_NEAR(media_clock(*playback, 0), 2, 0.1) << tempo;
        media_stop(*playback);
    }
}

TEST(MediaPlayback, NamesSpeedsAndStreams)
{
    for (const auto& [percent, label] :
         {std::pair{100, "1×"}, {150, "1.5×"}, {75, "0.75×"}, {105, "1.05×"}, {0, "0.01×"}})
        EXPECT_EQ(media_speed_label(percent), label);
    // 320 and 40 are the ends of the scale, where a step outwards changes nothing.
    EXPECT_EQ(media_speed_step(320, 1), 320);
    EXPECT_EQ(media_speed_step(320, -1), 300);
    EXPECT_EQ(media_speed_step(40, -1), 40);
    EXPECT_EQ(media_speed_step(100, 1), 110);
    // A part with an empty codec name is left out along with its separator. Two channels read as
    // stereo, six as a number.
    EXPECT_EQ(media_describe("h264", 1920, 1080, "aac", 48000, 2), "h264 1920×1080 · aac 48000 Hz stereo");
    EXPECT_EQ(media_describe("", 0, 0, "opus", 48000, 6), "opus 48000 Hz 6 ch");
    EXPECT_EQ(media_describe("", 0, 0, "", 0, 0), "");
}

}  // namespace
}  // namespace quorvel
