/*
 * Drives a TimeStretch by hand and checks its output, its count of consumed input and its internal
 * positions. The caller and the stretcher share the work: the caller appends input up to what
 * needed() asks for, calls step(), and collects the result with take_ready(). At tempo one the
 * caller copies the input across itself and adds to the played count. The later tests set the
 * public fields directly to pin down hop sizes, tie-breaking and limits.
 */
#include <cmath>
#include <cstdint>
#include <vector>

#include <gmock/gmock.h>

#include "audio/time_stretch.h"
#include "sound_fixtures.h"

namespace quorvel {
namespace {

using test::measured_frequency;
using test::sine;

/// Runs all of `input` through a stretcher the way the players do, in output blocks of 512 frames.
std::vector<float> stretched(TimeStretch& stretch, const std::vector<float>& input, double& consumed)
{
    const auto channels = static_cast<std::size_t>(stretch.channels);
    const std::size_t frames = input.size() / channels;
    std::size_t read = 0;
    std::vector<float> output;
    std::vector<float> block(512 * channels);
    consumed = 0;
    for (;;) {
        std::uint32_t got = 0;
        // Output that is ready goes first, so frames left over from an earlier step come before
        // anything new, also when the stretcher passes its input through.
        while (got < 512) {
            const std::uint32_t k = stretch.take_ready(block.data() + got * channels, 512 - got);
            if (k > 0) {
                got += k;
                continue;
            }
            if (stretch.passing_through()) {
                const std::size_t m = std::min<std::size_t>(512 - got, frames - read);
                std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(read * channels), m * channels,
                            block.begin() + static_cast<std::ptrdiff_t>(got * channels));
                read += m;
                got += static_cast<std::uint32_t>(m);
                // The copy goes round the stretcher, so its count of played input frames has to be
                // kept up here.
                stretch.played += static_cast<double>(m);
                break;
            }
            const std::int64_t missing = stretch.needed() - stretch.input_end();
            // The stretcher may already hold more than it needs, which makes the difference
            // negative; without the clamp to zero the cast would turn it into a huge count.
            const std::size_t m = std::min<std::size_t>(
                static_cast<std::size_t>(std::max<std::int64_t>(missing, 0)), frames - read);
            stretch.input.insert(stretch.input.end(),
                                 input.begin() + static_cast<std::ptrdiff_t>(read * channels),
                                 input.begin() + static_cast<std::ptrdiff_t>((read + m) * channels));
            read += m;
            // The input has run out before a full step could be fed, so the block stays short and
            // ends the outer loop.
            if (static_cast<std::int64_t>(m) < missing)
                break;
            stretch.step();
        }
        output.insert(output.end(), block.begin(),
                      block.begin() + static_cast<std::ptrdiff_t>(got * channels));
        consumed += stretch.played;
        stretch.played = 0;
        if (got < 512)
            return output;
    }
}

TEST(TimeStretch, PassesInputThroughAtTempoOne)
{
    const std::vector<float> input = sine(440, 0.5, 44100, 2);
    TimeStretch stretch;
    stretch.setup(44100, 2);
    stretch.set_tempo(1);
    double consumed = 0;
    // Exact equality: 22,050 frames come out as 43 full blocks and one of 34, with no sample
    // altered.
    EXPECT_EQ(stretched(stretch, input, consumed), input);
    EXPECT_EQ(consumed, static_cast<double>(input.size() / 2));
}

TEST(TimeStretch, ScalesTheDurationAndKeepsThePitch)
{
    const std::vector<float> input = sine(440, 2, 44100, 2);
    const double frames = static_cast<double>(input.size() / 2);
    for (const double tempo : {0.25, 0.5, 0.75, 1.25, 1.5, 2.0, 3.0, 4.0}) {
        TimeStretch stretch;
        stretch.setup(44100, 2);
        stretch.set_tempo(tempo);
        double consumed = 0;
        const std::vector<float> output = stretched(stretch, input, consumed);
        const double out_frames = static_cast<double>(output.size() / 2);
        // The stretcher holds back a frame and a search span at the end of its input.
        EXPECT_NEAR(out_frames, frames / tempo, 3 * stretch.window_len / tempo) << tempo;
        EXPECT_NEAR(consumed, out_frames * tempo, 1) << tempo;
        for (const int channel : {0, 1}) {
            // Starting at the channel's own first sample and measuring with a stride of 2 picks
            // one channel out of the interleaved output.
            const std::vector<float> one(output.begin() + channel, output.end());
            EXPECT_NEAR(measured_frequency(one, 44100, 2), 440, 4.4) << tempo << " channel " << channel;
        }
    }
}

TEST(TimeStretch, StepsByHopsOnceItHasPrimed)
{
    TimeStretch stretch;
    stretch.setup(44100, 1);
    // At 44100 Hz a hop is about 15 ms and the search span 10 ms; the window is two hops long.
    EXPECT_EQ(stretch.hop, 662);
    EXPECT_EQ(stretch.window_len, 1324);
    EXPECT_EQ(stretch.search, 441);
    stretch.set_tempo(1.5);
    stretch.input = sine(300, 1, 44100);
    // The first step primes the stretcher without giving output, which is why the loop counts from
    // the one after it.
    stretch.step();
    EXPECT_TRUE(stretch.primed);
    EXPECT_TRUE(stretch.ready.empty());
    for (int i = 1; i <= 3; ++i) {
        stretch.step();
        EXPECT_EQ(stretch.ready.size(), 662U);
        // The input position moves by tempo times hop, to 993, 1986 and 2979, while the output
        // grows by one hop of 662 a step.
        EXPECT_DOUBLE_EQ(stretch.analysis_pos, 1.5 * 662 * i);
        stretch.ready.clear();
    }
    stretch.set_tempo(1);
    // Back at tempo one, a single step is enough to leave the primed state.
    stretch.step();
    EXPECT_FALSE(stretch.primed);
}

TEST(TimeStretch, KeepsTheNominalPlaceInSilence)
{
    TimeStretch stretch;
    stretch.setup(8000, 1);
    stretch.input.assign(4000, 0.0F);
    stretch.analysis_pos = 1000;
    // In silence all candidates match equally well, so the tie-break decides. The answer stays
    // within two frames of the nominal 1000 instead of sliding to the start of the range at 920.
    EXPECT_EQ(stretch.best_offset(920, 1080, 500), 998);
    EXPECT_EQ(stretch.best_offset(999, 1080, 500), 999);
}

TEST(TimeStretch, ClampsItsSettings)
{
    TimeStretch stretch;
    // Positive values are held within 0.25 to 4, whereas zero, negative values and NaN fall back
    // to 1 rather than to the nearest limit.
    for (const auto& [asked, tempo] :
         {std::pair{0.1, 0.25}, {9.0, 4.0}, {0.0, 1.0}, {-2.0, 1.0}, {NAN, 1.0}}) {
        stretch.set_tempo(asked);
        EXPECT_EQ(stretch.tempo, tempo) << asked;
    }
    stretch.setup(0, 0);
    EXPECT_EQ(stretch.hop, 16);
    EXPECT_EQ(stretch.window_len, 32);
    EXPECT_EQ(stretch.search, 8);
    float out[4];
    EXPECT_EQ(stretch.take_ready(out, 4), 0U);
    EXPECT_EQ(stretch.played, 0);
    stretch.input.assign(10, 1.0F);
    // Dropping goes no further than the input held: ten samples move the start to 10, not 100. It
    // also shows that the zero channels asked for count as one.
    stretch.drop_before(100);
    EXPECT_TRUE(stretch.input.empty());
    EXPECT_EQ(stretch.input_start, 10);
}

}  // namespace
}  // namespace quorvel
