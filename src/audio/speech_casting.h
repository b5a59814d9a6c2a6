#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Voices for the speakers of a document. A voice is the engine's name for it, compared byte for byte; its
// language is the run of letters that begins the name. The first speaker speaks with the base voice, and
// the others take the voices of the cast in turn.

namespace quorvel {

/// The lower-cased letters at the start of a voice name or a language tag: "en" of "en-GB".
std::string voice_language(std::string_view name);

/// The voices, sorted and each once, that are handed out to speakers after the first: those of the base
/// voice's language, or else of the document's, or all when neither names one.
std::vector<std::string> speech_cast(const std::vector<std::string>& voices, const std::string& base,
                                     std::string_view lang);

/// The number of a speaker, adding it when it is new; -1 for an empty key.
int speaker_index(std::vector<std::string>& speakers, const std::string& key);

/// The voice of a speaker; -1 and 0 get the base voice.
std::string cast_voice(int speaker, const std::string& base, const std::vector<std::string>& cast);

/// What the voice of a sentence depends on.
struct VoiceChoice {
    bool author_voices = false;  ///< Speakers get voices of their own.
    int speaker = -1;
    std::string configured{};                          ///< The chosen voice; empty for the engine's default.
    std::string lang{};                                ///< Of the document.
    const std::vector<std::string>* voices = nullptr;  ///< The engine's list, when it has been fetched.
    std::string default_voice{};                       ///< The engine's.
};

/// The voice for a sentence; empty asks the engine for its default.
std::string choose_voice(const VoiceChoice& choice);

struct SpeechResume {
    unsigned index = 0;
    bool exact = false;  ///< The current sentence itself was found, not one after it.

    bool operator==(const SpeechResume&) const = default;
};

/// Where a re-read page takes up the reading: the current sentence, or failing that one of the `window`
/// after it, found nearest to where it was.
std::optional<SpeechResume> resume_speech(const std::vector<std::string>& old_texts, unsigned old_index,
                                          const std::vector<std::string>& new_texts, unsigned window);

}  // namespace quorvel
