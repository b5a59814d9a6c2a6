/*
 * Gives speakers their voices and finds the reading place again after a page has changed.
 * `choose_voice` settles the base voice, has `speech_cast` filter the engine's list by language,
 * and lets `cast_voice` pick from the result by speaker number. `speaker_index` derives such
 * numbers from positions in a list, so they hold as long as that list is only appended to.
 */
#include "audio/speech_casting.h"

#include <algorithm>

#include "foundation/ascii.h"

namespace quorvel {

std::string voice_language(std::string_view name)
{
    std::string code;
    for (const char c : name) {
        if (!is_ascii_alpha(c))
            break;
        code += ascii_lower(c);
    }
    return code;
}

std::vector<std::string> speech_cast(const std::vector<std::string>& voices, const std::string& base,
                                     std::string_view lang)
{
    const std::string code = voice_language(base.empty() ? std::string_view(lang) : std::string_view(base));
    std::vector<std::string> cast;
    for (const std::string& voice : voices)
        if (!voice.empty() && voice != base && (code.empty() || voice_language(voice) == code))
            cast.push_back(voice);
    // Sorting makes the cast independent of the engine's order and puts equal names side by side,
    // which `unique` needs.
    std::ranges::sort(cast);
    const auto repeats = std::ranges::unique(cast);
    cast.erase(repeats.begin(), repeats.end());
    return cast;
}

int speaker_index(std::vector<std::string>& speakers, const std::string& key)
{
    if (key.empty())
        return -1;
    const auto found = std::ranges::find(speakers, key);
    if (found != speakers.end())
        return static_cast<int>(found - speakers.begin());
    speakers.push_back(key);
    return static_cast<int>(speakers.size() - 1);
}

std::string cast_voice(int speaker, const std::string& base, const std::vector<std::string>& cast)
{
    if (speaker <= 0 || cast.empty())
        return base;
    // With a cast of three, speakers 1, 2 and 3 take entries 0, 1 and 2, and speaker 4 wraps round
    // to entry 0.
    return cast[static_cast<std::size_t>(speaker - 1) % cast.size()];
}

std::string choose_voice(const VoiceChoice& choice)
{
    if (!choice.author_voices || choice.speaker <= 0 || choice.voices == nullptr)
        return choice.configured;
    std::string base = choice.configured;
    // The engine's default is the base only where its language suits the document. Otherwise the
    // base stays empty, and the cast follows the document's language.
    if (base.empty() &&
        (choice.lang.empty() || voice_language(choice.lang) == voice_language(choice.default_voice)))
        base = choice.default_voice;
    return cast_voice(choice.speaker, base, speech_cast(*choice.voices, base, choice.lang));
}

std::optional<SpeechResume> resume_speech(const std::vector<std::string>& old_texts, unsigned old_index,
                                          const std::vector<std::string>& new_texts, unsigned window)
{
    if (old_index >= old_texts.size() || new_texts.empty())
        return std::nullopt;
    // The new page may be shorter, so the centre is held to its last sentence.
    const std::size_t centre = std::min<std::size_t>(old_index, new_texts.size() - 1);
    for (std::size_t i = 0; old_index + i < old_texts.size() && i <= window; ++i) {
        const std::string& wanted = old_texts[old_index + i];
        for (std::size_t d = 0; d <= centre || centre + d < new_texts.size(); ++d) {
            // The search widens from the centre, the earlier place first: around 5 it tries 5, 4,
            // 6, 3, 7.
            if (d <= centre && new_texts[centre - d] == wanted)
                return SpeechResume{static_cast<unsigned>(centre - d), i == 0};
            if (centre + d < new_texts.size() && new_texts[centre + d] == wanted)
                return SpeechResume{static_cast<unsigned>(centre + d), i == 0};
        }
    }
    return std::nullopt;
}

}  // namespace quorvel
