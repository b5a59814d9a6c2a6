/*
 * Makes the audio clips of a reading, one per sentence, and hands them to the player. A clip
 * travels as a shared AudioLoad: the worker fills in a decoder or an error and then sets done,
 * while cancel carries a request the other way. load_speech_clip serves the current sentence and
 * prefetch_speech_clip the one after it, with reading.load and load_index between them. The voice
 * list is loaded in the same way and steers the choice of voice once it is done.
 */
#include "app/speech/speech_clips.h"

#include <algorithm>
#include <ranges>

#include "app/media/player_transport.h"
#include "app/shell/app.h"
#include "app/speech/speech_reader.h"
#include "audio/audio_decoder.h"
#include "audio/speech_casting.h"
#include "audio/speech_engine.h"
#include "foundation/threads.h"

namespace quorvel::app {
namespace {

constexpr std::string_view kEmptyClip = "Speech engine returned an empty clip";

std::shared_ptr<AudioLoad> begin_speech_load(const std::string& text, const std::string& voice, int rate)
{
    auto load = std::make_shared<AudioLoad>();
    // The lambda holds its own share of the load, so a caller may cancel it and let go at once.
    run_apart_or_here([load, text, voice, rate] {
        std::vector<std::uint8_t> bytes = synthesize_speech(text, voice, rate, load->cancel, load->error);
        if (!bytes.empty() && !load->cancel.load()) {
            load->decoder = open_audio(std::move(bytes), &load->error);
            // A clip with no frames counts as a failure, so the load ends with an error rather
            // than a decoder that has nothing to play.
            if (load->decoder && audio_frames(*load->decoder) == 0) {
                load->decoder.reset();
                load->error = kEmptyClip;
            }
        }
        // Set last, with release order: a reader that sees done through an acquiring load also
        // sees the decoder and the error.
        load->done.store(true, std::memory_order_release);
    });
    return load;
}

/// Voices are names without line breaks, each once, in byte order.
std::vector<std::string> cleaned(std::vector<std::string> voices)
{
    std::erase_if(voices, [](const std::string& name) {
        return name.empty() || name.find_first_of("\r\n") != std::string::npos;
    });
    // Sorting comes first because unique removes only neighbouring repeats.
    std::ranges::sort(voices);
    const auto repeated = std::ranges::unique(voices);
    voices.erase(repeated.begin(), repeated.end());
    return voices;
}

std::string sentence_voice(const App& app, std::size_t index)
{
    const SpeechReader& reading = app.speech;
    const SpeechVoiceLoad* list = app.speech_voices.get();
    // Until done is set the worker may still be writing the list, so the choice is made without
    // its voices or default.
    const bool listed = list && list->done.load(std::memory_order_acquire);
    VoiceChoice choice;
    choice.author_voices = app.view_settings.speech_author_voices;
    choice.speaker = reading.sentences[index].speaker;
    choice.configured = app.view_settings.speech_voice;
    choice.lang = reading.lang;
    choice.voices = listed ? &list->voices : nullptr;
    if (listed)
        choice.default_voice = list->default_voice;
    return choose_voice(choice);
}

std::shared_ptr<AudioLoad> clip_of(const App& app, std::size_t index)
{
    return begin_speech_load(app.speech.sentences[index].text, sentence_voice(app, index),
                             app.view_settings.speech_rate);
}

}  // namespace

void cancel_speech_load(const std::shared_ptr<AudioLoad>& load)
{
    if (load)
        load->cancel.exchange(true);
}

void load_speech_clip(App& app)
{
    // A drag of the speech panel's seek bar goes on across clips.
    const MediaDrag drag = app.audio.drag;
    const int drag_x = app.audio.drag_x;
    clear_audio_clip(app);
    AudioPlayer& player = app.audio;
    player.drag = drag;
    player.drag_x = drag_x;
    player.state = AudioState::Loading;
    player.title = "Text to Speech";

    SpeechReader& reading = app.speech;
    if (reading.load && reading.load_index == reading.index) {
        // The move empties reading.load, which lets prefetch_speech_clip start on the sentence
        // after.
        player.load = std::move(reading.load);
        return;
    }
    cancel_speech_load(reading.load);
    reading.load.reset();
    player.load = clip_of(app, reading.index);
}

void prefetch_speech_clip(App& app)
{
    SpeechReader& reading = app.speech;
    // Adding to the index, not subtracting from the size, keeps an empty list from wrapping
    // around.
    if (reading.load || reading.index + 1 >= reading.sentences.size())
        return;
    reading.load_index = reading.index + 1;
    reading.load = clip_of(app, reading.load_index);
}

std::shared_ptr<SpeechVoiceLoad> start_voice_list()
{
    auto list = std::make_shared<SpeechVoiceLoad>();
    run_apart_or_here([list] {
        std::vector<std::string> voices = list_speech_voices(list->cancel, list->error, &list->default_voice);
        list->voices = cleaned(std::move(voices));
        list->done.store(true, std::memory_order_release);
    });
    return list;
}

void preload_speech_cast(App& app)
{
    if (!app.view_settings.speech_author_voices || app.speech.speakers.size() <= 1)
        return;
    const SpeechVoiceLoad* list = app.speech_voices.get();
    // A finished list with an error is asked for again; one still running is left alone.
    const bool failed = list && list->done.load(std::memory_order_acquire) && !list->error.empty();
    if (!list || failed)
        app.speech_voices = start_voice_list();
}

void set_speech_volume(App& app, float volume)
{
    app.speech_volume = std::clamp(volume, 0.0F, 1.0F);
    // The gain is the square of the volume: 0.5 gives 0.25.
    if (speech_active(app) && app.audio.out)
        app.audio.out->gain.exchange(app.speech_volume * app.speech_volume);
}

}  // namespace quorvel::app
