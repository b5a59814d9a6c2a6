/*
 * Carries out the commands given to the player: play, pause, seek, step, speed, volume and
 * closing. They work on app.audio, which plays by one of two roads: a MediaPlayback with its own
 * clock, with or without an output for its sound, or an output alone that is fed by a decoder. A
 * reading aloud uses the same player, so several commands ask speech_active before they touch the
 * output or stop it. Stopping goes through audio_stop to clear_audio_clip, which signals the
 * background work to end before it puts a fresh player in place.
 */
#include "app/media/player_transport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include <SDL3/SDL.h>

#include "app/commands/command_steps.h"
#include "app/media/media_panel_input.h"
#include "app/media/open_media_address.h"
#include "app/media/player_internal.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "app/speech/speech_reader.h"
#include "app/windows/window_stack.h"
#include "audio/media_speed.h"
#include "store/database.h"

namespace quorvel::app {
namespace {

constexpr int kSlowest = 25;
constexpr int kFastest = 400;
// The step when neither the stream nor the gaps between pictures have told one; it amounts to 25
// pictures a second.
constexpr double kUnknownFrameStep = 0.04;

// The gain for a volume setting: 0.5 gives 0.25, while 0 and 1 stay as they are.
float squared(float volume)
{
    return volume * volume;
}

void set_media_paused(AudioPlayer& player, bool paused)
{
    if (player.media)
        media_set_paused(*player.media, paused, steady_seconds());
}

/// A resume that found no device leaves the clip paused, and the reading with it.
void fail_to_resume(App& app, const std::string& reason)
{
    flash_status(app, "No sound device: " + reason);
    app.speech.playing = false;
    set_media_paused(app.audio, true);
    app.audio.state = AudioState::Paused;
}

/// A frame count for a time, which saturates rather than overflowing.
std::uint64_t frame_at(double seconds, int rate)
{
    const double frames = std::max(seconds, 0.0) * rate;
    constexpr auto kMost = static_cast<double>(std::numeric_limits<std::uint64_t>::max());
    // As a double, kMost is 2 to the 64th, so whatever is below it fits the cast. The negated
    // comparison also sends a NaN to the maximum, where a cast would be undefined. In range, 1.5 s
    // at 44100 Hz gives frame 66150.
    if (!(frames < kMost))
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(frames);
}

// Needs player.media to be set. Ended becomes Paused, so a caller that wants sound after the seek
// still has to resume.
void seek_playback(AudioPlayer& player, double seconds)
{
    media_seek(*player.media, seconds, steady_seconds());
    if (player.out)
        clear_audio_stream(*player.out);
    if (player.state == AudioState::Ended)
        player.state = AudioState::Paused;
}

void seek_decoder(AudioPlayer& player, double seconds)
{
    AudioShared& out = *player.out;
    // A refused seek leaves the stream and the state untouched. After an accepted one the state
    // stays Ended if the output's ended flag is still up.
    if (!seek_decoder_output(out, frame_at(seconds, out.rate)))
        return;
    clear_audio_stream(out);
    if (player.state == AudioState::Ended && !out.ended.load())
        player.state = AudioState::Paused;
}

void replay(App& app)
{
    const VisitId visit = app.audio.visit;
    // play_audio clears the old clip, which would store a leave for this visit; with the id set
    // aside the retry goes on under the same visit. Address and type are copied because that
    // clearing empties them too.
    app.audio.visit = 0;
    const std::string address = app.audio.address;
    const std::string type = app.audio.content_type;
    play_audio(app, address, type, "");
    app.audio.visit = visit;
}

void hide_media_panel(App& app)
{
    FloatWindow& window = app.tool(WindowKind::Media);
    if (float_active(app, window))
        unfocus_float(app, window);
    window.open = false;
    // While a reading is active the player holds its clip, so closing the media panel must not
    // stop it.
    if (!speech_active(app))
        audio_stop(app);
}

}  // namespace

void TextureCloser::operator()(SDL_Texture* texture) const
{
    SDL_DestroyTexture(texture);
}

double steady_seconds()
{
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count()) / 1e9;
}

bool have_media(const AudioPlayer& player)
{
    if (player.out)
        return true;
    // A playback that has opened does not count until update_audio has taken it out of Loading.
    return player.media && player.media->opened.load() && player.state != AudioState::Loading &&
           player.state != AudioState::Failed;
}

bool settled(const AudioPlayer& player)
{
    return player.state != AudioState::Idle && player.state != AudioState::Loading &&
           player.state != AudioState::Failed;
}

bool seekable(const AudioPlayer& player)
{
    // An item of unknown length is not seekable here, even while it plays.
    return player.duration > 0 && (player.state == AudioState::Playing ||
                                   player.state == AudioState::Paused || player.state == AudioState::Ended);
}

void set_section(AudioPlayer& player, double a, double b)
{
    // A is raised to 0 before B is measured from it: -1 and 0.1 give a section from 0 to 0.2.
    a = std::max(a, 0.0);
    player.section_a = a;
    player.section_b = std::max(b, a + 0.2);
    player.section = true;
    player.section_paused = false;
}

double time_fraction(double time, double duration)
{
    // 30 s of 120 s is 0.25. An unknown length gives 0 and avoids the division by zero.
    return duration > 0 ? std::clamp(time / duration, 0.0, 1.0) : 0.0;
}

void audio_pause(App& app, bool pause)
{
    AudioPlayer& player = app.audio;
    // Without an output, as for a video with no sound, there is no device to open and only the
    // playback's clock is paused or resumed.
    if (!player.out) {
        set_media_paused(player, pause);
        player.state = pause ? AudioState::Paused : AudioState::Playing;
        return;
    }
    AudioShared& out = *player.out;
    if (out.output.stream == nullptr) {
        fail_to_resume(app, SDL_GetError());
        return;
    }
    if (pause) {
        close_audio_device(out);
        set_media_paused(player, true);
        player.state = AudioState::Paused;
        return;
    }
    std::string error;
    // The device is opened before the clock is let go, so a failure here does not leave the
    // picture running without sound.
    if (!open_audio_device(out, &error)) {
        fail_to_resume(app, error);
        return;
    }
    set_media_paused(player, false);
    player.state = AudioState::Playing;
}

void audio_toggle(App& app)
{
    AudioPlayer& player = app.audio;
    if (player.state == AudioState::Failed && !player.address.empty()) {
        replay(app);
        return;
    }
    if (!have_media(player))
        return;
    switch (player.state) {
    case AudioState::Playing: audio_pause(app, true); break;
    case AudioState::Paused:
        // Playing that stopped itself at B starts over from A; after a seek or a pause by hand it
        // goes on from where it is.
        if (player.section_paused && player.section)
            audio_seek(app, player.section_a);
        audio_pause(app, false);
        break;
    case AudioState::Ended:
        audio_seek(app, player.section ? player.section_a : 0);
        audio_pause(app, false);
        break;
    default: break;
    }
}

void audio_stop(App& app)
{
    // The flag is raised before the reader drops its hold on the load; afterwards this code could
    // no longer reach it.
    if (app.speech.load)
        app.speech.load->cancel.exchange(true);
    app.speech = SpeechReader{};
    if (app.media_menu.voices)
        app.media_menu.voices->cancel.exchange(true);
    app.media_menu = MediaMenu{};
    clear_audio_clip(app);
}

void clear_audio_clip(App& app)
{
    AudioPlayer& player = app.audio;
    if (player.visit != 0 && has_database())
        database()->store_visit_leave(player.visit, now_epoch_ms());
    player.visit = 0;
    // Load and feed are only told to stop, not waited for. Both are shared objects, so one still
    // held elsewhere outlives the player's hold on it.
    if (player.load)
        player.load->cancel.store(true);
    if (player.feed)
        player.feed->stop.store(true);
    // The output goes before the playback, so that the audio thread lets go of both.
    player.out.reset();
    if (player.media)
        media_stop(*player.media);

    // Whatever is not copied here falls back to its default, the section, the marks and the
    // texture included. A new setting that is to outlast an item has to be added to these lines.
    AudioPlayer fresh;
    fresh.volume = player.volume;
    fresh.speed = player.speed;
    fresh.loop = player.loop;
    player = std::move(fresh);
}

void audio_seek(App& app, double time)
{
    AudioPlayer& player = app.audio;
    player.section_paused = false;
    // Recording the target as the last position keeps watch_section from taking the jump for
    // playing across B: with B at 10, a seek from 8 to 12 neither pauses nor loops.
    player.last_position = time;
    player.step_target = -1;
    // The playback is asked first because it may have an output as well, which on this road is not
    // fed by a decoder.
    if (player.media && have_media(player))
        seek_playback(player, time);
    else if (player.out)
        seek_decoder(player, time);
}

double audio_position(const App& app)
{
    const AudioPlayer& player = app.audio;
    if (player.media) {
        if (!have_media(player))
            return 0;
        const double clock = media_clock(*player.media, steady_seconds());
        // The clock may run past the end, so it is held at the duration where that is known.
        return player.duration > 0 ? std::min(clock, player.duration) : clock;
    }
    if (player.out && player.out->rate > 0)
        return player.out->position.load() / player.out->rate;
    return 0;
}

void audio_skip(App& app, double delta)
{
    const AudioPlayer& player = app.audio;
    const bool opened = player.media && player.media->opened.load() && player.state != AudioState::Loading &&
                        player.state != AudioState::Failed;
    if (player.out || opened)
        audio_seek(app, audio_position(app) + delta);
}

void audio_step_frame(App& app, int direction)
{
    AudioPlayer& player = app.audio;
    const bool steppable = player.state == AudioState::Playing || player.state == AudioState::Paused ||
                           player.state == AudioState::Ended;
    if (!player.media || !have_media(player) || player.video_w <= 0 || player.duration <= 0 || !steppable)
        return;
    if (player.state == AudioState::Playing)
        audio_toggle(app);
    const double step = player.frame_step > 0 ? player.frame_step : kUnknownFrameStep;
    double base = audio_position(app);
    // A step asked for before the last one has shown its picture counts on from that step's
    // target. With a picture at 2.00 and a step of 0.04, two quick steps go to 2.04 and then 2.08.
    if (player.step_target >= 0)
        base = player.step_target;
    else if (player.frame_time >= 0)
        base = player.frame_time;
    const double target = std::max(direction > 0 ? base + step : base - step, 0.0);
    if (target >= player.duration)
        return;
    // A quarter of a frame early, so that the frame due at the target is the next one taken.
    audio_seek(app, std::max(target - step * 0.25, 0.0));
    // Set after the seek, which resets it to -1.
    player.step_target = target;
}

void audio_set_speed(App& app, int percent)
{
    AudioPlayer& player = app.audio;
    // Kept even when nothing is open, since clear_audio_clip carries it over and the next item
    // starts with it.
    player.speed = std::clamp(percent, kSlowest, kFastest);
    const double tempo = player.speed / 100.0;
    if (player.media)
        media_set_tempo(*player.media, tempo, steady_seconds());
    // A reading's clip is given tempo 1, so its output is left alone.
    if (player.out && !speech_active(app))
        player.out->tempo.store(tempo);
    std::string status = "Speed " + media_speed_label(player.speed);
    if (player.speed != 100)
        status += " (same pitch)";
    flash_status(app, status);
}

void audio_set_volume(App& app, float volume)
{
    AudioPlayer& player = app.audio;
    player.volume = std::clamp(volume, 0.0F, 1.0F);
    // During a reading the output has the reading's own volume; the new value is then only stored
    // for later items.
    if (!speech_active(app) && player.out)
        player.out->gain.store(squared(player.volume));
}

void toggle_media_panel(App& app)
{
    if (!app.tool(WindowKind::Media).open)
        open_tool_window(app, WindowKind::Media);
    else
        hide_media_panel(app);
}

void close_media_panel(App& app)
{
    hide_media_panel(app);
}

void shutdown_audio(App& app)
{
    if (app.media_fullscreen)
        toggle_media_fullscreen(app);
    audio_stop(app);
}

}  // namespace quorvel::app
