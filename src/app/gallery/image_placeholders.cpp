/*
 * Paints a label, and a progress bar while loading, over each visible picture box that has no
 * texture to show. Drawing also steers the loading: every pending remote picture met here is noted
 * as wanted, and the next poll moves it ahead in the queue. The state read back from the workers
 * picks the words and the kind of bar. The painted boxes are gathered into one rectangle, which is
 * reported once at the end.
 */
#include "app/gallery/image_placeholders.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <SDL3/SDL_render.h>

#include "app/drawing/overlay_canvas.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "app/views/pane.h"
#include "foundation/transfer_labels.h"
#include "layout/drawing/window_copies.h"
#include "typeset/images/image_cache.h"
#include "typeset/images/remote_images.h"
#include "ui/core/chrome_metrics.h"
#include "ui/core/theme_drawing.h"

namespace quorvel::app {
namespace {

constexpr Rgba kTrack{200, 200, 210};
constexpr Rgba kWaitingText{90, 90, 100};
constexpr Rgba kFailedText{150, 150, 160};
constexpr int kMinLabelledWidth = 48;
/// One sweep of a bar of unknown length takes 1.25 seconds.
constexpr float kSweepsPerSecond = 0.8f;
constexpr int kNarrowBar = 35;
constexpr int kNarrowSegment = 8;

std::string label_of(const Image& image, bool remote, const ImageLoadState& state)
{
    // The caller has already skipped pictures that are ready, so one that is not pending here has
    // failed.
    if (!image.pending)
        return "Cannot load image";
    if (!remote)
        return "Preparing image\u2026";
    if (state.active) {
        const std::string progress = transfer_label(state.received, state.expected, 0);
        return progress.empty() ? "Loading image\u2026" : "Loading image\u2026  " + progress;
    }
    // A source may be neither queued nor active: one requested since the last poll has yet to join
    // the queue, and one just finished waits in `results`.
    return state.queued ? "Waiting to load image\u2026" : "Loading image\u2026";
}

/// The part of `box` within `clip`.
Rect within(const Rect& box, const Rect& clip)
{
    // Expects rectangles that overlap, as the width or height comes out negative otherwise. A box
    // from 90 to 140 in a clip from 0 to 100 gives x 90 and width 10.
    const int x = std::max(box.x, clip.x);
    const int y = std::max(box.y, clip.y);
    return {x, y, std::min(box.right(), clip.right()) - x, std::min(box.bottom(), clip.bottom()) - y};
}

/// The rectangle around both; `one` may be empty.
Rect around(const Rect& one, const Rect& other)
{
    // Without this the empty start value at 0, 0 would stretch the result to the window's corner.
    if (one.w <= 0 || one.h <= 0)
        return other;
    const int x = std::min(one.x, other.x);
    const int y = std::min(one.y, other.y);
    return {x, y, std::max(one.right(), other.right()) - x, std::max(one.bottom(), other.bottom()) - y};
}

}  // namespace

void draw_image_loading(App& app, int view, const Rect& clip, double y_offset)
{
    // Set before the early return, because the clip is promised to stay set even for a view
    // without pictures.
    set_clip(app.sdl_renderer, clip);
    const Pane& pane = app.panes[view];
    if (pane.layout.images.empty())
        return;
    const Font& font = app.ui_font;
    const int bar_h = std::max(3, static_cast<int>(app.ui_scale * 4));
    const int gap = std::max(4, static_cast<int>(app.ui_scale * 8));
    // While the cache awaits no picture, one too small for words draws nothing over itself whatever the
    // cache holds of it, and is not looked up: a paragraph of many small pictures asks for none.
    const bool any_awaited = app.images.awaits_any();
    // What it drew over is told as one part, which the view's picture paints again at once.
    Rect drawn{};
    for (const PositionedImage& placed : pane.layout.images) {
        const auto w = static_cast<int>(placed.w);
        const auto h = static_cast<int>(placed.h);
        if (w <= 0 || h <= 0)
            continue;
        // `floor` rounds down above the window's top too: -0.5 becomes -1, where a plain cast
        // would give 0 and shift the box by a pixel while scrolling.
        const Rect box{static_cast<int>(placed.x) + pane.view_x,
                       static_cast<int>(std::floor(placed.y - y_offset)), w, h};
        if (box.y >= clip.bottom() || clip.y >= box.bottom() || box.x >= clip.right() ||
            clip.x >= box.right())
            continue;
        // At scale 1 the bar is 4 and the gap 8, so with a font 16 high a picture lower than 16 +
        // 4 + 16 = 36 gets no words.
        const bool unlabelled = w < kMinLabelledWidth || h < font.height() + bar_h + 2 * gap;
        if (unlabelled && !any_awaited)
            continue;
        // Looked up only after the visibility test, so that boxes scrolled out of sight are not
        // asked for here.
        const Image& image = placed.thumb > 0 ? *app.images.thumb(placed.src, placed.base, placed.thumb)
                                              : *app.images.get(placed.src, placed.base);
        if (image.ok && image.texture)
            continue;
        const bool remote = is_remote_image(placed.src);
        // Pictures that are not remote keep this default, neither active nor of known length, and
        // so get the sweeping bar.
        ImageLoadState state;
        if (image.pending && remote) {
            want_image_now(app, placed.src);
            state = image_load_state(app, placed.src);
        }
        if (unlabelled) {
            // A small picture that failed is left blank; only a pending one gets a strip along its
            // bottom edge.
            if (image.pending) {
                draw_image_progress_bar(app, {box.x, box.bottom() - 2, w, 2}, state, kTrack);
                drawn = around(drawn, within(box, clip));
            }
            continue;
        }
        drawn = around(drawn, within(box, clip));
        const int room = w - 2 * gap;
        const int bar_block = image.pending ? gap / 2 + bar_h : 0;
        const std::string label = fit_text(font, label_of(image, remote, state), room);
        // Centres label and bar as one block. For h 100, font height 16, gap 8 and bar 4 the bar
        // block is 8, so the text starts (100 - 16 - 8) / 2 = 38 below the box's top.
        const int top = box.y + (h - font.height() - bar_block) / 2;
        app.renderer.draw_text(font, static_cast<float>(box.x + (w - font.measure(label)) / 2),
                               static_cast<float>(top + font.ascender()), label,
                               image.pending ? kWaitingText : kFailedText);
        if (image.pending) {
            const int bar_w = std::min(static_cast<int>(app.ui_scale * 240), room);
            draw_image_progress_bar(
                app, {box.x + (w - bar_w) / 2, top + font.height() + gap / 2, bar_w, bar_h}, state, kTrack);
        }
    }
    note_drawn(app.window_copies, drawn);
}

void draw_image_progress_bar(App& app, const Rect& bar, const ImageLoadState& state, Rgba track)
{
    // The width can reach 0 at large scales: scale 3 makes the gap 24, and a picture 48 wide
    // leaves no room.
    if (bar.w <= 0 || bar.h <= 0)
        return;
    SDL_Renderer* sdl = app.sdl_renderer;
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl, track.r, track.g, track.b, track.a);
    const SDL_FRect whole = float_rect(bar);
    SDL_RenderFillRect(sdl, &whole);
    const Rgba fill = theme::palette().accent;

    // Needs a known length that the count has not passed; otherwise the bar sweeps. 300 of 1200
    // bytes on a bar 200 wide fill 50 pixels. The product is taken as a double, so large counts do
    // not overflow.
    if (state.active && state.expected > 0 && state.received <= static_cast<std::uint64_t>(state.expected)) {
        const auto filled = static_cast<int>(static_cast<double>(state.received) * bar.w /
                                             static_cast<double>(state.expected));
        if (filled >= 1)
            theme::fill(sdl, {bar.x, bar.y, filled, bar.h}, fill);
        return;
    }
    const auto ticks = static_cast<float>(now_ticks());
    const float sweep = ticks / 1000 * kSweepsPerSecond;
    const float phase = sweep - std::floor(sweep);
    // A quarter of a narrow bar would be hard to see: at width 20 it is 5, so 8 is used.
    const int segment = bar.w <= kNarrowBar ? kNarrowSegment : bar.w / 4;
    // The segment starts wholly left of the bar and leaves wholly on the right. With width 200 the
    // segment is 50; at phase 0.4 it starts at 250 * 0.4 - 50 = 50 from the bar's left edge.
    const int start = static_cast<int>(static_cast<float>(bar.w + segment) * phase) + bar.x - segment;
    const int left = std::max(bar.x, start);
    const int right = std::min(start + segment, bar.right());
    // At the ends of a sweep nothing of the segment may lie within the bar. A queued picture gets
    // a fainter one than a picture being loaded.
    if (right > left)
        theme::fill(sdl, {left, bar.y, right - left, bar.h}, fill, state.queued ? 110 : Rgba::kOpaque);
}

}  // namespace quorvel::app
