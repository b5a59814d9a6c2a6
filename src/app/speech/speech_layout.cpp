/*
 * Places the controls of the speech panel by building whole candidate layouts and choosing among
 * those that fit its height. candidate sets the rows from top to bottom and leaves the volume,
 * speed and voice controls to place_compact or place_wide, which also set content_h, the height
 * that the choice rests on. spread then moves the lower rows of the chosen layout into spare
 * height.
 */
#include <algorithm>

#include "app/media/media_layout.h"
#include "app/shell/app.h"
#include "app/windows/window_hit_test.h"

namespace quorvel::app {
namespace {

constexpr int kMaxTextLines = 3;
constexpr int kSpareHeight = 14;

struct Metrics : PanelMetrics {
    int fh = 0;  ///< Of the Follow button.
    int voice_w = 0;
    int sw = 0;  ///< Of the speed button.
};

Metrics metrics(const App& app)
{
    const Font& font = app.ui_font;
    Metrics m;
    static_cast<PanelMetrics&>(m) = panel_metrics(app);
    m.fh = m.lh + 4;
    const std::string& voice = app.view_settings.speech_voice;
    m.voice_w = font.measure("Voice " + (voice.empty() ? std::string("Default") : voice)) + 28;
    // Measured on a fixed text, so the button keeps its width whatever the rate.
    m.sw = font.measure("Speed 250%") + 22;
    return m;
}

struct Split {
    int speed = 0;
    int voice = 0;
};

/// The speed and voice buttons share a width in proportion to what they would like.
Split shared_split(const Metrics& m, int width)
{
    // With wishes of 100 and 300 and a width of 200, speed gets 100 * 200 / 400 = 50 and voice the
    // other 150. Voice takes the remainder, so rounding loses nothing.
    const int speed = m.sw * width / std::max(1, m.sw + m.voice_w);
    return {speed, width - speed};
}

void place_compact(MediaLayout& layout, const Metrics& m, int top, int s)
{
    const auto [x, y, w, h] = layout.area;
    const int vw = std::min(180, std::max(0, x + w - 3 * m.pad - m.rh - s));
    layout.volume = {x + w - m.pad - vw, top + (m.b - m.bh) / 2, vw, m.bh};
    layout.label_x = layout.volume.x - m.rh;

    const int y2 = top + m.b + 6;
    const int avail = std::max(0, w - 2 * m.pad);
    int ps = std::min(m.sw, avail);
    const int rest = std::max(0, avail - 6 - ps);
    int pv = 0;
    if (m.voice_w <= rest) {
        pv = m.voice_w;
    } else if (avail <= 6) {
        pv = rest;
    } else {
        // Both shrink in proportion, but speed keeps at least twice m.rh where there is room. With
        // 206 available, wishes of 100 and 300 and m.rh at 20, speed gets 50 and voice 150.
        ps = m.sw * (avail - 6) / std::max(1, m.sw + m.voice_w);
        ps = std::min(std::max(ps, 2 * m.rh), avail - 6);
        pv = avail - 6 - ps;
    }
    layout.speech_speed = {x + m.pad, y2, ps, m.b};
    layout.voice = {layout.speech_speed.x + ps + 6, y2, pv, m.b};
    layout.content_h = y2 + m.b + 4 - y;
}

void place_wide(MediaLayout& layout, const Metrics& m, int top, int s)
{
    const auto [x, y, w, h] = layout.area;
    layout.label_x = s + 2 * m.pad;
    int free = std::max(0, x + w - m.pad - s);
    Split split;
    // The volume bar is left at least 48 in the wider case and a third in the narrower; at 144
    // both rules allow the buttons 96. With 300 free and a wish of 400, the buttons share 252.
    if (free > 143) {
        const int t = std::min(free - 48, m.sw + m.voice_w);
        if (t > 0) {
            split = shared_split(m, t);
            free -= t;
        }
    } else {
        const int t = free - free / 3;
        if (m.sw + m.voice_w <= t) {
            split = {m.sw, m.voice_w};
            free -= m.sw + m.voice_w;
        } else if (t > 0) {
            split = shared_split(m, t);
            free -= t;
        }
    }
    const int vw = std::min(160, std::max(0, free));
    layout.volume = {layout.label_x + m.rh, top + (m.b - m.bh) / 2, vw, m.bh};
    layout.speech_speed = {layout.volume.x + vw + 6, top, split.speed, m.b};
    layout.voice = {layout.speech_speed.x + split.speed + 6, top, split.voice, m.b};
    layout.content_h = top + m.b + 4 - y;
}

MediaLayout candidate(const App& app, const Metrics& m, SDL_Rect area, int lines, bool compact)
{
    MediaLayout layout;
    layout.speech = true;
    layout.area = area;
    layout.pad = m.pad;
    const auto [x, y, w, h] = area;
    int row = 0;
    if (lines > 0) {
        // The box ends at y + lines * m.lh + 14, four above the row that follows.
        layout.text_box = {x + m.pad, y + 6, std::max(10, w - 2 * m.pad), lines * m.lh + 8};
        layout.text_lines = lines;
        row = y + lines * m.lh + 18;
    } else {
        layout.title_y = y + 6 + m.asc;
        row = y + m.lh + 8;
    }
    const int follow_w = std::min(std::max(0, w - 2 * m.pad), app.ui_font.measure("Follow") + 16);
    layout.follow = {x + w - m.pad - follow_w, row, follow_w, m.fh};
    layout.status_y = row + (m.fh - m.lh) / 2 + m.asc;
    layout.seek = {x + m.pad, row + m.fh + 4, std::max(10, w - 2 * m.pad), m.bh};
    layout.time_y = layout.seek.y + m.bh + 2 + m.asc;
    const int top = layout.seek.y + m.bh + m.lh + 6;
    layout.label_y = top;

    int bw = m.b;
    int gap = 6;
    if (!compact) {
        // Buttons are 20 wide up to a panel width of 314, then a fifteenth of it: 450 gives 30.
        // m.b caps them, and while they are narrower than that the gap is 4.
        const int w0 = w <= 314 ? 20 : w / 15;
        bw = std::min(w0, m.b);
        gap = w0 >= m.b ? 6 : 4;
    }
    layout.back = {x + m.pad, top, bw, m.b};
    layout.play = {layout.back.x + bw + gap, top, bw + bw / 2, m.b};
    layout.forward = {layout.play.x + layout.play.w + gap, top, bw, m.b};
    layout.stop = {layout.forward.x + bw + gap + 6, top, bw, m.b};
    const int s = layout.stop.x + bw;
    if (compact)
        place_compact(layout, m, top, s);
    else
        place_wide(layout, m, top, s);
    return layout;
}

/// Spare height goes between the text box and the rows below it, up to a limit.
void spread(MediaLayout& layout, int height)
{
    const int spare = height - layout.content_h;
    if (layout.text_box.h <= 0 || spare <= 0)
        return;
    const int e = std::min(kSpareHeight, spare);
    const int bottom = layout.text_box.y + layout.text_box.h;
    // Only what starts at or below the text box's bottom moves, all by the same amount, so the
    // spacing between the rows holds. A control without height is skipped.
    for (SDL_Rect* rect : {&layout.follow, &layout.seek, &layout.back, &layout.play, &layout.forward,
                           &layout.stop, &layout.volume, &layout.speech_speed, &layout.voice})
        if (rect->h > 0 && rect->y >= bottom)
            rect->y += e;
    for (int* y : {&layout.status_y, &layout.time_y, &layout.label_y})
        if (*y >= bottom)
            *y += e;
    layout.content_h += e;
}

}  // namespace

MediaLayout speech_layout(App& app)
{
    const Rect r = float_client_rect(app, app.tool(WindowKind::Speech));
    const SDL_Rect area{r.x, r.y, std::max(r.w, 1), std::max(r.h, 1)};
    const Metrics m = metrics(app);
    // The fallback is not checked for fit: it stands even when it is taller than the panel.
    MediaLayout chosen = candidate(app, m, area, 0, false);
    // The last fit wins: more lines beat fewer, and a compact layout that fits replaces any wide
    // one.
    for (const bool compact : {false, true}) {
        for (int lines = 1; lines <= kMaxTextLines; ++lines) {
            MediaLayout next = candidate(app, m, area, lines, compact);
            if (next.content_h <= area.h)
                chosen = next;
        }
    }
    spread(chosen, area.h);
    return chosen;
}

}  // namespace quorvel::app
