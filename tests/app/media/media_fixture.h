#pragma once

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/media/open_media_address.h"
#include "app/media/player_transport.h"
#include "audio/sound_fixtures.h"

namespace quorvel::app {

/// The program with sound files of its own to play, on SDL's dummy audio device.
class MediaFixture : public AppFixture {
protected:
    /// A mono WAV file of a tone.
    std::string tone_file(const std::string& name, double seconds, double frequency = 440, int rate = 8000)
    {
        const std::vector<float> samples = test::sine(frequency, seconds, rate);
        const std::vector<std::uint8_t> bytes = test::wav_file(samples, rate, 1);
        return dirs.write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

    /// Runs frames until the player leaves `Loading`.
    void settle()
    {
        EXPECT_TRUE(run_frames_until([&] { return app().audio.state != AudioState::Loading; }))
            << "the clip never loaded";
    }

    /// Whether the clip plays on from `start`, or from within `slack` of it. It plays in real time on the
    /// dummy device, where a busy machine lets any amount of time pass: so it may have gone on by the time
    /// since `since`, the moment before it was sent to `start`, and by the block of sound that the device
    /// takes ahead.
    testing::AssertionResult played_from(double start, std::chrono::steady_clock::time_point since,
                                         double slack = 0)
    {
        constexpr double kDeviceBlock = 0.1;
        const double position = audio_position(app());
        const std::chrono::duration<double> passed = std::chrono::steady_clock::now() - since;
        const double earliest = start - slack;
        const double latest = start + slack + passed.count() * app().audio.speed / 100.0 + kDeviceBlock;
        if (position >= earliest && position <= latest)
            return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << "at " << position << " s, which is not from " << earliest << " s to " << latest << " s";
    }

    /// Starts the program and opens an address in the player.
    AudioPlayer& play(const std::string& address)
    {
        if (!started_)
            start_with("# Notes\n");
        started_ = true;
        EXPECT_TRUE(play_audio(app(), address));
        settle();
        return app().audio;
    }

private:
    bool started_ = false;
};

}  // namespace quorvel::app
