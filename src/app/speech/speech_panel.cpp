/*
 * Draws the speech panel and turns clicks, drags and keys on it into calls on the reading in
 * app.speech. Drawing and clicking both compute the layout anew with speech_layout, so a press is
 * matched to the same places that were drawn. Positions and durations on the seek bar are
 * listening times at the chosen rate, and a share of the bar times speech_duration gives the time
 * to seek to. A press on the seek bar only starts a drag, and the release does the seeking, while
 * the volume changes on press and on release.
 */
#include "app/speech/speech_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <SDL3/SDL.h>

#include "app/media/media_controls.h"
#include "app/media/player_internal.h"
#include "app/media/player_transport.h"
#include "app/shell/app.h"
#include "app/speech/speech_clips.h"
#include "app/speech/speech_page_tracking.h"
#include "app/speech/speech_panel_internal.h"
#include "app/speech/speech_reader.h"
#include "app/windows/window_frame.h"
#include "app/windows/window_stack.h"
#include "audio/audio_tags_and_names.h"
#include "ui/core/chrome_metrics.h"
#include "ui/core/theme_drawing.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

using theme::Bevel;
using theme::kPalette;

// With more sentences than this, draw_sentence_ticks draws no ticks at all.
constexpr std::size_t kMostTicks = 48;

void text(App& app, const Font& font, int x, int baseline, std::string_view line, Rgba color)
{
    app.renderer.draw_text(font, static_cast<float>(x), static_cast<float>(baseline), line, color);
}

// Null when there is no reading, which speech_texts takes as its cue for the invitation to start
// one.
const SpeechSentence* current_sentence(const App& app)
{
    const SpeechReader& reading = app.speech;
    return reading.sentences.empty() ? nullptr : &reading.sentences[reading.index];
}

struct Texts {
    std::string title;
    std::string status;
    Rgba color = kPalette.text_dim;
};

// Chooses the title and status by reading and player state. The index counts from 0 and the
// display from 1, so index 2 of 10 sentences shows as "Sentence 3 of 10".
Texts speech_texts(const App& app, const AudioPlayer& player)
{
    const SpeechReader& reading = app.speech;
    const SpeechSentence* sentence = current_sentence(app);
    if (!sentence)
        return {"Read the document aloud",
                "Play from the caret, or right-click a sentence: Read Aloud from Here."};
    Texts texts{sentence->text, ""};
    switch (player.state) {
    case AudioState::Loading: texts.status = reading.playing ? "Preparing speech…" : "Paused"; break;
    case AudioState::Failed:
        texts.status = player.error;
        texts.color = kFailedText;
        // Returns at once, so that the note about the page isn't added to the error.
        return texts;
    default:
        texts.status = "Sentence " + std::to_string(reading.index + 1) + " of " +
                       std::to_string(reading.sentences.size());
        break;
    }
    // A reading that waits for its page is still lost as well, so refind has to be tested first.
    if (reading.refind)
        texts.status += " — opening the page…";
    else if (reading.lost)
        texts.status += " — page not shown";
    return texts;
}

/// Marks the first `count` characters of a line as spoken, and the rest of it as still to come.
void draw_speech_mark(App& app, const Font& font, int x, int y, std::string_view line, std::size_t count)
{
    if (line.empty())
        return;
    std::size_t bytes = 0;
    // The count is in characters but substr wants bytes, so the loop adds up the size of each
    // character and the cut never falls inside one.
    const std::size_t c = std::min(count, lead_sequence_count(line));
    for (std::size_t i = 0; i < c; ++i)
        bytes += lead_sequence_size(line, bytes);
    const int w1 = c == 0 ? 0 : font.measure(line.substr(0, bytes));
    const int w = font.measure(line);
    const int top = y - font.ascender();
    const int height = std::max(1, font.height());
    const Rgba rest = app.style.find_current;
    if (c < lead_sequence_count(line) && w1 < w)
        theme::fill(app.sdl_renderer, {x + w1, top, w - w1, height}, {rest.r, rest.g, rest.b}, rest.a);
    if (w1 > 0) {
        const Rgba read = speech_read_color(rest);
        theme::fill(app.sdl_renderer, {x, top, w1, height}, {read.r, read.g, read.b}, read.a);
    }
}

// Rounds down, so a character counts only once it has been passed: 37 characters at 0.5 give 18.
// From 1 on the full count is returned without any rounding.
std::size_t spoken_count(std::size_t characters, double fraction)
{
    return fraction >= 1 ? characters : static_cast<std::size_t>(static_cast<double>(characters) * fraction);
}

struct Line {
    std::string text;
    Rgba color;
};

/// Draws the text box, and answers whether the status went into it.
bool draw_text_box(App& app, const MediaLayout& layout, const Texts& texts)
{
    const SDL_Rect& box = layout.text_box;
    SDL_Renderer* renderer = app.sdl_renderer;
    const bool reading = speech_active(app);
    theme::fill(renderer, box, kPalette.field);
    theme::bevel(renderer, box, Bevel::Sunken);
    const Rgba strip = reading ? app.style.find_current : kPalette.text_dim;
    theme::fill(renderer, {box.x + 3, box.y + 3, 3, std::max(1, box.h - 6)}, {strip.r, strip.g, strip.b});

    const Font& font = app.ui_font;
    // The text starts 12 pixels from the left edge of the box, past the colored strip, and leaves
    // 7 free at the right, which makes 19.
    const int tw = std::max(0, box.w - 19);
    const int k = std::max(1, layout.text_lines);
    std::vector<Line> lines;
    bool status_inside = false;
    // While reading, the sentence gets all the lines and the caller draws the status elsewhere.
    // Without a reading, a box of two or more lines holds one line of title and gives the rest to
    // the status.
    if (reading) {
        for (std::string& line : wrap_lines(font, texts.title, tw, k))
            lines.push_back({std::move(line), kPalette.text});
    } else if (layout.text_lines >= 2) {
        lines.push_back({fit_text(font, texts.title, tw), kPalette.text});
        for (std::string& line : wrap_lines(font, texts.status, tw, std::max(1, k - 1)))
            lines.push_back({std::move(line), kPalette.text_dim});
        status_inside = true;
    } else {
        for (std::string& line : wrap_lines(font, texts.title, tw, 1))
            lines.push_back({std::move(line), kPalette.text});
    }

    const int free = box.h - static_cast<int>(lines.size()) * font.height();
    // Centers the lines when there is room to spare and otherwise starts 2 pixels down. With a box
    // of 60 and three lines of 16, 12 are free and the text starts 6 down.
    int baseline = box.y + font.ascender() + (free > 5 ? free / 2 : 2);
    const double f = reading ? speech_sentence_fraction(app) : 0.0;
    // The characters are counted in the wrapped lines and not in the title, so that the mark
    // matches what is drawn.
    std::size_t total = 0;
    for (const Line& line : lines)
        total += lead_sequence_count(line.text);
    std::size_t left = spoken_count(total, f);
    for (const Line& line : lines) {
        if (f > 0) {
            // Each line takes its part of the spoken characters and leaves the remainder to the
            // next. With lines of 20, 20 and 10 characters at 0.5, left starts at 25 and the lines
            // get 20, 5 and 0.
            const std::size_t c = std::min(left, lead_sequence_count(line.text));
            draw_speech_mark(app, font, box.x + 12, baseline, line.text, c);
            left -= c;
        }
        text(app, font, box.x + 12, baseline, line.text, line.color);
        baseline += font.height();
    }
    return status_inside;
}

// The spoken share is applied to the shortened title, so the mark reaches the end of the visible
// text just as the sentence ends, even when part of the sentence was cut off.
void draw_title_line(App& app, const MediaLayout& layout, const std::string& title)
{
    const int text_x = layout.area.x + layout.pad;
    const int text_w = std::max(0, layout.area.w - 2 * layout.pad);
    const Font& bold = app.ui_bold_font;
    const std::string shown = fit_text(bold, title, text_w);
    const double f = speech_active(app) ? speech_sentence_fraction(app) : 0.0;
    if (f > 0)
        draw_speech_mark(app, bold, text_x, layout.title_y, shown,
                         spoken_count(lead_sequence_count(shown), f));
    text(app, bold, text_x, layout.title_y, shown, kPalette.text);
}

void draw_sentence_ticks(App& app, const MediaLayout& layout)
{
    const SpeechReader& reading = app.speech;
    const std::size_t n = reading.sentences.size();
    // A single sentence needs no divider, and the test of the duration keeps a total time of zero
    // out of the shares below.
    if (n < 2 || n > kMostTicks || speech_duration(app) <= 0)
        return;
    SDL_Renderer* renderer = app.sdl_renderer;
    const SDL_Rect& seek = layout.seek;
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    // Starts at 1 because the first sentence begins where the bar does.
    for (std::size_t i = 1; i < n; ++i) {
        const double share = time_fraction(reading.sentences[i].time, reading.total_time);
        int x = seek.x + static_cast<int>(std::lround(share * seek.w));
        // Keeps the tick inside the bar. On a bar at 100 that is 200 wide, a share of 0.25 lands
        // on 150, while a share of 1 would land on 300 and is moved to 298.
        x = std::min(std::max(x, seek.x + 1), seek.x + seek.w - 2);
        const bool current = i == reading.index;
        const Rgba color = kPalette.shadow_dark;
        SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, current ? 210 : 80);
        SDL_RenderLine(renderer, static_cast<float>(x), static_cast<float>(current ? seek.y - 2 : seek.y + 1),
                       static_cast<float>(x), static_cast<float>(seek.y + seek.h - 2));
    }
}

// Draws a loudspeaker out of filled rectangles: a box, a cone that widens column by column, and a
// one-pixel sound wave. All sizes derive from s, the side of its square, with fixed small values
// where the divisions would give too little. With a font height of 16 and enough room, b is 30 and
// s is 22.
void draw_speaker(App& app, const MediaLayout& layout)
{
    const int b = app.ui_font.height() + 14;
    const int room = std::max(0, layout.volume.x - layout.label_x);
    const int s = std::min(std::max(8, b - 8), room);
    // In a square this small the shape could not be made out, so nothing is drawn.
    if (s <= 7)
        return;
    const int x0 = room - s >= 2 ? layout.label_x + (room - s) / 2 : layout.label_x;
    const int y0 = layout.label_y + (b - s) / 2;
    SDL_Renderer* renderer = app.sdl_renderer;
    const Rgba color = kPalette.text_dim;
    const bool small = s <= 14;
    // The height of the box, which is also where the cone starts. For s = 22 this is 8, with a box
    // width of 4 and an inset of 2.
    const int t = small ? (2 * s >= 25 ? 5 : 4) : (2 * s) / 5;
    const int bw = small ? 2 : s / 5;
    const int dx = small ? 1 : s / 8;
    theme::fill(renderer, {x0 + dx, y0 + (s - t) / 2, bw, t}, color);
    const int cw = 5 * s <= 63 ? 3 : (5 * s) / 16;
    // The height of the cone's last column, at least 2 more than the box and at least 2 less than
    // the square: for s = 22, 15.
    const int ch = std::min(std::max((7 * s) / 10, t + 2), s - 2);
    for (int k = 0; k < cw; ++k) {
        // Grows in even steps up to ch at the last column. From 8 to 15 over 6 columns, the first
        // is 9 high and the last 15.
        const int hk = t + ((k + 1) * (ch - t)) / cw;
        theme::fill(renderer, {x0 + dx + bw + k, y0 + (s - hk) / 2, 1, std::max(1, hk)}, color);
    }
    const int gap = s > 19 ? s / 10 : 1;
    const int wx = x0 + dx + bw + cw + gap;
    if (wx >= x0 + s)
        return;
    const int r = (2 * ch) / 3;
    const int m = (2 * ch) / 6;
    // Draws r rows, with those near the middle one pixel further right, which makes the line look
    // curved. For ch = 15, r is 10 and m is 5, so j runs from -5 to 4 and only the row at -5 stays
    // at wx.
    for (int j = -m; j <= r - m - 1; ++j) {
        const int x = 2 * std::abs(j) < r ? wx + 1 : wx;
        if (x < x0 + s)
            theme::fill(renderer, {x, y0 + (s - r) / 2 + m + j, 1, 1}, color);
    }
}

void draw_speech_buttons(App& app, const MediaLayout& layout, const AudioPlayer& player)
{
    const int px = static_cast<int>(app.pointer_x);
    const int py = static_cast<int>(app.pointer_y);
    const MediaPart hot = media_part_at(app, layout, px, py);
    const SpeechReader& reading = app.speech;
    const bool reading_on = speech_active(app);
    draw_button(app, layout.back, MediaPart::Back, hot == MediaPart::Back, reading_on, false);
    draw_button(app, layout.play, MediaPart::PlayPause, hot == MediaPart::PlayPause, true, reading.playing);
    draw_button(app, layout.forward, MediaPart::Forward, hot == MediaPart::Forward, reading_on, false);
    draw_button(app, layout.stop, MediaPart::Stop, hot == MediaPart::Stop, player.state != AudioState::Idle,
                false);
    // While the page is awaited speech_following is false, since the reading is still lost, so
    // refind is added to keep the button lit.
    draw_speech_button(app, layout.follow, "Follow", hot == MediaPart::Follow,
                       speech_following(app) || reading.refind, false);
    const std::string rate = std::to_string(app.view_settings.speech_rate) + "%";
    const std::string long_rate = "Speed " + rate;
    // The long label needs 22 pixels beyond its own width. One that measures 70 is used from a
    // button width of 92 on, and a narrower button shows the bare percentage.
    const bool fits = app.ui_font.measure(long_rate) + 22 <= layout.speech_speed.w;
    draw_speech_button(app, layout.speech_speed, fits ? long_rate : rate, hot == MediaPart::SpeechSpeed,
                       false, true);
    const std::string& voice = app.view_settings.speech_voice;
    draw_speech_button(app, layout.voice, "Voice " + (voice.empty() ? std::string("Default") : voice),
                       hot == MediaPart::Voice, false, true);
}

void draw_speech_seek(App& app, const MediaLayout& layout, const AudioPlayer& player)
{
    const bool reading_on = speech_active(app);
    const double duration = speech_duration(app);
    double f = 0;
    if (reading_on) {
        f = duration > 0 ? speech_position(app) / duration : 0.0;
        // During a drag the bar follows the pointer and not the voice. The time below is computed
        // from the same f, so it shows where a release would land.
        if (player.drag == MediaDrag::Seek)
            f = bar_fraction(layout.seek, player.drag_x);
    }
    double buffered = 0;
    if (player.media && have_media(player) && player.duration > 0) {
        // The buffered time is shared, so it is read under the mutex. The lock ends with this
        // block, before any drawing.
        const std::scoped_lock lock(player.media->mutex);
        buffered = player.media->buffered_time / player.duration;
    }
    const Rgba fill = reading_on ? app.style.find_current : kPalette.accent;
    draw_bar(app, layout.seek, f, fill, false, buffered);
    if (reading_on)
        draw_sentence_ticks(app, layout);
    draw_seek_marks(app, layout, player);
    // Without a reading the bar stays, but it gets no knob and no times.
    if (!reading_on)
        return;
    if (duration > 0)
        draw_knob(app, layout.seek, f);
    const int text_x = layout.area.x + layout.pad;
    text(app, app.ui_font, text_x, layout.time_y, format_audio_time(f * duration), kPalette.text_dim);
    if (duration > 0) {
        const std::string right = "Estimated " + format_audio_time(duration);
        text(app, app.ui_font, layout.seek.x + layout.seek.w - app.ui_font.measure(right), layout.time_y,
             right, kPalette.text_dim);
    }
}

void set_volume_from(App& app, const SDL_Rect& bar, int x)
{
    set_speech_volume(app, static_cast<float>(bar_fraction(bar, x)));
}

void open_speech_settings(App& app, MediaMenu::Speech kind, const SDL_Rect& anchor)
{
    // The running voice list has to be told to stop before the menu is replaced, because the new
    // menu no longer holds the pointer to it.
    if (app.media_menu.voices)
        app.media_menu.voices->cancel.exchange(true);
    app.media_menu = MediaMenu{};
    app.media_menu.settings = kind;
    if (kind == MediaMenu::Speech::Voice)
        app.media_menu.voices = start_voice_list();
    app.ui->open_context_menu(PointMenu::Media, static_cast<float>(anchor.x),
                              static_cast<float>(anchor.y + anchor.h));
}

}  // namespace

// Tests the states in the same order as toggle_speech_follow, so that the hint agrees with what a
// click does. Keep the two in step.
std::string follow_hover(const App& app)
{
    const SpeechReader& reading = app.speech;
    if (reading.refind)
        return "Waiting for the page (click: stop waiting)";
    if (reading.lost)
        return "Show the page again (reopened if closed) and keep the spoken text in the center";
    return speech_following(app) ? "Stop centering the spoken text" : "Keep the spoken text in the center";
}

// The layout decides between two forms: with a text box the sentence is wrapped inside it, and
// without one a single bold line is drawn. The status gets its own line unless the box has already
// taken it in.
void draw_speech_controls(App& app, const MediaLayout& layout)
{
    const AudioPlayer& player = panel_audio(app, true);
    const Texts texts = speech_texts(app, player);
    bool status_inside = false;
    if (layout.text_box.h > 0)
        status_inside = draw_text_box(app, layout, texts);
    else
        draw_title_line(app, layout, texts.title);
    if (!status_inside) {
        // Ends the status 8 pixels before the Follow button, if there is one. With area.x 10, pad
        // 8 and the button at 210, that leaves 210 - 8 - 10 - 8 = 184.
        const int text_w = layout.follow.w > 0 ? std::max(0, layout.follow.x - 8 - layout.area.x - layout.pad)
                                               : std::max(0, layout.area.w - 2 * layout.pad);
        text(app, app.ui_font, layout.area.x + layout.pad, layout.status_y,
             fit_text(app.ui_font, texts.status, text_w), texts.color);
    }
    draw_speech_seek(app, layout, player);
    draw_speech_buttons(app, layout, player);
    if (layout.volume.w > 0) {
        draw_speaker(app, layout);
        draw_bar(app, layout.volume, app.speech_volume, kPalette.accent_light, true, 0);
    }
}

bool speech_panel_key(App& app, SDL_Keycode key, SDL_Keymod modifiers)
{
    // Seconds of listening time. Steps beyond either end are harmless here, as speech_seek clamps
    // the time.
    const double step = (modifiers & SDL_KMOD_SHIFT) != 0 ? 60 : 10;
    switch (key) {
    case SDLK_SPACE:
    case SDLK_K:
    case SDLK_P: speech_toggle(app); return true;
    case SDLK_J:
    case SDLK_LEFT: speech_seek(app, speech_position(app) - step); return true;
    case SDLK_L:
    case SDLK_RIGHT: speech_seek(app, speech_position(app) + step); return true;
    case SDLK_HOME: speech_seek(app, 0); return true;
    case SDLK_END: speech_seek(app, speech_duration(app)); return true;
    case SDLK_UP: set_speech_volume(app, app.speech_volume + 0.1F); return true;
    case SDLK_DOWN: set_speech_volume(app, app.speech_volume - 0.1F); return true;
    // The earlier volume isn't remembered: from 0.4 one press gives 0 and the next gives 1.
    case SDLK_M: set_speech_volume(app, app.speech_volume > 0 ? 0.0F : 1.0F); return true;
    default: return false;
    }
}

void draw_speech_panel(App& app)
{
    const FloatWindow& window = app.tool(WindowKind::Speech);
    if (!window.open)
        return;
    std::string title = "Text to Speech";
    const SpeechReader& reading = app.speech;
    if (speech_active(app)) {
        if (!reading.title.empty())
            title += " — " + reading.title;
        else if (!reading.address.empty())
            title += " — " + reading.address;
    }
    if (!draw_floating_frame(app, window, title, float_active(app, window), 0))
        return;
    const MediaLayout layout = speech_layout(app);
    SDL_SetRenderClipRect(app.sdl_renderer, &layout.area);
    draw_media_controls(app, layout);
    // Without this reset, whatever is drawn after the panel would be clipped to its area too.
    SDL_SetRenderClipRect(app.sdl_renderer, nullptr);
}

void click_speech_panel(App& app, int x, int y)
{
    const MediaLayout layout = speech_layout(app);
    const bool reading_on = speech_active(app);
    switch (media_part_at(app, layout, x, y)) {
    case MediaPart::PlayPause: speech_toggle(app); break;
    case MediaPart::Back:
        if (reading_on)
            speech_seek(app, speech_position(app) - 10);
        break;
    case MediaPart::Forward:
        if (reading_on)
            speech_seek(app, speech_position(app) + 30);
        break;
    case MediaPart::Stop:
        if (reading_on)
            stop_speech(app);
        break;
    case MediaPart::Seek:
        // Only the drag is noted here. Seeking at every pointer move could load a new clip for
        // each sentence passed, so release_speech_seek does it once.
        if (reading_on) {
            app.audio.drag = MediaDrag::Seek;
            app.audio.drag_x = x;
        }
        break;
    case MediaPart::Volume:
        // The volume is set at once, and the flag makes the release set it again from the final
        // position.
        app.speech_volume_drag = true;
        set_volume_from(app, layout.volume, x);
        break;
    case MediaPart::SpeechSpeed:
        open_speech_settings(app, MediaMenu::Speech::Rate, layout.speech_speed);
        break;
    case MediaPart::Voice: open_speech_settings(app, MediaMenu::Speech::Voice, layout.voice); break;
    case MediaPart::Follow: toggle_speech_follow(app); break;
    default: break;
    }
}

void release_speech_seek(App& app, int x)
{
    // Cleared before the early return below, so that the flag doesn't outlive the drag when the
    // panel can't be used any more.
    const bool volume_drag = std::exchange(app.speech_volume_drag, false);
    if (!panel_usable(app.tool(WindowKind::Speech)))
        return;
    const MediaLayout layout = speech_layout(app);
    if (volume_drag)
        set_volume_from(app, layout.volume, x);
    if (app.audio.drag == MediaDrag::Seek && speech_active(app)) {
        app.audio.drag = MediaDrag::None;
        // Turns the place on the bar into a listening time: halfway along a reading of 240 seconds
        // seeks to 120.
        speech_seek(app, bar_fraction(layout.seek, x) * speech_duration(app));
    }
}

bool right_click_speech_panel(App& app, int x, int y)
{
    // Without a reading there is nothing the menu could act on, so the press is reported as not
    // taken.
    if (!app.tool(WindowKind::Speech).open || !speech_active(app))
        return false;
    app.ui->open_context_menu(PointMenu::Speech, static_cast<float>(x), static_cast<float>(y));
    return true;
}

}  // namespace quorvel::app
