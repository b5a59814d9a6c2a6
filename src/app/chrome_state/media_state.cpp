/*
 * Reports the audio and video player and the read-aloud speech to the chrome. fill_playback_state
 * covers the running controls and fill_media_menu the context menu, where a chain of tests picks
 * at most one of the rate, voice, speed and time menus. The speech title, address and text flag
 * are set before that choice and do not depend on it. Both functions only read the App.
 */
#include "app/chrome_state/state_areas.h"
#include "audio/audio_tags_and_names.h"
#include "audio/media_addresses.h"
#include "foundation/text.h"

namespace quorvel::app {
namespace {

void fill_voice_menu(const App& app, UiMediaMenuState& state)
{
    const SpeechVoiceLoad* const load = app.media_menu.voices.get();
    state.menu_voices = true;
    state.menu_voice = app.view_settings.speech_voice;
    state.menu_author_voices = app.view_settings.speech_author_voices;
    // A load that does not exist yet counts as loading as well, so that an empty list is not
    // reported as its result. The error and the names are read only once done is set.
    state.menu_voices_loading = !load || !load->done;
    if (!state.menu_voices_loading) {
        state.menu_voices_error = load->error;
        state.menu_voice_names = load->voices;
    }
}

// Expects the start of the range to lie before its end, which fill_time_menu checks before the
// call.
void fill_section(const MediaMenu& menu, const AudioPlayer& player, UiMediaMenuState& state)
{
    state.menu_media_section = concat({format_audio_time(menu.from), "–", format_audio_time(menu.to)});
    state.menu_media_section_bookmarked = !menu.section_label.empty();
    // Compared as addresses, which round to tenths of a second as a bookmarked section does.
    state.menu_media_section_is_ab =
        player.section && media_range_address("", player.section_a, player.section_b) ==
                              media_range_address("", menu.from, menu.to);
}

void fill_time_menu(const MediaState& media, UiMediaMenuState& state)
{
    const AudioPlayer& player = media.audio;
    const MediaMenu& menu = media.media_menu;
    state.menu_speed = player.speed;
    state.menu_media_title = player.title;
    state.menu_media_time = format_audio_time(menu.time);
    state.menu_media_time_bookmarked = !menu.time_label.empty();
    state.menu_media_file_bookmarked = !player.file_bookmark.empty();
    // Seeking needs a known length and a player that is past loading. A failed file can still get
    // this menu, but is reported as not seekable.
    state.menu_media_seekable =
        player.duration > 0 && player.state != AudioState::Loading && player.state != AudioState::Failed;
    state.menu_media_ab = player.section;
    state.menu_media_loop = player.loop;
    state.menu_media_video = player.video_w > 0;
    state.menu_media_fullscreen = media.media_fullscreen;
    state.menu_media_controls_hidden = media.media_controls_hidden;
    // An empty or reversed range means that there is no section, and the section fields are left
    // as they were.
    if (menu.from < menu.to)
        fill_section(menu, player, state);
}

}  // namespace

void fill_playback_state(const App& app, UiPlaybackState& state)
{
    const AudioPlayer& player = app.audio;
    // While there is a reading, the player plays its clips.
    const bool reading = !app.speech.sentences.empty();
    state.speech_active = reading;
    state.speech_playing = app.speech.playing;
    // The media flags stay off during a reading, even while the player itself is busy with the
    // clips.
    state.media_loaded = !reading && player.state != AudioState::Idle;
    state.media_playing = !reading && player.state == AudioState::Playing;
    state.media_has_video = player.video_w > 0;
    state.media_ab_markers = player.section;
    state.media_loop = player.loop;
    state.media_speed = player.speed;
    state.video_fullscreen = app.media_fullscreen;
    state.player_controls_hidden = app.media_controls_hidden;
}

void fill_media_menu(const App& app, UiMediaMenuState& state)
{
    state.menu_speech_title = app.speech.title;
    state.menu_speech_address = app.speech.address;
    state.menu_speech_text_shown = !app.speech.sentences.empty() && !app.view_settings.speech_follow;

    const MediaMenu& menu = app.media_menu;
    // The rate and voice menus apply only while the Speech window is open. Otherwise a setting
    // left in the menu is read as None, so that the chain below can go on to the speed and time
    // menus.
    const auto setting = app.tool(WindowKind::Speech).open ? menu.settings : MediaMenu::Speech::None;
    if (setting == MediaMenu::Speech::Rate) {
        state.menu_speech_rate = app.view_settings.speech_rate;
    } else if (setting == MediaMenu::Speech::Voice) {
        fill_voice_menu(app, state);
    } else if (menu.speed_menu && (app.tool(WindowKind::Media).open || app.media_fullscreen)) {
        state.menu_speed_only = true;
        state.menu_speed = app.audio.speed;
    } else if (menu.has_time && app.audio.state != AudioState::Idle) {
        fill_time_menu(app, state);
    }
}

}  // namespace quorvel::app
