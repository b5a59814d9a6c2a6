/*
 * Works out the rectangles and text baselines of the media panel from the window, the UI font and
 * the state of the player. media_layout stacks the texts, seek bar, marker tabs and buttons from
 * the top of the area, then shifts that block to the bottom when there is a video to show above or
 * behind it. Nothing is kept between calls, so a layout holds only for the state it was computed
 * from. The small helpers for hits and bar fractions work on these same rectangles.
 */
#include "app/media/media_layout.h"

#include <algorithm>
#include <cmath>

#include "app/media/player_internal.h"
#include "app/shell/app.h"
#include "app/windows/window_hit_test.h"
#include "audio/media_speed.h"

namespace quorvel::app {
namespace {

constexpr int kVolumeMax = 160;

using Metrics = PanelMetrics;

SDL_Rect client_area(App& app)
{
    if (app.media_fullscreen)
        return {0, 0, std::max(app.window_w, 1), std::max(app.window_h, 1)};
    const Rect r = float_client_rect(app, app.tool(WindowKind::Media));
    return {r.x, r.y, r.w, r.h};
}

// While speech has sentences, app.audio serves the speech panel, so its section gets no tabs here.
bool tab_row(const App& app, const AudioPlayer& player)
{
    return app.speech.sentences.empty() && player.section && player.duration > 0 && settled(player);
}

// Centres the tab under its time. With a bar at 8 that is 200 wide, a row height of 16 and a time
// a quarter of the way in, the tab starts at 8 + 50 - 8 = 50. At the ends of the bar, half of it
// hangs over.
SDL_Rect tab_at(const MediaLayout& layout, const Metrics& m, double time, double duration)
{
    const long x = std::lround(time_fraction(time, duration) * layout.seek.w);
    return {layout.seek.x + static_cast<int>(x) - m.rh / 2, layout.seek.y + m.bh + 4, m.rh, m.rh - 2};
}

// Each button is placed from the one before it, so a change of width moves those to its right.
void place_buttons(const App& app, MediaLayout& layout, const Metrics& m, int top)
{
    const int x = layout.area.x + m.pad;
    layout.back = {x, top, m.b, m.b};
    layout.play = {layout.back.x + m.b + 6, top, m.b + m.b / 2, m.b};
    layout.forward = {layout.play.x + layout.play.w + 6, top, m.b, m.b};
    layout.stop = {layout.forward.x + m.b + 12, top, m.b, m.b};
    layout.ab = {layout.stop.x + m.b + 12, top, std::max(m.b, app.ui_font.measure("A-B") + 12), m.b};
    layout.loop = {layout.ab.x + layout.ab.w + 6, top, m.b, m.b};
    // Measured with one fixed label, so the button keeps its width when the speed changes.
    layout.speed = {layout.loop.x + m.b + 6, top, app.ui_font.measure(media_speed_label(175)) + 26, m.b};
}

void move_down(MediaLayout& layout, int dy)
{
    // A control that media_layout places above this shift has to be listed here, or it stays at
    // the top of the area when a video is shown.
    for (SDL_Rect* rect :
         {&layout.seek, &layout.back, &layout.play, &layout.forward, &layout.stop, &layout.ab, &layout.loop,
          &layout.speed, &layout.volume, &layout.fullscreen, &layout.bookmark, &layout.tab_a, &layout.tab_b})
        rect->y += dy;
    layout.title_y += dy;
    layout.status_y += dy;
    layout.time_y += dy;
    layout.label_y += dy;
}

}  // namespace

// Small fonts get fixed sizes and larger ones scale. A line height of 16 gives padding 8, bars of
// 10 and buttons of 30; a line height of 24 gives 12, 16 and 38.
PanelMetrics panel_metrics(const App& app)
{
    const Font& font = app.ui_font;
    PanelMetrics m;
    m.lh = std::max(1, font.height());
    m.asc = font.ascender();
    m.pad = font.height() <= 17 ? 8 : m.lh / 2;
    m.bh = 2 * m.lh <= 32 ? 10 : (2 * m.lh) / 3;
    m.rh = std::max(12, m.lh);
    m.b = m.lh + 14;
    return m;
}

bool contains(const SDL_Rect& rect, int x, int y)
{
    return rect.w > 0 && x >= rect.x && y >= rect.y && x < rect.x + rect.w && y < rect.y + rect.h;
}

double bar_fraction(const SDL_Rect& bar, int x)
{
    // The divisor is at least 1, so an absent bar of width 0 causes no division by zero.
    return std::clamp(static_cast<double>(x - bar.x) / std::max(1, bar.w), 0.0, 1.0);
}

bool panel_usable(const FloatWindow& window)
{
    const bool in_column = window.dock != Dock::Floating && window.dock != Dock::Fill;
    // The shaded flag counts only in a column dock; a floating or filling window passes even when
    // shaded.
    return window.open && !(window.shaded && in_column);
}

const AudioPlayer& panel_audio(const App& app, bool speech)
{
    // One idle player is shared by every call, and is handed out as const so that no caller can
    // change it.
    static const AudioPlayer idle;
    return speech == !app.speech.sentences.empty() ? app.audio : idle;
}

MediaLayout media_layout(App& app, bool speech)
{
    if (speech)
        return speech_layout(app);
    const AudioPlayer& player = app.audio;
    const Metrics m = panel_metrics(app);
    const bool reading = !app.speech.sentences.empty();
    const int video_w = reading ? 0 : player.video_w;

    MediaLayout layout;
    layout.area = client_area(app);
    const auto [x, y, w, h] = layout.area;
    layout.pad = m.pad;
    // With only the video in the layout, the controls keep width 0 and so are absent for hits.
    if (!reading && app.media_controls_hidden && !app.media_fullscreen && video_w > 0) {
        layout.video = layout.area;
        return layout;
    }

    layout.title_y = y + m.pad + m.asc;
    layout.status_y = y + m.pad + m.lh + 2 + m.asc;
    // With line height 16 and padding 8, the bar lies 50 below the top, the buttons 88 below it,
    // and content_h is 126. A row of marker tabs adds 16 to the last two.
    layout.seek = {x + m.pad, y + 2 * m.pad + 2 * m.lh + 2, std::max(10, w - 2 * m.pad), m.bh};
    int row = layout.seek.y + m.bh + 4;
    const bool tabs = tab_row(app, player);
    if (tabs)
        row += m.rh;
    layout.time_y = row + m.asc;
    const int top = row + m.pad + m.lh;
    place_buttons(app, layout, m, top);

    layout.label_x = layout.speed.x + layout.speed.w + 2 * m.pad;
    layout.label_y = top;
    int right = x + w - m.pad;
    if (!reading && video_w > 0) {
        layout.fullscreen = {right - m.b, top, m.b, m.b};
        right -= m.b + m.pad;
    }
    const int volume_x = layout.label_x + 2 * m.lh;
    // Takes the room left beside the full-screen button, up to kVolumeMax. In a narrow panel this
    // falls to 0, and the volume control is absent.
    layout.volume = {volume_x, top + (m.b - m.bh) / 2, std::clamp(right - volume_x, 0, kVolumeMax), m.bh};
    layout.content_h = top + m.b + m.pad - y;

    if (tabs) {
        layout.tab_a = tab_at(layout, m, player.section_a, player.duration);
        layout.tab_b = tab_at(layout, m, player.section_b, player.duration);
    }
    if (!reading && !player.file_bookmark.empty() && player.state != AudioState::Idle) {
        const int s = 4 * m.lh <= 64 ? 12 : (4 * m.lh) / 5;
        layout.bookmark = {x + w - 2 * m.pad, y + m.pad + (m.lh - s) / 2, m.pad, s};
    }
    if (video_w > 0 || app.media_fullscreen) {
        // The height left over by the controls, never negative: 400 high with controls of 126
        // leaves 274. In full screen the video still covers the whole area and the controls lie
        // over its bottom; in a window it ends where they begin.
        const int vh = std::max(0, y + h - (top + m.b + m.pad));
        if (app.media_fullscreen) {
            layout.video = layout.area;
            layout.controls = {x, y + vh, w, h - vh};
        } else {
            layout.video = {x, y, w, vh};
        }
        move_down(layout, vh);
    }
    return layout;
}

bool controls_shown(const App& app, const MediaLayout& layout)
{
    const AudioPlayer& player = app.audio;
    // After a second without activity the controls of a playing video go away, unless a drag is
    // under way or the pointer rests on their strip.
    if (!app.media_fullscreen || player.state != AudioState::Playing || player.drag != MediaDrag::None ||
        steady_seconds() - app.media_last_activity < 1.0)
        return true;
    return contains(layout.controls, static_cast<int>(app.pointer_x), static_cast<int>(app.pointer_y));
}

}  // namespace quorvel::app
