/*
 * Applies a choice from the speech panel's menus to the settings and to a reading that is under
 * way. Both choosers store the new value and go through one helper, which saves it and drops the
 * clips made with the old one. Whatever the word was, the menu's voice listing is told to cancel
 * at the end.
 */
#include "app/speech/speech_settings.h"

#include <algorithm>

#include "app/media/player_transport.h"
#include "app/shell/app.h"
#include "app/speech/speech_clips.h"
#include "app/speech/speech_reader.h"
#include "foundation/view_settings.h"

namespace quorvel::app {
namespace {

/// Saves the settings, and has the current sentence spoken again from where it was.
void apply_speech_setting(App& app)
{
    save_view_settings(app.view_settings);
    if (!speech_active(app))
        return;
    SpeechReader& reading = app.speech;
    const AudioPlayer& player = app.audio;
    // The place is kept as a share of the clip, since another rate changes its length: 3 s into a
    // 12 s clip gives 0.25. Without a clip the fraction stays as it was.
    if (player.out && player.duration > 0)
        reading.fraction = std::clamp(audio_position(app) / player.duration, 0.0, 0.999);
    cancel_speech_load(reading.load);
    reading.load.reset();
    if (reading.playing)
        load_speech_clip(app);
    else
        clear_audio_clip(app);
}

void let_go_of_voices(const MediaMenu& menu)
{
    if (menu.voices)
        menu.voices->cancel.exchange(true);
}

}  // namespace

void choose_speech_rate(App& app, const MediaMenu& menu, const std::string& word)
{
    for (const int rate : kSpeechRates) {
        if (word == std::to_string(rate) && rate != app.view_settings.speech_rate) {
            app.view_settings.speech_rate = rate;
            apply_speech_setting(app);
            break;
        }
    }
    let_go_of_voices(menu);
}

void choose_speech_voice(App& app, const MediaMenu& menu, const std::string& word)
{
    ViewSettings& settings = app.view_settings;
    if (word == kAuthorVoicesWord) {
        settings.speech_author_voices = !settings.speech_author_voices;
        preload_speech_cast(app);
        apply_speech_setting(app);
    } else if (word != settings.speech_voice) {
        const SpeechVoiceLoad* list = menu.voices.get();
        // The names are read after `done` is seen set, and the search needs them sorted.
        const bool listed = list && list->done.load(std::memory_order_acquire) &&
                            std::ranges::binary_search(list->voices, word);
        if (word.empty() || listed) {
            settings.speech_voice = word;
            apply_speech_setting(app);
        }
    }
    let_go_of_voices(menu);
}

}  // namespace quorvel::app
