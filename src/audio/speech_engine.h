#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The speech engine: text, voice and rate to an audio clip, and the list of voices. This build has none;
// both answer with `kNoSpeechMessage`, or with nothing once cancelled. A test may fill the seam with
// `set_speech_engine`.

namespace quorvel {

inline constexpr std::string_view kNoSpeechMessage = "Text to speech is available on Linux and Android";

/// A clip in a format that `open_audio` decodes, of `text` in `voice` (empty: the default) at `rate`
/// percent of the usual speed. Empty on failure, with the reason in `error`.
std::vector<std::uint8_t> synthesize_speech(const std::string& text, const std::string& voice, int rate,
                                            const std::atomic<bool>& cancel, std::string& error);

/// The names of the voices, and in `default_voice` the one used when none is asked for. Empty with a
/// reason in `error` on failure.
std::vector<std::string> list_speech_voices(const std::atomic<bool>& cancel, std::string& error,
                                            std::string* default_voice);

/// An engine behind the two functions above.
struct SpeechEngine {
    virtual ~SpeechEngine() = default;
    virtual std::vector<std::uint8_t> synthesize(const std::string& text, const std::string& voice, int rate,
                                                 std::string& error) = 0;
    virtual std::vector<std::string> voices(std::string& error, std::string* default_voice) = 0;
};

/// Puts an engine in place, or with null takes it away again. Not for use while speech is under way.
void set_speech_engine(SpeechEngine* engine);

}  // namespace quorvel
