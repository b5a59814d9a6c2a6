#pragma once

#include <chrono>
#include <string>
#include <thread>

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

    /// Runs frames until the player leaves `Loading`, or a few seconds have passed.
    void settle()
    {
        for (int frame = 0; frame < 400 && app().audio.state == AudioState::Loading; ++frame) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            run_frames();
        }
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
