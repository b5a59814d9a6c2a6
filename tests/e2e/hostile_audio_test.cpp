#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "audio/sound_fixtures.h"
#include "e2e/running_program.h"
#include "support/time_budget.h"

// Audio files whose headers lie, each opened from a link and from the address bar in the real window: the
// program answers each, stays up, comes to rest and ends promptly when asked.

namespace quorvel::test {
namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

/// Where the links of the document below are drawn: one a paragraph, left of where the media panel opens.
constexpr int kLinkX = 70;
constexpr int kFirstLinkY = 281;
constexpr int kLinkPitch = 44;

constexpr Milliseconds kRestWindow{2000};
constexpr Milliseconds kPromptEnd{300};

const std::vector<std::string> kHostileFiles = {
    "comment-count.ogg",         // half a billion comments in a packet that holds none
    "vendor-length.ogg",         // a vendor of 4 GiB
    "costly-codebooks.ogg",      // codebooks of a million entries each, in a few bits
    "predictor-228.wav",         // an MS-ADPCM block that names a predictor the format lacks
    "short-fact.wav",            // a chunk shorter than its reader takes, which leaves nearly 2^64 to skip
    "frames-out-of-order.flac",  // frame numbers that a seek would divide by zero
    "frame-beyond-block.flac",   // a frame longer than the stream's longest
};

/// The processor time that the process has taken.
Milliseconds processor_time(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    long long ticks = 0;
    // The name in parentheses may hold blanks, but not this program's.
    for (int i = 1; i <= 15 && stat >> field; ++i)
        if (i >= 14)
            ticks += std::stoll(field);
    return Milliseconds(ticks * 1000 / ::sysconf(_SC_CLK_TCK));
}

class HostileAudio : public RunningProgram {
protected:
    /// Waits for the status line to answer whatever `act` asked of the player.
    void await_answer(const std::string& name, const std::function<void()>& act)
    {
        const std::string before = status_line_pixels();
        act();
        await("an answer about " + name, [&] { return status_line_pixels() != before; });
        ASSERT_TRUE(running()) << name << "\n" << output();
    }
};

TEST_F(HostileAudio, AnswersEachFileAndRestsAndEndsWhenAsked)
{
    std::string document = "# Sounds\n\n";
    for (const std::string& name : kHostileFiles) {
        const std::vector<std::uint8_t> bytes = fixture_bytes(name);
        home.write(name, std::string(bytes.begin(), bytes.end()));
        document += "[" + name + "](" + name + ")\n\n";
    }
    open("sounds.md", document);
    for (std::size_t i = 0; i < kHostileFiles.size(); ++i)
        await_answer(kHostileFiles[i],
                     [&] { click(kLinkX, kFirstLinkY + static_cast<int>(i) * kLinkPitch, 1); });
    for (const std::string& name : kHostileFiles)
        await_answer(name, [&] {
            press("ctrl+l");
            type(home.path(name));
            press("Return");
        });

    // The last file plays for three seconds; at rest the program takes a small part of one processor.
    std::this_thread::sleep_for(Milliseconds(3500));
    const Milliseconds before = processor_time(pid());
    std::this_thread::sleep_for(kRestWindow);
    EXPECT_LT(processor_time(pid()) - before, kRestWindow / 4);

    const Clock::time_point asked = Clock::now();
    terminate();
    while (running() && Clock::now() - asked < 10 * time_budget(kPromptEnd))
        std::this_thread::sleep_for(Milliseconds(5));
    EXPECT_LT(Clock::now() - asked, time_budget(kPromptEnd));
    EXPECT_EQ(exit_code(), 0) << output();
}

}  // namespace
}  // namespace quorvel::test
