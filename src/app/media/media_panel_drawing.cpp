/*
 * Paints the media panel, in its window or over the full screen, and supplies the buttons, bars
 * and knobs that the speech panel draws with as well. Both entry points compute a fresh layout,
 * clip to its area, and draw the video first and the controls over it. While full screen is on,
 * the window gets only its frame, so the contents are painted once. The status line and the bars
 * are read from the player and from its download, whose progress is read through load() or under a
 * mutex. Later fills cover earlier ones, so the order of the drawing calls decides what stays
 * visible.
 */
#include "app/media/media_panel_drawing.h"

#include <algorithm>
#include <cmath>

#include <SDL3/SDL.h>

#include "app/media/media_controls.h"
#include "app/media/media_panel_input.h"
#include "app/media/player_internal.h"
#include "app/media/player_transport.h"
#include "app/shell/app.h"
#include "app/speech/speech_panel_internal.h"
#include "app/windows/window_frame.h"
#include "app/windows/window_stack.h"
#include "audio/audio_tags_and_names.h"
#include "audio/media_backend.h"
#include "audio/media_speed.h"
#include "ui/core/chrome_metrics.h"
#include "ui/core/theme_drawing.h"

namespace quorvel::app {
namespace {

using theme::Bevel;
using theme::kPalette;

// Below the full 255, so the video shows faintly through the full-screen controls.
constexpr std::uint8_t kPanelAlpha = 225;
constexpr std::uint8_t kRibbonAlpha = 230;
constexpr std::uint8_t kSectionAlpha = 80;

Rgba opaque(Rgba color)
{
    return {color.r, color.g, color.b};
}

void text(App& app, const Font& font, int x, int baseline, std::string_view line, Rgba color)
{
    app.renderer.draw_text(font, static_cast<float>(x), static_cast<float>(baseline), line, color);
}

// Rounds just as tab_at does in the layout, so a marker's post and its tab meet at the same pixel.
int bar_x(const SDL_Rect& bar, double time, double duration)
{
    return bar.x + static_cast<int>(std::lround(time_fraction(time, duration) * bar.w));
}

struct Status {
    std::string title;
    std::string text;
    Rgba color = kPalette.text_dim;
};

// The percentage multiplies before it divides, as integer division would otherwise give 0 until
// the end: 300 of 1200 bytes is 30000 / 1200 = 25%. Without a known total it counts whole KiB, so
// 5120 bytes show as 5, and before the first byte only a word is left.
std::string downloading(std::int64_t received, std::int64_t total, bool opening)
{
    if (total > 0)
        return "Downloading " + std::to_string(received * 100 / total) + "%";
    if (received > 0)
        return "Downloading " + std::to_string(received / 1024) + " KiB";
    return opening ? "Opening…" : "Loading…";
}

// The lock ends with the return, so the feed may end right after a true answer; that is enough for
// a line of text redrawn later.
bool feed_running(ByteFeed& feed)
{
    const std::scoped_lock lock(feed.mutex);
    return !feed.ended;
}

std::string loading_status(const AudioPlayer& player)
{
    // A whole-file load comes before a feed. With neither running, two zeros make downloading()
    // fall through to its plain words.
    if (player.load)
        return downloading(player.load->received.load(), player.load->total.load(), player.media != nullptr);
    if (player.feed && feed_running(*player.feed))
        return downloading(player.feed->have.load(), player.feed->total.load(), player.media != nullptr);
    return downloading(0, 0, player.media != nullptr);
}

std::string playing_status(const AudioPlayer& player)
{
    std::string status = player.status;
    // Buffering replaces the player's own status, and the loaded share is then added to whichever
    // of the two is shown.
    if (player.state == AudioState::Playing && player.media && media_buffering(*player.media))
        status = "Buffering…";
    // Only a running feed with a known total gets a share, which also keeps the division from
    // meeting zero. With 512 of 2048 bytes, " 25% loaded" is added.
    if (player.feed && feed_running(*player.feed) && player.feed->total.load() > 0) {
        const double share = std::clamp(static_cast<double>(player.feed->have.load()) /
                                            static_cast<double>(player.feed->total.load()),
                                        0.0, 1.0);
        status += " " + std::to_string(static_cast<int>(share * 100)) + "% loaded";
    }
    return status;
}

Status media_status(const AudioPlayer& player)
{
    Status status{player.title, ""};
    switch (player.state) {
    case AudioState::Loading: status.text = loading_status(player); break;
    case AudioState::Failed:
        status.text = player.error;
        status.color = kFailedText;
        break;
    case AudioState::Idle:
        status.title = "Nothing playing";
        status.text = media_backend_name().empty() ? "Open a link to an MP3, FLAC, Ogg Vorbis or WAV file."
                                                   : "Open a link to a sound or video file.";
        break;
    // The remaining states share one text, built on the status string that the player keeps.
    default: status.text = playing_status(player); break;
    }
    return status;
}

void draw_ribbon(App& app, const SDL_Rect& r)
{
    SDL_Renderer* renderer = app.sdl_renderer;
    const Rgba color = opaque(app.style.bookmark);
    // The height of the notch cut into the lower end. For a ribbon 8 wide and 12 high it is 4:
    // eight full rows, then pieces of 4, 3, 2 and 1 pixels at either side, with the gap growing
    // between them.
    const int n = r.w <= 7 ? 3 : r.w / 2;
    theme::fill(renderer, {r.x, r.y, r.w, r.h - n}, color, kRibbonAlpha);
    for (int i = 0; i < n; ++i) {
        const int y = r.y + r.h - n + i;
        const int k = std::max(1, r.w / 2 - i);
        theme::fill(renderer, {r.x, y, k, 1}, color, kRibbonAlpha);
        theme::fill(renderer, {r.x + r.w - k, y, k, 1}, color, kRibbonAlpha);
    }
}

// Needs a layout with marker tabs, because the posts run from 2 pixels above the bar down to the
// top of tab A.
void draw_section(App& app, const MediaLayout& layout, const AudioPlayer& player)
{
    SDL_Renderer* renderer = app.sdl_renderer;
    const SDL_Rect& seek = layout.seek;
    const int xa = bar_x(seek, player.section_a, player.duration);
    const int xb = bar_x(seek, player.section_b, player.duration);
    // At least one pixel, so that a section too short for the bar's resolution can still be seen.
    const int span = std::max(1, xb - xa);
    theme::fill(renderer, {xa, seek.y, span, seek.h}, kPalette.accent, kSectionAlpha);
    theme::fill(renderer, {xa, seek.y + seek.h + 1, span, 2}, kPalette.text);
    for (const int x : {xa, xb})
        theme::fill(renderer,
                    {std::min(x, seek.x + seek.w - 2) - 1, seek.y - 2, 2, layout.tab_a.y + 2 - seek.y},
                    kPalette.text);
}

void draw_marker_tab(App& app, const SDL_Rect& rect, std::string_view letter, bool hot)
{
    theme::fill(app.sdl_renderer, rect, hot ? kPalette.accent_light : kPalette.face_light);
    theme::bevel(app.sdl_renderer, rect, Bevel::Raised);
    const Font& bold = app.ui_bold_font;
    text(app, bold, rect.x + (rect.w - bold.measure(letter)) / 2 + 1,
         rect.y + bold.ascender() + (rect.h - bold.height()) / 2, letter, kPalette.text);
}

void draw_times(App& app, const MediaLayout& layout, double f, double duration)
{
    const int x = layout.area.x + layout.pad;
    // The elapsed time comes from the fraction drawn on the bar, so text and knob agree. The total
    // is aligned to the bar's right end and left out when the length is not known.
    text(app, app.ui_font, x, layout.time_y, format_audio_time(f * duration), kPalette.text_dim);
    if (duration <= 0)
        return;
    const std::string right = format_audio_time(duration);
    text(app, app.ui_font, layout.seek.x + layout.seek.w - app.ui_font.measure(right), layout.time_y, right,
         kPalette.text_dim);
}

/// The seek bar's fraction: what has loaded while a file is read, else the position.
double seek_fraction(App& app, const AudioPlayer& player)
{
    if (player.load) {
        const std::int64_t total = player.load->total.load();
        // A total that is not yet known leaves the bar empty.
        return total > 0 ? static_cast<double>(player.load->received.load()) / static_cast<double>(total)
                         : 0.0;
    }
    return have_media(player) && player.duration > 0 ? audio_position(app) / player.duration : 0.0;
}

void draw_media_buttons(App& app, const MediaLayout& layout, const AudioPlayer& player, MediaPart hot)
{
    const bool media = have_media(player);
    const bool playing = player.state == AudioState::Playing;
    draw_button(app, layout.back, MediaPart::Back, hot == MediaPart::Back, media, false);
    // Play stays enabled after a failure, when there may be no media; Back and Forward need media,
    // and Stop needs any state but idle.
    draw_button(app, layout.play, MediaPart::PlayPause, hot == MediaPart::PlayPause,
                media || player.state == AudioState::Failed, playing);
    draw_button(app, layout.forward, MediaPart::Forward, hot == MediaPart::Forward, media, false);
    draw_button(app, layout.stop, MediaPart::Stop, hot == MediaPart::Stop, player.state != AudioState::Idle,
                false);
    draw_button(app, layout.ab, MediaPart::Section, hot == MediaPart::Section,
                player.duration > 0 && settled(player), player.section);
    draw_button(app, layout.loop, MediaPart::Loop, hot == MediaPart::Loop, true, player.loop);
    draw_speech_button(app, layout.speed, media_speed_label(player.speed), hot == MediaPart::Speed,
                       player.speed != 100, true);
    if (layout.fullscreen.w > 0)
        draw_button(app, layout.fullscreen, MediaPart::Fullscreen, hot == MediaPart::Fullscreen, true,
                    app.media_fullscreen);
}

void draw_volume(App& app, const MediaLayout& layout, float volume)
{
    if (layout.volume.w <= 0)
        return;
    // The button height as panel_metrics computes it, repeated here to centre the label on the row
    // of buttons. The two have to change together.
    const int b = app.ui_font.height() + 14;
    text(app, app.ui_font, layout.label_x,
         layout.label_y + app.ui_font.ascender() + (b - app.ui_font.height()) / 2, "Vol", kPalette.text_dim);
    draw_bar(app, layout.volume, volume, kPalette.accent_light, true, 0);
}

void draw_player_controls(App& app, const MediaLayout& layout)
{
    const AudioPlayer& player = panel_audio(app, false);
    Status status = media_status(player);
    const int text_x = layout.area.x + layout.pad;
    const int text_w = std::max(0, layout.area.w - 2 * layout.pad);
    const int px = static_cast<int>(app.pointer_x);
    const int py = static_cast<int>(app.pointer_y);
    // In full screen the status line doubles as the place for hover texts. A failure keeps the
    // line, so its error is not hidden by moving the pointer.
    if (app.media_fullscreen && player.state != AudioState::Failed) {
        if (std::string hover = media_panel_hover(app, px, py); !hover.empty()) {
            status.text = std::move(hover);
            status.color = kPalette.text_dim;
        }
    }

    // The title ends 6 pixels before the bookmark ribbon when there is one.
    const int title_w =
        layout.bookmark.w > 0 ? std::max(0, layout.bookmark.x - 6 - layout.area.x - layout.pad) : text_w;
    text(app, app.ui_bold_font, text_x, layout.title_y, fit_text(app.ui_bold_font, status.title, title_w),
         kPalette.text);
    if (layout.bookmark.w > 0)
        draw_ribbon(app, layout.bookmark);
    text(app, app.ui_font, text_x, layout.status_y, fit_text(app.ui_font, status.text, text_w), status.color);

    const double f = seek_fraction(app, player);
    double buffered = 0;
    if (player.media && have_media(player) && player.duration > 0) {
        // The lock covers only the reading of buffered_time and is released before anything is
        // drawn.
        const std::scoped_lock lock(player.media->mutex);
        buffered = player.media->buffered_time / player.duration;
    }
    // Drawn without its knob, which follows after the marks so that they do not cover it.
    draw_bar(app, layout.seek, f, player.load ? kPalette.face_dark : kPalette.accent, false, buffered);
    draw_seek_marks(app, layout, player);
    if (have_media(player) && player.duration > 0)
        draw_knob(app, layout.seek, f);
    if (have_media(player))
        draw_times(app, layout, f, player.duration);

    const MediaPart hot = media_part_at(app, layout, px, py);
    if (layout.tab_a.w > 0) {
        // B goes first, so A lies on top where the two tabs overlap. A dragged tab stays lit even
        // when the pointer has left it.
        draw_marker_tab(app, layout.tab_b, "B", hot == MediaPart::MarkB || player.drag == MediaDrag::MarkB);
        draw_marker_tab(app, layout.tab_a, "A", hot == MediaPart::MarkA || player.drag == MediaDrag::MarkA);
    }
    draw_media_buttons(app, layout, player, hot);
    draw_volume(app, layout, player.volume);
}

void draw_media_video(App& app, const MediaLayout& layout)
{
    const AudioPlayer& player = app.audio;
    const SDL_Rect& video = layout.video;
    // Black goes down first and remains as the borders, or as the whole picture while there is no
    // texture.
    theme::fill(app.sdl_renderer, video, {0, 0, 0});
    if (!player.texture || player.video_w <= 0 || player.video_h <= 0)
        return;
    // The smaller ratio fits the whole picture without distortion. A 640 by 480 video in a space
    // of 1280 by 720 takes 1.5 over 2, becoming 960 by 720 with 160 black pixels at either side.
    const double scale = std::min(static_cast<double>(video.w) / player.video_w,
                                  static_cast<double>(video.h) / player.video_h);
    const int w = std::max(1, static_cast<int>(player.video_w * scale));
    const int h = std::max(1, static_cast<int>(player.video_h * scale));
    const SDL_FRect target{static_cast<float>(video.x + (video.w - w) / 2),
                           static_cast<float>(video.y + (video.h - h) / 2), static_cast<float>(w),
                           static_cast<float>(h)};
    SDL_RenderTexture(app.sdl_renderer, player.texture.get(), nullptr, &target);
}

// Glyphs of the buttons.

struct Glyph {
    int s = 0;   ///< Size.
    int y0 = 0;  ///< Top.
    int cx = 0;
    int h = 0;  ///< Of the button.
    Rgba color;
};

// Built from horizontal lines that grow to the middle row and shrink again. For size 10 the depth
// is 9 and the lengths are 1, 1, 3, 5, 7, 7, 5, 3, 1, 1. The flat side is at x when pointing
// right, and at x + depth when pointing left.
void triangle(App& app, int x, int y, int size, bool right, Rgba color)
{
    const int depth = 9 * size / 10;
    for (int i = 1; i <= size; ++i) {
        const int length = std::max(1, 2 * std::min(size - i, i - 1) * depth / size);
        const int row = y - 1 + i;
        if (right)
            theme::hline(app.sdl_renderer, x, x + length, row, color);
        else
            theme::hline(app.sdl_renderer, x + depth - length, x + depth, row, color);
    }
}

void draw_skip(App& app, const Glyph& g, bool right)
{
    // The depth of one triangle, so the pair meets at the centre: size 12 puts them at cx - 10 and
    // cx.
    const int d = g.s == 6 ? 5 : 9 * g.s / 10;
    triangle(app, g.cx - d, g.y0, g.s, right, g.color);
    triangle(app, g.cx, g.y0, g.s, right, g.color);
}

void draw_pause(App& app, const Glyph& g)
{
    // In a button 30 high the bars are 4 wide and the glyph 12, which leaves a gap of 4 between
    // them.
    const int t = 2 * g.h > 44 ? (2 * g.h) / 15 : 2;
    theme::fill(app.sdl_renderer, {g.cx - g.s / 2, g.y0, t, g.s}, g.color);
    theme::fill(app.sdl_renderer, {g.cx + g.s / 2 - t, g.y0, t, g.s}, g.color);
}

void draw_stop(App& app, const Glyph& g)
{
    if (g.s == 6)
        theme::fill(app.sdl_renderer, {g.cx - 3, g.y0, 6, 6}, g.color);
    else
        theme::fill(app.sdl_renderer, {g.cx - (2 * g.h) / 10, g.y0, g.s, g.s}, g.color);
}

void draw_loop(App& app, const Glyph& g)
{
    const bool big = 2 * g.h > 89;
    const int t = big ? (2 * g.h) / 30 : 2;
    const int k = big ? (2 * g.h) / 60 : 1;
    const int s = g.s;
    SDL_Renderer* renderer = app.sdl_renderer;
    // Four strips form a box twice as wide as it is high. The top one covers only the left half
    // and the right one starts lower, which leaves an opening for the arrow.
    theme::fill(renderer, {g.cx - s, g.y0, s, t}, g.color);
    theme::fill(renderer, {g.cx + s - t, g.y0 + t + 1, t, s - 1 - t}, g.color);
    theme::fill(renderer, {g.cx - s, g.y0 + s - t, 2 * s, t}, g.color);
    theme::fill(renderer, {g.cx - s, g.y0, t, s}, g.color);
    // The arrow is raised by about half its size, so that it sits centred on the top strip.
    if (2 * s > 23)
        triangle(app, g.cx, g.y0 + k - (2 * s) / 6, (2 * s) / 3, true, g.color);
    else
        triangle(app, g.cx, g.y0 + k - 3, 7, true, g.color);
}

void draw_corners(App& app, const Glyph& g, bool active)
{
    const bool small = g.s == 6;
    // The box is half again as wide as it is high: a glyph of 12 gives a width of 18, starting 9
    // left of the centre.
    const int w = small ? 9 : 3 * g.s / 2;
    const int left = small ? g.cx - 4 : g.cx - 3 * g.s / 4;
    int arm = 3;
    int t = 2;
    if (!small) {
        if (active)
            arm = 3 * g.s <= 31 ? 3 : 3 * g.s / 8;
        else
            arm = g.s == 7 ? 3 : g.s / 2;
        t = 2 * g.h <= 89 ? 2 : (2 * g.h) / 30;
    }
    const int right = left + w;
    const int bottom = g.y0 + g.s;
    for (const bool at_left : {true, false}) {
        for (const bool at_top : {true, false}) {
            // The arms lie along the box's edges, or, mirrored, end `arm` in from the corner.
            const int hx = at_left ? left : right - arm;
            const int vy = at_top ? g.y0 : bottom - arm;
            int hy = at_top ? g.y0 : bottom - t;
            int vx = at_left ? left : right - t;
            // In full screen the arms move to the inner sides of each corner, so the brackets
            // point towards the middle instead of outlining the box.
            if (active) {
                hy = at_top ? g.y0 + arm - t : bottom - arm;
                vx = at_left ? left + arm - t : right - arm;
            }
            theme::fill(app.sdl_renderer, {hx, hy, arm, t}, g.color);
            theme::fill(app.sdl_renderer, {vx, vy, t, arm}, g.color);
        }
    }
}

}  // namespace

std::string section_text(double start, double end)
{
    return format_audio_time(start) + "–" + format_audio_time(end);
}

bool media_bare(const App& app)
{
    return app.media_controls_hidden && !app.media_fullscreen && app.audio.video_w > 0;
}

void draw_button(App& app, const SDL_Rect& rect, MediaPart part, bool hot, bool enabled, bool active)
{
    SDL_Renderer* renderer = app.sdl_renderer;
    // Section and Loop show their active state as a pressed button. For PlayPause and Fullscreen,
    // active only chooses the glyph: the pause bars, or the corners turned inward.
    if (active && (part == MediaPart::Section || part == MediaPart::Loop)) {
        theme::fill(renderer, rect, kPalette.accent_light);
        theme::bevel(renderer, rect, Bevel::Sunken);
    } else {
        theme::fill(renderer, rect, hot && enabled ? kPalette.face_light : kPalette.face);
        theme::bevel(renderer, rect, Bevel::Raised);
    }
    Glyph g;
    g.h = rect.h;
    g.color = enabled ? kPalette.text : kPalette.text_dim;
    // Two fifths of the height, with 6 as the size for small buttons: a height of 30 gives 12, and
    // 17 or less gives 6.
    g.s = 2 * rect.h <= 34 ? 6 : (2 * rect.h) / 5;
    g.y0 = rect.y + (rect.h - g.s) / 2;
    g.cx = rect.x + rect.w / 2;
    switch (part) {
    case MediaPart::PlayPause:
        if (active)
            draw_pause(app, g);
        else
            triangle(app, g.cx - (2 * g.s) / 5, g.y0, g.s, true, g.color);
        break;
    case MediaPart::Forward: draw_skip(app, g, true); break;
    case MediaPart::Stop: draw_stop(app, g); break;
    case MediaPart::Section: {
        const Font& font = app.ui_font;
        text(app, font, g.cx - font.measure("A-B") / 2,
             rect.y + font.ascender() + (rect.h - font.height()) / 2, "A-B", g.color);
        break;
    }
    case MediaPart::Loop: draw_loop(app, g); break;
    case MediaPart::Fullscreen: draw_corners(app, g, active); break;
    // Back is drawn here, and so would be a part without a glyph of its own.
    default: draw_skip(app, g, false); break;
    }
}

void draw_speech_button(App& app, const SDL_Rect& rect, std::string_view label, bool hot, bool active,
                        bool dropdown)
{
    if (rect.w <= 0)
        return;
    SDL_Renderer* renderer = app.sdl_renderer;
    theme::fill(renderer, rect, active ? kPalette.accent_light : hot ? kPalette.face_light : kPalette.face);
    theme::bevel(renderer, rect, active ? Bevel::Sunken : Bevel::Raised);
    const Font& font = app.ui_font;
    // Leaves 6 pixels before the label, and after it 16 for the arrow or 6 without one. A button
    // 80 wide thus has 58 or 68 for its text.
    const std::string shown = fit_text(font, label, std::max(0, rect.w - 6 - (dropdown ? 16 : 6)));
    const int width = font.measure(shown);
    int x = rect.x + 6;
    // A plain label is centred when there is room to spare; a tight one starts at the same 6
    // pixels as a menu button's.
    if (!dropdown && rect.w - width > 13)
        x = rect.x + (rect.w - width) / 2;
    text(app, font, x, rect.y + font.ascender() + (rect.h - font.height()) / 2, shown, kPalette.text);
    if (!dropdown || rect.w <= 21)
        return;
    const bool big = rect.h > 26;
    const int rows = big ? 4 : 3;
    const int width_px = big ? 9 : 6;
    const int right = rect.x + rect.w - 6;
    const int top = rect.y + (rect.h - rows) / 2;
    for (int i = 0; i < rows; ++i) {
        // Narrows each row from both ends: by 0, 1, 2 and 4 pixels for the large arrow, and by 0,
        // 1 and 3 for the small one.
        const int inset = big ? 4 * i / 3 : 3 * i / 2;
        theme::hline(renderer, right - width_px + inset, right - inset, top + i, kPalette.text);
    }
}

// The buffered share goes under the filled one, so only the part beyond the fraction shows. Both
// are clamped, so a share above 1 fills the bar and no more, and the bevel comes last to keep its
// edge over the fills.
void draw_bar(App& app, const SDL_Rect& rect, double fraction, Rgba color, bool knob, double buffered)
{
    SDL_Renderer* renderer = app.sdl_renderer;
    theme::fill(renderer, rect, kPalette.field);
    const auto share = [&](double f) {
        return static_cast<int>(std::lround(std::clamp(f, 0.0, 1.0) * rect.w));
    };
    if (const int b = share(buffered); b > 0)
        theme::fill(renderer, {rect.x, rect.y, b, rect.h}, kPalette.face_dark);
    if (const int f = share(fraction); f > 0)
        theme::fill(renderer, {rect.x, rect.y, f, rect.h}, opaque(color));
    theme::bevel(renderer, rect, Bevel::Sunken);
    if (knob)
        draw_knob(app, rect, fraction);
}

void draw_knob(App& app, const SDL_Rect& bar, double fraction)
{
    const int p = static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * bar.w));
    const bool small = 2 * bar.h <= 20;
    const int kw = small ? 6 : (2 * bar.h) / 3;
    // Half the knob's width to the left, so its middle lies on the fraction; at either end it
    // hangs over the bar by that half. A bar 16 high gets a knob 10 wide, offset by 5.
    const int o = small ? -3 : -((2 * bar.h) / 6);
    const int x = std::clamp(bar.x + p + o, bar.x + o, bar.x + bar.w + o);
    const SDL_Rect knob{x, bar.y - 3, kw, bar.h + 6};
    theme::fill(app.sdl_renderer, knob, kPalette.face_light);
    theme::bevel(app.sdl_renderer, knob, Bevel::Raised);
}

void draw_seek_marks(App& app, const MediaLayout& layout, const AudioPlayer& player)
{
    // Returning here also keeps a length of zero from being used to place the marks.
    if (player.duration <= 0 || !settled(player))
        return;
    const SDL_Rect& seek = layout.seek;
    const Rgba color = opaque(app.style.bookmark);
    for (const MediaMark& mark : player.marks) {
        // Held back from the right edge, so that a mark at the very end of the file still falls on
        // the bar.
        const int x = std::min(bar_x(seek, mark.start, player.duration), seek.x + seek.w - 2);
        theme::fill(app.sdl_renderer, {x - 1, seek.y - 2, 2, seek.h + 4}, color);
        // A range gets a strip along the top of the bar besides its tick; a mark for a single time
        // has an end of -1 and stops at the tick.
        if (mark.end > mark.start) {
            const int xe = bar_x(seek, mark.end, player.duration);
            theme::fill(app.sdl_renderer, {x, seek.y - 2, std::max(1, xe - x), 3}, color);
        }
    }
    // media_layout gives tab A a width only while a section is set, so this test stands for the
    // section flag as well. It comes last and paints over the ticks.
    if (layout.tab_a.w > 0)
        draw_section(app, layout, player);
}

void draw_media_controls(App& app, const MediaLayout& layout)
{
    if (layout.speech)
        draw_speech_controls(app, layout);
    else
        draw_player_controls(app, layout);
}

void draw_media_panel(App& app)
{
    FloatWindow& window = app.tool(WindowKind::Media);
    if (!window.open)
        return;
    // The layout does not take scrolling into account, so an offset left on the window is cleared
    // before its frame is drawn.
    window.scroll = 0;
    if (!draw_floating_frame(app, window, "Media", float_active(app, window), 0) || app.media_fullscreen)
        return;
    const MediaLayout layout = media_layout(app, false);
    SDL_SetRenderClipRect(app.sdl_renderer, &layout.area);
    if (layout.video.w > 0 && layout.video.h > 0)
        draw_media_video(app, layout);
    if (!media_bare(app))
        draw_media_controls(app, layout);
    // The clip stays on the renderer until it is taken away, and would cut off whatever is drawn
    // next.
    SDL_SetRenderClipRect(app.sdl_renderer, nullptr);
}

void draw_media_fullscreen(App& app)
{
    if (!app.media_fullscreen)
        return;
    const MediaLayout layout = media_layout(app, false);
    SDL_Renderer* renderer = app.sdl_renderer;
    SDL_SetRenderClipRect(renderer, &layout.area);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    theme::fill(renderer, layout.area, {0, 0, 0});
    if (layout.video.w > 0 && layout.video.h > 0)
        draw_media_video(app, layout);
    if (!controls_shown(app, layout)) {
        // This path leaves early, so it has to lift the clip itself.
        SDL_SetRenderClipRect(renderer, nullptr);
        // The flag remembers what was last asked of SDL, so the cursor is hidden or shown only
        // when that changes and not on each frame.
        if (!app.media_cursor_hidden) {
            SDL_HideCursor();
            app.media_cursor_hidden = true;
        }
        return;
    }
    // Laid over the video already drawn, so the strip tints the picture below it and the texts
    // stay readable.
    theme::fill(renderer, layout.controls, kPalette.face, kPanelAlpha);
    draw_media_controls(app, layout);
    SDL_SetRenderClipRect(renderer, nullptr);
    if (app.media_cursor_hidden) {
        app.media_cursor_hidden = false;
        SDL_ShowCursor();
    }
}

}  // namespace quorvel::app
