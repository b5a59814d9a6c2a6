/*
 * Does the player's recurring work each time update_audio is called: it follows drags, takes in
 * finished background work, shows the picture that is due and notices the end of an item or of its
 * section. Local files come in through take_finished_load and are watched by keep_decoded;
 * playbacks come in through take_opened_playback and are watched by keep_playback. Results made by
 * other threads are read after an atomic flag says they are ready, or under the playback's mutex.
 * Finished items are taken in before they are watched, so a newly opened one is looked after in
 * the same call.
 */
#include "app/media/player_upkeep.h"

#include <algorithm>
#include <cstdio>

#include <SDL3/SDL.h>

#include "app/media/marks_and_sections.h"
#include "app/media/media_layout.h"
#include "app/media/media_panel_input.h"
#include "app/media/player_internal.h"
#include "app/media/player_transport.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "app/speech/speech_clips.h"
#include "app/speech/speech_reader.h"
#include "audio/audio_tags_and_names.h"
#include "audio/media_backend.h"

namespace quorvel::app {
namespace {

// Height kept free at the bottom of the main window when the media window is fitted.
constexpr int kTaskbarRoom = 48;

bool left_button_down()
{
    return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0;
}

// Sets only the state and the message. The output, feed and playback stay in the player until it
// is cleared, as a retry through audio_toggle does.
void fail(App& app, std::string reason)
{
    AudioPlayer& player = app.audio;
    player.state = AudioState::Failed;
    player.error = std::move(reason);
    flash_status(app, "Cannot play " + player.title + ": " + player.error);
}

void leave_fullscreen_when_nothing_shows(App& app)
{
    const AudioPlayer& player = app.audio;
    // Loading counts as showing because the video size is not known yet; without it, opening an
    // item in full screen would leave full screen at once.
    const bool shows = app.tool(WindowKind::Media).open && player.state != AudioState::Idle &&
                       (player.video_w > 0 || player.state == AudioState::Loading);
    if (app.media_fullscreen && !shows)
        toggle_media_fullscreen(app);
}

void follow_speech_volume(App& app)
{
    if (!app.speech_volume_drag)
        return;
    if (app.pointer_outside || !panel_usable(app.tool(WindowKind::Speech))) {
        app.speech_volume_drag = false;
        return;
    }
    if (!left_button_down())
        return;
    const SDL_Rect bar = speech_layout(app).volume;
    set_speech_volume(app, static_cast<float>(bar_fraction(bar, static_cast<int>(app.pointer_x))));
}

void follow_drag(App& app)
{
    AudioPlayer& player = app.audio;
    if (player.drag == MediaDrag::None)
        return;
    const int x = static_cast<int>(app.pointer_x);
    if (player.drag == MediaDrag::Seek && speech_active(app)) {
        // The speech panel seeks when the button is let go.
        if (!app.pointer_outside && panel_usable(app.tool(WindowKind::Speech)))
            player.drag_x = x;
        else
            player.drag = MediaDrag::None;
        return;
    }
    // The button is asked for its state, so the drag ends here even if no handler saw the release.
    if (!left_button_down() || (!app.tool(WindowKind::Media).open && !app.media_fullscreen)) {
        player.drag = MediaDrag::None;
        return;
    }
    // A pointer held still applies nothing, which spares a seek in every call.
    if (x != player.drag_x)
        apply_drag(app, x);
}

/// Creates the stream of a new output, and keeps it in the player. False after saying why not.
bool start_output(App& app, std::shared_ptr<AudioShared> out)
{
    std::string error;
    if (!start_audio_stream(*out, &error)) {
        fail(app, "no sound device: " + error);
        return false;
    }
    // Stored only once the stream exists, because an output in the player is enough for
    // have_media. The device is not open yet; that is left to audio_pause or start_playback_sound.
    app.audio.out = std::move(out);
    return true;
}

void report_decoded(const AudioPlayer& player, const AudioDecoder& decoder)
{
    const std::string line =
        "audio: " + player.address + " (" + std::string(audio_format_name(audio_format(decoder))) + ", " +
        std::to_string(audio_rate(decoder)) + " Hz, " + std::to_string(audio_channels(decoder)) + " ch, " +
        format_audio_time(player.duration) + ")\n";
    std::fputs(line.c_str(), stderr);
}

void take_finished_load(App& app)
{
    AudioPlayer& player = app.audio;
    // The acquire makes what the loading thread wrote before raising the flag, the decoder or the
    // error, visible here.
    if (!player.load || !player.load->done.load(std::memory_order_acquire))
        return;
    // Moved out of the player, so the result is taken once and the next call finds no load.
    const std::shared_ptr<AudioLoad> load = std::move(player.load);
    if (!load->decoder) {
        fail(app, load->error);
        return;
    }
    const AudioDecoder& decoder = *load->decoder;
    // An empty title in the file leaves the one given by play_audio.
    if (std::string title = audio_title(decoder); !title.empty())
        player.title = std::move(title);
    const int rate = audio_rate(decoder);
    // 441000 frames at 44100 Hz make 10 s. A rate of 0 gives 0, which stands for an unknown
    // length.
    player.duration = rate > 0 ? static_cast<double>(audio_frames(decoder)) / rate : 0.0;
    player.status = audio_describe(decoder);

    const bool reading = speech_active(app);
    const float volume = reading ? app.speech_volume : player.volume;
    const double tempo = reading ? 1.0 : player.speed / 100.0;
    // This gives the decoder away, so title, length and description have to be read before it.
    // Later uses go through player.out.
    if (!start_output(app, make_decoder_output(std::move(load->decoder), volume * volume, tempo)))
        return;

    if (reading) {
        // The reading's place is a fraction of the clip: 0.25 of 20 s starts at 5 s. Whether it
        // then plays follows the reader, which may have been paused while the clip loaded.
        audio_seek(app, player.duration * app.speech.fraction);
        player.start_at = -1;
        audio_pause(app, !app.speech.playing);
        return;
    }
    if (player.start_at > 0)
        audio_seek(app, player.start_at);
    player.start_at = -1;
    // Opens the device and sets Playing. If no device opens, the state becomes Paused instead,
    // with the clip kept.
    audio_pause(app, false);
    report_decoded(player, *player.out->decoder);
}

/// The media window widens to the video, never narrows, and keeps within the main window.
void fit_window_to_video(App& app)
{
    // The caller must have checked that both video sizes are above 0, as both are divided by.
    // Example: a video of 1920 by 1080 in a main window of 1280 by 800, with the panel's top at
    // 40, 10 and 30 around its area and 100 of other content. The height left is 582, which allows
    // a width of 1034; the cap of 800 is smaller, so the picture becomes 800 by 450 and the window
    // 580 high.
    AudioPlayer& player = app.audio;
    FloatWindow& window = app.tool(WindowKind::Media);
    const MediaLayout layout = media_layout(app, false);
    Rect r = window.geom;
    const int fw = r.w - layout.area.w;
    const int fh = r.h - layout.area.h;
    const int vh_max = app.window_h - kTaskbarRoom - r.y - fh - layout.content_h;
    const int w_for_h = vh_max * player.video_w / player.video_h;
    int cw = std::clamp(player.video_w, 320, 800);
    cw = std::min(cw, app.window_w - 40 - fw);
    cw = std::min(cw, w_for_h);
    // Applied last, so in a small main window this minimum wins over the limits above, even when
    // the height left is negative.
    cw = std::max(cw, 160);
    r.w = std::max(fw + cw, r.w);
    const int vh = cw * player.video_h / player.video_w;
    r.h = vh + layout.content_h + fh;
    // The inner maximum keeps the limit from going below 0, so a window too large for the room
    // starts at the left edge; the next line does the same for the top.
    r.x = std::max(0, std::min(r.x, std::max(app.window_w - r.w, 0)));
    r.y = std::max(0, std::min(r.y, std::max(app.window_h - kTaskbarRoom - r.h, 0)));
    window.geom = r;
}

std::string cache_note(const AudioPlayer& player, bool builtin)
{
    // A feed that was told to stop counts as no feed.
    if (!player.feed || player.feed->stop.load())
        return "";
    if (!builtin)
        return ", through the media cache";
    return feed_complete(*player.feed) ? ", from the media cache" : ", streaming";
}

void start_playback_sound(App& app)
{
    AudioPlayer& player = app.audio;
    auto out = make_playback_output(player.media, player.volume * player.volume);
    if (!start_output(app, std::move(out)))
        return;
    std::string error;
    // Either failure in this function ends in Failed, which the caller has to look at before it
    // goes on.
    if (!open_audio_device(*player.out, &error))
        fail(app, "no sound device: " + error);
}

void take_opened_playback(App& app)
{
    AudioPlayer& player = app.audio;
    // The state leaves Loading below, on success and on failure, so each playback is taken once.
    // The opened flag does not mean success; failed tells that.
    if (!player.media || player.state != AudioState::Loading || !player.media->opened.load())
        return;
    MediaInfo info;
    {
        const std::scoped_lock lock(player.media->mutex);
        if (player.media->failed) {
            if (player.feed)
                player.feed->stop.store(true);
            std::string error = player.media->error;
            fail(app, std::move(error));
            return;
        }
        // A copy, so that the rest can work without holding the lock.
        info = player.media->info;
    }
    if (!info.title.empty())
        player.title = info.title;
    player.duration = info.duration;
    player.status = info.description;
    // The playback was started without the chosen speed, so it is told now, before its clock is
    // let go.
    media_set_tempo(*player.media, player.speed / 100.0, steady_seconds());

    if (info.has_audio) {
        start_playback_sound(app);
        if (player.state == AudioState::Failed)
            return;
    }
    if (info.has_video) {
        player.video_w = info.width;
        player.video_h = info.height;
        // 25 pictures a second give a step of 0.04. Without a rate the step stays 0 until
        // note_frame_gap measures one.
        if (info.fps > 0)
            player.frame_step = 1 / info.fps;
        // A docked window or a full screen keeps its size. The size test also protects the
        // divisions in fit_window_to_video.
        if (info.width > 0 && info.height > 0 && app.tool(WindowKind::Media).dock == Dock::Floating &&
            !app.media_fullscreen)
            fit_window_to_video(app);
    }
    media_set_paused(*player.media, false, steady_seconds());
    // Set before the seek: while the state is Loading, have_media refuses a playback without an
    // output, and a silent video would ignore its start time.
    player.state = AudioState::Playing;
    if (player.start_at > 0)
        audio_seek(app, player.start_at);
    player.start_at = -1;

    const std::string source = info.builtin ? "built-in" : media_backend_name();
    const std::string line = "media: " + player.address + " (" + player.status + ", " +
                             format_audio_time(player.duration) + ", " + source +
                             cache_note(player, info.builtin) + ")\n";
    std::fputs(line.c_str(), stderr);
}

void note_frame_gap(AudioPlayer& player, double time, double fps)
{
    if (player.frame_time >= 0) {
        const double gap = time - player.frame_time;
        // Measured only when the stream names no rate. Gaps outside these bounds, such as those of
        // long seeks, are ignored, and the smallest is kept: after 0.04, a skipped picture's gap
        // of 0.08 changes nothing.
        if (gap > 0.001 && gap < 0.5 && !(fps > 0))
            player.frame_step = player.frame_step > 0 ? std::min(player.frame_step, gap) : gap;
    }
    player.frame_time = time;
    // The picture has arrived, so the next step counts from its time instead of the target.
    player.step_target = -1;
}

void upload_frame(App& app, VideoFrame frame)
{
    AudioPlayer& player = app.audio;
    const int w = frame.width;
    const int h = frame.height;
    // The texture is kept while the size stays the same. If creating one fails, the sizes stay 0
    // and the next picture tries again.
    if (!player.texture || player.texture_w != w || player.texture_h != h) {
        player.texture.reset(
            SDL_CreateTexture(app.sdl_renderer, SDL_PIXELFORMAT_IYUV, SDL_TEXTUREACCESS_STREAMING, w, h));
        player.texture_w = player.texture ? w : 0;
        player.texture_h = player.texture ? h : 0;
        if (!player.texture) {
            std::fprintf(stderr, "media: no video texture: %s\n", SDL_GetError());
            return;
        }
    }
    // Three planes lie one after another: Y at full size, then U and V at half size, rounded up.
    // For 5 by 3 that is 15 bytes, then 6 and 6, so 27 in all.
    const auto luma = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    const int chroma_pitch = (w + 1) / 2;
    const auto chroma = static_cast<std::size_t>((h + 1) / 2) * static_cast<std::size_t>(chroma_pitch);
    // A buffer too short for its stated size is dropped, since SDL would read past its end.
    if (frame.data.size() < luma + 2 * chroma)
        return;
    const std::uint8_t* y = frame.data.data();
    SDL_UpdateYUVTexture(player.texture.get(), nullptr, y, w, y + luma, chroma_pitch, y + luma + chroma,
                         chroma_pitch);
}

void show_due_frame(App& app)
{
    AudioPlayer& player = app.audio;
    MediaPlayback& media = *player.media;
    const double clock = media_clock(media, steady_seconds());
    media_take_frame(media, clock, player.frame);
    if (player.frame.width <= 0 || player.frame.height <= 0)
        return;
    VideoFrame frame = std::move(player.frame);
    // Emptied after each take, so a positive size above means that a picture came in during this
    // call.
    player.frame = VideoFrame{};
    double fps = 0;
    {
        const std::scoped_lock lock(media.mutex);
        fps = media.info.fps;
    }
    note_frame_gap(player, frame.time, fps);
    upload_frame(app, std::move(frame));
}

void end_playback(App& app)
{
    AudioPlayer& player = app.audio;
    MediaPlayback& media = *player.media;
    bool failed = false;
    {
        const std::scoped_lock lock(media.mutex);
        failed = media.failed;
    }
    // A failed playback is not looped, as it would be sought again and again without getting
    // further.
    if (!failed && player.loop) {
        audio_seek(app, player.section ? player.section_a : 0);
        return;
    }
    if (player.out)
        close_audio_device(*player.out);
    media_set_paused(media, true, steady_seconds());
    // The mutex was let go while the device was closed and the clock paused, so failed is read
    // again to choose the final state.
    const std::scoped_lock lock(media.mutex);
    if (media.failed) {
        if (player.feed)
            player.feed->stop.store(true);
        player.state = AudioState::Failed;
        player.error = media.error;
    } else {
        player.state = AudioState::Ended;
    }
}

void keep_playback(App& app)
{
    AudioPlayer& player = app.audio;
    if (!player.media || !have_media(player))
        return;
    {
        const std::scoped_lock lock(player.media->mutex);
        // The length may become known, or change, after opening; 0 leaves the last known one.
        if (player.media->info.duration > 0)
            player.duration = player.media->info.duration;
    }
    // Done in every state that have_media accepts, paused included, so that a seek or a single
    // step shows its picture.
    if (player.video_w > 0)
        show_due_frame(app);
    if (player.state == AudioState::Playing && media_finished(*player.media))
        end_playback(app);
}

/// False when the item has ended and the frame's upkeep is over.
bool keep_decoded(App& app)
{
    AudioPlayer& player = app.audio;
    if (player.media || !player.out || player.state != AudioState::Playing || !player.out->ended.load())
        return true;
    // The loop setting belongs to media items; a reading's clip ends even when it is on.
    if (player.loop && !speech_active(app)) {
        audio_seek(app, player.section ? player.section_a : 0);
        return true;
    }
    close_audio_device(*player.out);
    player.state = AudioState::Ended;
    return false;
}

/// Pauses, or loops, when the position has crossed B since the last frame.
void watch_section(App& app)
{
    AudioPlayer& player = app.audio;
    if (player.state != AudioState::Playing || (!player.media && !player.out))
        return;
    const double pos = audio_position(app);
    const double prev = player.last_position;
    // Updated before the tests below, so that ending a drag or setting a section later does not
    // compare with an old position.
    player.last_position = pos;
    // With B at 10, going from 9.98 to 10.01 crosses, and from 10.01 to 10.05 does not, so playing
    // on beyond B is possible. A previous position below 0 means that none was seen yet.
    const bool crossed = prev >= 0 && prev < player.section_b && pos >= player.section_b;
    if (!player.section || player.drag == MediaDrag::Seek || !crossed)
        return;
    if (player.loop) {
        audio_seek(app, player.section_a);
    } else {
        audio_toggle(app);
        // Makes the next play start from A; a seek in between clears it.
        player.section_paused = true;
    }
}

}  // namespace

void update_audio(App& app)
{
    leave_fullscreen_when_nothing_shows(app);
    update_media_marks(app);
    follow_speech_volume(app);
    follow_drag(app);
    take_finished_load(app);
    take_opened_playback(app);
    keep_playback(app);
    // An item that has just ended skips the look for B.
    if (!keep_decoded(app))
        return;
    watch_section(app);
}

}  // namespace quorvel::app
