/*
 * Turns pointer and keyboard input on the media panel, and on its full-screen view, into player
 * actions, and supplies the hover texts. A pointer position is resolved in one place:
 * media_part_at maps it onto a freshly computed layout, and both clicks and hover texts work from
 * the part it returns. A press on a bar or a marker tab records a drag kind in app.audio, and
 * apply_drag reads that kind to decide what the pointer's x changes. The panel and full screen
 * have separate key entry points that share one key table, while media_fullscreen decides which of
 * the two accepts the event.
 */
#include "app/media/media_panel_input.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include <SDL3/SDL.h>

#include "app/media/marks_and_sections.h"
#include "app/media/media_layout.h"
#include "app/media/media_panel_drawing.h"
#include "app/media/player_internal.h"
#include "app/media/player_transport.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "app/speech/speech_clips.h"
#include "app/speech/speech_panel_internal.h"
#include "app/speech/speech_reader.h"
#include "app/windows/window_hit_test.h"
#include "audio/audio_tags_and_names.h"
#include "audio/media_addresses.h"
#include "audio/media_speed.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

// In pixels, and exclusive: the search keeps only distances below this, so a tick 4 pixels away is
// found and one 5 pixels away is not.
constexpr int kMarkReach = 5;
constexpr Ticks kDoubleClickMs = 399;
// The hover texts for Back and Forward spell out 10 and 30 seconds themselves, so a change here
// needs the same change in part_hover.
constexpr double kBackSeconds = 10;
constexpr double kForwardSeconds = 30;

// A mark counts as a section only when its end lies after its start; a negative end or one equal
// to the start makes it a point.
bool is_point(const MediaMark& mark)
{
    return !(mark.end > mark.start);
}

// Rounds to the nearest pixel: a fraction of 0.25 on a bar at x 100 with width 200 gives 150.
int tick_x(const SDL_Rect& bar, double time, double duration)
{
    return bar.x + static_cast<int>(std::lround(time_fraction(time, duration) * bar.w));
}

// Gives a thin bar a larger target, 2 pixels more at each side and 6 more above and below. A bar
// without width is returned unchanged, since widening it would create a 4-pixel target for
// something that is not laid out.
SDL_Rect widened(SDL_Rect rect)
{
    if (rect.w <= 0)
        return rect;
    return {rect.x - 2, rect.y - 6, rect.w + 4, rect.h + 12};
}

std::optional<MediaPart> button_at(const MediaLayout& layout, int x, int y)
{
    const std::pair<const SDL_Rect*, MediaPart> buttons[] = {
        {&layout.follow, MediaPart::Follow},   {&layout.speech_speed, MediaPart::SpeechSpeed},
        {&layout.voice, MediaPart::Voice},     {&layout.fullscreen, MediaPart::Fullscreen},
        {&layout.back, MediaPart::Back},       {&layout.play, MediaPart::PlayPause},
        {&layout.forward, MediaPart::Forward}, {&layout.stop, MediaPart::Stop},
        {&layout.ab, MediaPart::Section},      {&layout.loop, MediaPart::Loop},
        {&layout.speed, MediaPart::Speed},     {&layout.bookmark, MediaPart::Bookmark},
    };
    for (const auto& [rect, part] : buttons)
        if (contains(*rect, x, y))
            return part;
    return std::nullopt;
}

// The two tabs overlap when A and B are close in time. The tab whose centre is nearer then wins,
// and a tie goes to B: with centres at 100 and 106, x 102 picks A and x 103 picks B.
std::optional<MediaPart> tab_at(const MediaLayout& layout, int x, int y)
{
    const bool in_a = contains(layout.tab_a, x, y);
    const bool in_b = contains(layout.tab_b, x, y);
    if (in_a && in_b) {
        const int to_a = std::abs(x - (layout.tab_a.x + layout.tab_a.w / 2));
        const int to_b = std::abs(x - (layout.tab_b.x + layout.tab_b.w / 2));
        return to_a < to_b ? MediaPart::MarkA : MediaPart::MarkB;
    }
    if (in_a)
        return MediaPart::MarkA;
    if (in_b)
        return MediaPart::MarkB;
    return std::nullopt;
}

const FloatWindow& panel_window(const App& app, bool speech)
{
    return app.tool(speech ? WindowKind::Speech : WindowKind::Media);
}

// The speech panel has no full-screen form, so its layout follows the ordinary window rules even
// while the flag is set.
bool fullscreen_for(const App& app, const MediaLayout& layout)
{
    return !layout.speech && app.media_fullscreen;
}

// Loaded speech is tested first because its time comes from speech_duration, not from the player.
// After that a nearby mark wins over the plain time under the pointer, matching what a press there
// would seek to. With no known duration the text is empty.
std::string seek_hover(App& app, const MediaLayout& layout, const AudioPlayer& player, int x)
{
    const double f = bar_fraction(layout.seek, x);
    if (layout.speech && !app.speech.sentences.empty())
        return "Go to about " + format_audio_time(f * speech_duration(app));
    if (const MediaMark* mark = mark_near(player, layout.seek, x)) {
        if (is_point(*mark))
            return "Bookmark at " + format_audio_time(mark->start) + " (right-click: bookmark menu)";
        return "Bookmarked section " + section_text(mark->start, mark->end) + " (right-click: bookmark menu)";
    }
    if (have_media(player) && player.duration > 0)
        return "Go to " + format_audio_time(f * player.duration) + " (right-click: bookmark menu)";
    return "";
}

std::string video_hover(const App& app, const AudioPlayer& player)
{
    std::string text = player.state == AudioState::Playing ? "Click to pause" : "Click to play";
    text += app.media_fullscreen ? ", double-click to leave fullscreen" : ", double-click for fullscreen";
    if (app.media_controls_hidden && !app.media_fullscreen && player.video_w > 0)
        text += " (H: show the controls)";
    return text;
}

std::string play_hover(const App& app, const AudioPlayer& player, bool speech)
{
    // Speech can be playing while the player's own state says otherwise, so the speech panel
    // checks both.
    if (player.state == AudioState::Playing || (speech && app.speech.playing))
        return "Pause";
    return player.state == AudioState::Failed ? "Try again" : "Play";
}

std::string loop_hover(const AudioPlayer& player)
{
    std::string text = player.loop ? "Loop on: " : "Loop: ";
    text += player.section ? "the section " + section_text(player.section_a, player.section_b)
                           : std::string("the whole file");
    if (player.loop)
        text += " (click: off)";
    return text;
}

std::string part_hover(App& app, const MediaLayout& layout, MediaPart part, int x)
{
    const AudioPlayer& player = panel_audio(app, layout.speech);
    switch (part) {
    case MediaPart::Video: return video_hover(app, player);
    case MediaPart::Back: return "Back 10 seconds";
    case MediaPart::PlayPause: return play_hover(app, player, layout.speech);
    case MediaPart::Forward: return "Forward 30 seconds";
    case MediaPart::Stop: return "Stop";
    case MediaPart::Section:
        if (player.section)
            return "A-B markers on, " + section_text(player.section_a, player.section_b) + " (click: off)";
        return "A-B markers: mark a section to loop, bookmark or copy";
    case MediaPart::Loop: return loop_hover(player);
    case MediaPart::Seek: return seek_hover(app, layout, player, x);
    case MediaPart::Volume: {
        // Speech keeps its own volume, separate from the player's; both are fractions, so 0.45
        // reads as 45%.
        const float volume = layout.speech ? app.speech_volume : player.volume;
        return "Volume " + std::to_string(std::lroundf(volume * 100)) + "%";
    }
    case MediaPart::Bookmark: return "This file is bookmarked";
    case MediaPart::MarkA: return "A at " + format_audio_time(player.section_a) + " (drag to move)";
    case MediaPart::MarkB: return "B at " + format_audio_time(player.section_b) + " (drag to move)";
    case MediaPart::Fullscreen: return app.media_fullscreen ? "Leave fullscreen (Esc)" : "Fullscreen (F)";
    case MediaPart::Speed:
        return "Playback speed " + media_speed_label(player.speed) +
               ", same pitch (] faster, [ slower, Backspace normal)";
    case MediaPart::SpeechSpeed: return "Change speech speed";
    case MediaPart::Voice: return "Choose a speech voice";
    case MediaPart::Follow: return follow_hover(app);
    case MediaPart::None: break;
    }
    return "";
}

// Playback toggles at once on each press instead of waiting to see whether a second one follows,
// so a double-click calls audio_toggle twice and then switches full screen.
void click_video(App& app)
{
    audio_toggle(app);
    const Ticks now = now_ticks();
    // Zero means that no first click is pending. A second click 399 ms later still counts, one
    // after 400 ms starts a new pair. Clearing the time on a match keeps a third quick click from
    // switching again.
    if (app.media_video_click != 0 && now - app.media_video_click <= kDoubleClickMs) {
        app.media_video_click = 0;
        toggle_media_fullscreen(app);
    } else {
        app.media_video_click = now;
    }
}

void press_seek_bar(App& app, const MediaLayout& layout, int x)
{
    AudioPlayer& player = app.audio;
    if (!have_media(player) || player.duration <= 0)
        return;
    // Must be set before apply_drag, which chooses its action from player.drag and would otherwise
    // not seek.
    player.drag = MediaDrag::Seek;
    const MediaMark* mark = mark_near(player, layout.seek, x);
    if (!mark) {
        apply_drag(app, x);
        return;
    }
    // Copied so that the calls below do not depend on a pointer into player.marks.
    const MediaMark chosen = *mark;
    // Pressing the start of a bookmarked section also makes it the active A-B section, cut off at
    // the end of the file: 50 to 130 in a file of 120 seconds becomes 50 to 120.
    if (!is_point(chosen))
        set_section(player, chosen.start, std::min(chosen.end, player.duration));
    audio_seek(app, chosen.start);
    // Only the pointer position is recorded here. Going through apply_drag would replace the
    // mark's exact start with the time under the pointer, which can be a few pixels off.
    player.drag_x = x;
}

// Volume jumps to the pointer at once. A marker tab stays put on the press, because a tab is wider
// than the point it marks and an off-centre click would otherwise shift its time.
void press_drag(App& app, MediaDrag drag, int x)
{
    app.audio.drag = drag;
    if (drag == MediaDrag::Volume)
        apply_drag(app, x);
    else
        app.audio.drag_x = x;
}

void open_speed_menu(App& app, const SDL_Rect& speed)
{
    // Starts from a blank menu so that times and labels from an earlier right-click do not carry
    // over into the speed menu.
    app.media_menu = MediaMenu{};
    app.media_menu.speed_menu = true;
    app.ui->open_context_menu(PointMenu::Media, static_cast<float>(speed.x),
                              static_cast<float>(speed.y + speed.h));
}

/// The point mark at the menu's time, as its address would name it.
std::string time_label_at(const AudioPlayer& player, double time)
{
    std::string label;
    // Times are compared as address text rather than as doubles, so two values that are written
    // the same way match. If several marks match, the last one supplies the label.
    const std::string wanted = media_time_address("", time);
    for (const MediaMark& mark : player.marks)
        if (mark.end < 0 && media_time_address("", mark.start) == wanted)
            label = mark.address;
    return label;
}

// Fills in the section the menu will act on. A bookmarked section under the pointer comes first,
// then the player's active A-B section; with neither, the section fields keep the values of a new
// menu.
void section_context(MediaMenu& menu, const AudioPlayer& player, const MediaLayout& layout, bool on_bar,
                     int x)
{
    const MediaMark* best = nullptr;
    if (on_bar) {
        for (const MediaMark& mark : player.marks) {
            if (is_point(mark))
                continue;
            // Two pixels of slack at each end keep a very short section reachable on a long file.
            const int from = tick_x(layout.seek, mark.start, player.duration) - 2;
            const int to = tick_x(layout.seek, mark.end, player.duration) + 2;
            // The shortest section under the pointer wins, so nested ones stay reachable: with 10
            // to 60 and 20 to 30, a click at 25 picks 20 to 30. Of two equally long ones the
            // earlier in the list stays.
            if (x >= from && x <= to && (!best || mark.end - mark.start < best->end - best->start))
                best = &mark;
        }
    }
    if (best) {
        menu.from = best->start;
        menu.to = best->end;
        menu.section_label = best->address;
        return;
    }
    if (!player.section || player.duration <= 0 || !settled(player))
        return;
    menu.from = player.section_a;
    menu.to = player.section_b;
    // An active section that matches a bookmarked one takes over that mark's address as its label,
    // again compared as address text.
    const std::string wanted = media_range_address("", player.section_a, player.section_b);
    for (const MediaMark& mark : player.marks)
        if (!is_point(mark) && media_range_address("", mark.start, mark.end) == wanted)
            menu.section_label = mark.address;
}

// The target is not clamped here: at 4 seconds, a step of -10 asks audio_seek for -6.
void seek_by(App& app, double delta)
{
    if (have_media(app.audio))
        audio_seek(app, audio_position(app) + delta);
}

void speed_step(App& app, int direction)
{
    audio_set_speed(app, media_speed_step(app.audio.speed, direction));
}

// Goes to one second before the end so that there is still something to play; a file shorter than
// a second goes to 0. Without a known duration the key is reported as not taken.
bool end_key(App& app)
{
    const double duration = app.audio.duration;
    if (duration <= 0)
        return false;
    if (have_media(app.audio))
        audio_seek(app, std::max(0.0, duration - 1));
    return true;
}

bool ctrl_or_alt(SDL_Keymod modifiers)
{
    return (modifiers & (SDL_KMOD_CTRL | SDL_KMOD_ALT)) != 0;
}

void fullscreen_press(App& app, const SDL_MouseButtonEvent& button)
{
    const int x = static_cast<int>(button.x);
    const int y = static_cast<int>(button.y);
    app.pointer_x = static_cast<float>(x);
    app.pointer_y = static_cast<float>(y);
    const MediaLayout layout = media_layout(app, false);
    // Read before the activity time is refreshed, so it describes what the user saw when pressing
    // rather than the result of this press.
    const bool hidden = !controls_shown(app, layout);
    app.media_last_activity = steady_seconds();
    // Applies only inside the controls' area; a press on the rest of the picture acts at once even
    // while the controls are hidden.
    if (hidden && contains(layout.controls, x, y)) {
        // The first left press only brings the controls back.
        if (button.button == SDL_BUTTON_RIGHT)
            right_click_media_panel(app, x, y);
        return;
    }
    if (button.button == SDL_BUTTON_LEFT)
        click_media_panel(app, x, y);
    else if (button.button == SDL_BUTTON_RIGHT)
        right_click_media_panel(app, x, y);
}

// Returns whether the key was used. A key that belongs to the player returns true even when there
// is nothing to seek in, so it is not passed on; Escape and F11 are left alone unless they have
// full screen to leave.
bool player_key(App& app, SDL_Keycode key, SDL_Keymod modifiers)
{
    const bool shift = (modifiers & SDL_KMOD_SHIFT) != 0;
    const double step = shift ? 60 : 10;
    AudioPlayer& player = app.audio;
    switch (key) {
    case SDLK_SPACE:
    case SDLK_K:
    case SDLK_P: audio_toggle(app); return true;
    case SDLK_J:
    case SDLK_LEFT: seek_by(app, -step); return true;
    case SDLK_L:
    case SDLK_RIGHT: seek_by(app, step); return true;
    case SDLK_HOME:
        if (have_media(player))
            audio_seek(app, 0);
        return true;
    case SDLK_END: return end_key(app);
    case SDLK_UP: audio_set_volume(app, player.volume + 0.1F); return true;
    case SDLK_DOWN: audio_set_volume(app, player.volume - 0.1F); return true;
    // Any volume above 0 goes to 0, and 0 goes to full; the earlier level is not remembered.
    case SDLK_M: audio_set_volume(app, player.volume > 0 ? 0.0F : 1.0F); return true;
    case SDLK_LEFTBRACKET: speed_step(app, -1); return true;
    case SDLK_RIGHTBRACKET: speed_step(app, 1); return true;
    case SDLK_COMMA:
        if (shift)
            speed_step(app, -1);
        else
            audio_step_frame(app, -1);
        return true;
    case SDLK_PERIOD:
        if (shift)
            speed_step(app, 1);
        else
            audio_step_frame(app, 1);
        return true;
    // On keyboards where < and > share one key, Shift turns "slower" into "faster", like Shift
    // with comma and period above.
    case SDLK_LESS: speed_step(app, shift ? 1 : -1); return true;
    case SDLK_BACKSPACE: audio_set_speed(app, 100); return true;
    case SDLK_F: toggle_media_fullscreen(app); return true;
    case SDLK_H:
        if (app.media_fullscreen)
            return false;
        toggle_media_controls(app);
        return true;
    case SDLK_ESCAPE:
    case SDLK_F11:
        if (!app.media_fullscreen)
            return false;
        toggle_media_fullscreen(app);
        return true;
    default: return false;
    }
}

}  // namespace

// Returns the mark whose start is nearest to x, or null when none is in reach or the player has no
// settled duration. Sections are found by their start only, and a tie keeps the earlier mark. The
// result points into player.marks, so it must not be kept across a change to that list.
const MediaMark* mark_near(const AudioPlayer& player, const SDL_Rect& bar, int x)
{
    if (player.duration <= 0 || !settled(player))
        return nullptr;
    const MediaMark* best = nullptr;
    int best_distance = kMarkReach;
    for (const MediaMark& mark : player.marks) {
        const int distance = std::abs(tick_x(bar, mark.start, player.duration) - x);
        if (distance < best_distance) {
            best = &mark;
            best_distance = distance;
        }
    }
    return best;
}

MediaPart media_part_at(App& app, const MediaLayout& layout, int x, int y)
{
    if (!contains(layout.area, x, y))
        return MediaPart::None;
    const FloatWindow& window = panel_window(app, layout.speech);
    if (fullscreen_for(app, layout)) {
        // With the controls hidden the whole area acts as video, so buttons that are not drawn
        // cannot be hit.
        if (!controls_shown(app, layout))
            return MediaPart::Video;
    } else {
        if (!panel_usable(window))
            return MediaPart::None;
        if (!layout.speech && media_bare(app))
            return MediaPart::Video;
    }
    // The order settles overlaps. Buttons and tabs are tested before the bars, because the bars
    // are widened and would otherwise take presses meant for their neighbours; the video comes
    // last and leaves out the controls' area.
    if (const auto part = button_at(layout, x, y))
        return *part;
    if (const auto tab = tab_at(layout, x, y))
        return *tab;
    if (contains(widened(layout.seek), x, y))
        return MediaPart::Seek;
    if (contains(widened(layout.volume), x, y))
        return MediaPart::Volume;
    if (contains(layout.video, x, y) && !contains(layout.controls, x, y))
        return MediaPart::Video;
    return MediaPart::None;
}

// Applies the drag in progress for pointer position x. The layout is computed anew on each call,
// so the bars are used where they are now, not where they were at the press.
void apply_drag(App& app, int x)
{
    AudioPlayer& player = app.audio;
    const MediaLayout layout = media_layout(app, false);
    switch (player.drag) {
    case MediaDrag::Seek:
        if (player.duration > 0)
            audio_seek(app, bar_fraction(layout.seek, x) * player.duration);
        break;
    case MediaDrag::Volume:
        player.volume = static_cast<float>(bar_fraction(layout.volume, x));
        // The slider position is squared to get the gain, so half way gives 0.25. While speech is
        // loaded only the stored volume changes and the output is left alone.
        if (app.speech.sentences.empty() && player.out)
            player.out->gain.store(player.volume * player.volume);
        break;
    case MediaDrag::MarkA:
        if (player.section && player.duration > 0)
            player.section_a = std::min(bar_fraction(layout.seek, x) * player.duration,
                                        std::max(0.0, player.section_b - 0.2));
        break;
    case MediaDrag::MarkB:
        if (player.section && player.duration > 0) {
            const double least = player.section_a + 0.2;
            // std::clamp needs its upper bound to be no lower than its lower one. In a file of 0.1
            // seconds with A at 0, the lower bound is 0.2, so the upper bound is raised to 0.2 as
            // well.
            player.section_b = std::clamp(bar_fraction(layout.seek, x) * player.duration, least,
                                          std::max(player.duration, least));
            // When B is pulled back past the playback position, the position moves just inside the
            // section: B at 40 gives 39.999.
            if (audio_position(app) > player.section_b)
                player.last_position = player.section_b - 0.001;
        }
        break;
    case MediaDrag::None: break;
    }
    player.drag_x = x;
}

std::string media_panel_hover(App& app, int x, int y)
{
    // Full screen covers the other windows, so the media window is used directly instead of the
    // one found under the pointer.
    const FloatWindow* window = app.media_fullscreen ? &app.tool(WindowKind::Media) : float_at(app, x, y);
    if (!window || (window->kind != WindowKind::Media && window->kind != WindowKind::Speech))
        return "";
    const MediaLayout layout = media_layout(app, window->kind == WindowKind::Speech);
    return part_hover(app, layout, media_part_at(app, layout, x, y), x);
}

void click_media_panel(App& app, int x, int y)
{
    const MediaLayout layout = media_layout(app, false);
    const MediaPart part = media_part_at(app, layout, x, y);
    // While speech is loaded the media transport is out of action and only the volume bar
    // responds.
    if (!app.speech.sentences.empty()) {
        if (part == MediaPart::Volume)
            press_drag(app, MediaDrag::Volume, x);
        return;
    }
    switch (part) {
    case MediaPart::Video: click_video(app); break;
    case MediaPart::Back: seek_by(app, -kBackSeconds); break;
    case MediaPart::PlayPause: audio_toggle(app); break;
    case MediaPart::Forward: audio_skip(app, kForwardSeconds); break;
    case MediaPart::Stop: audio_stop(app); break;
    case MediaPart::Section: audio_toggle_ab(app); break;
    case MediaPart::Loop: audio_toggle_loop(app); break;
    case MediaPart::Seek: press_seek_bar(app, layout, x); break;
    case MediaPart::Volume: press_drag(app, MediaDrag::Volume, x); break;
    case MediaPart::MarkA: press_drag(app, MediaDrag::MarkA, x); break;
    case MediaPart::MarkB: press_drag(app, MediaDrag::MarkB, x); break;
    case MediaPart::Fullscreen: toggle_media_fullscreen(app); break;
    case MediaPart::Speed: open_speed_menu(app, layout.speed); break;
    default: break;
    }
}

// Returns true when the click belongs to the panel, even if no menu opens because nothing is
// loaded; false leaves it to other handlers.
bool right_click_media_panel(App& app, int x, int y)
{
    if (!app.media_fullscreen && !panel_usable(app.tool(WindowKind::Media)))
        return false;
    const MediaLayout layout = media_layout(app, false);
    if (!contains(layout.area, x, y))
        return false;
    AudioPlayer& player = app.audio;
    if (player.state == AudioState::Idle || player.address.empty())
        return true;

    // Must come before the lookups below, which take their times and labels from player.marks.
    update_media_marks(app);
    app.media_menu = MediaMenu{};
    MediaMenu& menu = app.media_menu;
    menu.has_time = true;
    // Away from the bar the menu acts on the playback position. On the bar this is replaced by a
    // nearby mark's start, or else by the time under the pointer.
    menu.time = audio_position(app);
    const bool on_bar =
        media_part_at(app, layout, x, y) == MediaPart::Seek && player.duration > 0 && settled(player);
    if (on_bar) {
        if (const MediaMark* mark = mark_near(player, layout.seek, x)) {
            menu.time = mark->start;
            menu.time_label = mark->address;
        } else {
            menu.time = bar_fraction(layout.seek, x) * player.duration;
        }
    }
    // The chosen time may still coincide with a point bookmark, for example when playback stands
    // exactly on one, and then the menu gets that label.
    if (menu.time_label.empty())
        menu.time_label = time_label_at(player, menu.time);
    section_context(menu, player, layout, on_bar, x);
    app.ui->open_context_menu(PointMenu::Media, static_cast<float>(x), static_cast<float>(y));
    return true;
}

// Handles keys for whichever of the two panels has the key focus. Full screen is excluded because
// media_fullscreen_event takes its keys, and combinations with Ctrl or Alt are left to other
// shortcuts.
bool media_panel_key(App& app, const SDL_KeyboardEvent& event)
{
    if (app.media_fullscreen || app.key_focus != KeyFocus::OtherTool || ctrl_or_alt(event.mod))
        return false;
    bool taken = false;
    if (app.key_focus_kind == WindowKind::Media) {
        if (!panel_usable(app.tool(WindowKind::Media)) || !app.speech.sentences.empty())
            return false;
        taken = player_key(app, event.key, event.mod);
    } else if (app.key_focus_kind == WindowKind::Speech) {
        if (!panel_usable(app.tool(WindowKind::Speech)))
            return false;
        taken = speech_panel_key(app, event.key, event.mod);
    }
    if (taken)
        app.swallow_text = true;
    return taken;
}

bool media_fullscreen_event(App& app, const SDL_Event& event)
{
    if (!app.media_fullscreen)
        return false;
    switch (event.type) {
    case SDL_EVENT_KEY_DOWN:
        if (ctrl_or_alt(event.key.mod))
            return false;
        // The result is ignored on purpose of the mode: a key the player does not use is still
        // reported as handled, so it cannot act on the panels behind the video.
        player_key(app, event.key.key, event.key.mod);
        app.media_last_activity = steady_seconds();
        return true;
    case SDL_EVENT_KEY_UP:
    case SDL_EVENT_TEXT_INPUT:
    case SDL_EVENT_MOUSE_BUTTON_UP:
    case SDL_EVENT_FINGER_DOWN:
    case SDL_EVENT_FINGER_UP:
    case SDL_EVENT_FINGER_MOTION: return true;
    case SDL_EVENT_MOUSE_MOTION:
        app.pointer_x = event.motion.x;
        app.pointer_y = event.motion.y;
        app.media_last_activity = steady_seconds();
        return true;
    case SDL_EVENT_MOUSE_BUTTON_DOWN: fullscreen_press(app, event.button); return true;
    case SDL_EVENT_MOUSE_WHEEL:
        // A wheel event without vertical movement leaves the volume alone but still counts as
        // activity.
        if (event.wheel.y > 0)
            audio_set_volume(app, app.audio.volume + 0.05F);
        else if (event.wheel.y < 0)
            audio_set_volume(app, app.audio.volume - 0.05F);
        app.media_last_activity = steady_seconds();
        return true;
    default: return false;
    }
}

// Entering needs a video, while leaving works without one, so the view can still be closed after
// the video has gone.
void toggle_media_fullscreen(App& app)
{
    if (!app.media_fullscreen) {
        if (app.audio.video_w <= 0) {
            flash_status(app, "No video playing");
            return;
        }
        app.media_fullscreen = true;
        // Has to be read before the switch below. If the window was already full screen, leaving
        // the video keeps it that way.
        app.media_window_was_fullscreen = (SDL_GetWindowFlags(app.window) & SDL_WINDOW_FULLSCREEN) != 0;
        if (!app.media_window_was_fullscreen)
            SDL_SetWindowFullscreen(app.window, true);
        // Bars and tabs lie elsewhere in the new layout, so a drag begun in the old one is
        // dropped. The pending click is cleared too, so it cannot pair with the next one.
        app.audio.drag = MediaDrag::None;
        app.media_video_click = 0;
        app.tool(WindowKind::Media).open = true;
        app.media_last_activity = steady_seconds();
        return;
    }
    app.media_fullscreen = false;
    if (!app.media_window_was_fullscreen)
        SDL_SetWindowFullscreen(app.window, false);
    // The pointer is shown again only if it was hidden, and the flag is cleared with it so that
    // the two stay in step.
    if (app.media_cursor_hidden)
        SDL_ShowCursor();
    app.media_cursor_hidden = false;
    app.audio.drag = MediaDrag::None;
}

// Hiding needs a video, since without one the panel would have nothing left to show. Showing is
// tested first and has no such condition, so the controls can come back after the video has ended.
void toggle_media_controls(App& app)
{
    if (app.media_controls_hidden) {
        app.media_controls_hidden = false;
        app.audio.drag = MediaDrag::None;
    } else if (app.audio.video_w > 0) {
        app.media_controls_hidden = true;
        app.audio.drag = MediaDrag::None;
        flash_status(app, "Controls hidden (H or right-click to show)");
    } else {
        flash_status(app, "No video playing");
    }
}

}  // namespace quorvel::app
