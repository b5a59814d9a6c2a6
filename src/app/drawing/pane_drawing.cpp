#include "app/drawing/pane_drawing.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "app/drawing/overlay_canvas.h"
#include "app/drawing/pane_overlays.h"
#include "app/drawing/pane_picture.h"
#include "app/drawing/pane_scrollbar.h"
#include "app/drawing/status_line.h"
#include "app/fetch/fetch_jobs.h"
#include "app/fetch/load_indicator.h"
#include "app/gallery/gallery_drawing.h"
#include "app/gallery/gallery_view.h"
#include "app/gallery/image_placeholders.h"
#include "app/hypertext/hover_preview.h"
#include "app/reading/footnote_overlay_drawing.h"
#include "app/reading/page_bar.h"
#include "app/reading/page_tile_hooks.h"
#include "app/reading/paged_view.h"
#include "app/reading/sheet_drawing.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "app/views/scrolling.h"
#include "app/views/view_slots.h"
#include "app/windows/help_and_context_windows.h"
#include "layout/drawing/window_copies.h"
#include "ui/core/chrome_metrics.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

Rect view_rect(const Pane& pane)
{
    return {pane.view_x, pane.view_y, pane.view_w, pane.view_h};
}

/// Where a view's document is shown: the view but for its scrollbar.
Rect document_area(const Pane& pane)
{
    const int scrollbar = pane.paged_live || pane.scrollbar_left ? 0 : kSbW;
    return {pane.view_x, pane.view_y, std::max(1, pane.view_w - scrollbar), std::max(1, pane.view_h)};
}

/// Whether the scrollbar stands beside the view's picture rather than over it, so that a copy of the
/// picture leaves it as it was.
bool scrollbar_beside_picture(const Pane& pane)
{
    return !pane.paged_live && !pane.scrollbar_left && pane.view_w > kSbW;
}

void draw_document_view(App& app, int view)
{
    Pane& pane = app.panes[view];
    // A view that holds a window of its pages draws the spread in sight from it, wherever the view went.
    if (pane.paged_live)
        hold_spreads_around(pane, nearest_spread(pane));
    const Rect area = document_area(pane);
    // Only whole pixels can be shifted exactly, but the fraction is kept for slow scrolling.
    const double scroll = settled_scroll(app, pane);
    pane.scroll_y = std::round(scroll);
    const double y_offset = pane.scroll_y - static_cast<double>(area.y);

    note_gutters_moved(app, view);
    // The strip of notes is placed first, so that rows that it covers whole are not painted in a window
    // painted before the view's picture.
    const std::optional<Rect> strip = place_footnote_overlay(app, view, area);
    draw_document(app, view, area, strip.value_or(Rect{}));
    draw_page_tiles(app, view, area, y_offset, 0);
    draw_image_loading(app, view, area, y_offset);
    draw_pane_overlays(app, view);
    if (pane_gallery(pane)) {
        draw_gallery_grid_chrome(app, view);
        note_drawn(app.window_copies, area);
    }
    draw_footnote_overlay(app, view, area);
    clear_clip(app.sdl_renderer);
    if (pane.paged_live) {
        draw_page_chrome(app, view);
    } else if (scrollbar_beside_picture(pane)) {
        show_pane_scrollbar(app, view);
    } else {
        draw_pane_scrollbar(app, view);
    }
    pane.scroll_y = scroll;
}

void draw_sheets(App& app, int view)
{
    Pane& pane = app.panes[view];
    pane.scroll_y = std::clamp(pane.scroll_y, 0.0, pane_max_scroll(app, pane));
    draw_sheet_view(app, view);
    clear_clip(app.sdl_renderer);
    draw_pane_scrollbar(app, view);
}

/// Where a view's raster will be copied in this frame, as it is already of the size that it needs.
std::optional<Rect> raster_cover(const App& app, int view)
{
    const Pane& pane = app.panes[view];
    if (pane_image_view(pane) || pane.sheet.is_sheet)
        return std::nullopt;
    const Rect area = document_area(pane);
    if (!pane.raster.texture || pane.raster.w != area.w || pane.raster.h != area.h)
        return std::nullopt;
    return area;
}

/// Where a view's scrollbar will be in this frame, drawn or kept as the window shows it.
std::optional<Rect> scrollbar_cover(const Pane& pane)
{
    if (pane_image_view(pane) || pane.sheet.is_sheet || !scrollbar_beside_picture(pane))
        return std::nullopt;
    return pane_scrollbar_track(pane);
}

/// Where a paged view's bar will be in this frame, drawn or kept as the window shows it.
std::optional<Rect> page_bar_cover(const App& app, const Pane& pane)
{
    if (pane_image_view(pane) || pane.sheet.is_sheet || !pane.paged_live)
        return std::nullopt;
    return page_bar_rect(app, pane);
}

/// What the frame paints over whole after the views, whatever they leave there: the chrome's bars, the edit
/// bar, and the status bar. Nothing outside a frame, when the chrome's geometry is not ready.
std::vector<Rect> covered_after_views(App& app)
{
    std::vector<Rect> covers = app.ui->opaque_cover(app.sdl_renderer, UiPanelLayer::Main);
    const std::vector<Rect> edit_bar = app.ui->opaque_cover(app.sdl_renderer, UiPanelLayer::EditBar);
    if (covers.empty() && edit_bar.empty())
        return covers;
    covers.insert(covers.end(), edit_bar.begin(), edit_bar.end());
    if (const Rect bar = status_bar_rect(app); bar.w > 0 && bar.h > 0)
        covers.push_back(bar);
    return covers;
}

/// Fills the window with the background but where a raster will be copied or the rest of the frame paints
/// over all there is, as filling that too would be a large part of a frame's work.
void clear_around_rasters(App& app)
{
    std::vector<Rect> covers = covered_after_views(app);
    for (const int view : {kMainView, kSplitView})
        if (view == kMainView || app.split)
            for (const std::optional<Rect>& cover :
                 {raster_cover(app, view), scrollbar_cover(app.panes[view]),
                  page_bar_cover(app, app.panes[view])})
                if (cover)
                    covers.push_back(*cover);
    if (covers.empty()) {
        app.renderer.clear(app.style.background);
        note_drawn_anywhere(app.window_copies);
        return;
    }
    SDL_Renderer* sdl = app.sdl_renderer;
    Rect window;
    SDL_GetCurrentRenderOutputSize(sdl, &window.w, &window.h);
    clear_clip(sdl);
    for (const Rect& part : uncovered(window, covers)) {
        paint(sdl, part, app.style.background.with_alpha(Rgba::kOpaque));
        note_drawn(app.window_copies, part);
    }
}

/// What the view is drawn from now, as far as the chrome's frame may change it.
ViewShownFirst view_as_drawn(App& app, int view)
{
    const Pane& pane = app.panes[view];
    return {
        .key = current_key(app, view),
        .scroll = pane.scroll_y,
        .area = view_rect(pane),
        .hover = app.hover,
        .pointer_x = app.pointer_x,
        .pointer_y = app.pointer_y,
        .caret_shown = (now_ticks() - app.blink_start) % kBlinkPeriodMs < kBlinkShownMs,
    };
}

}  // namespace

double settled_scroll(App& app, const Pane& pane)
{
    const double scroll = std::min(pane.scroll_y, pane_max_scroll(app, pane));
    return pane.paged_live ? spread_scroll(pane, spread_at(pane, scroll + pane.pages.spread_height / 2))
                           : scroll;
}

bool may_show_first(App& app, int view, std::span<const Rect> held)
{
    Pane& pane = app.panes[view];
    const bool picture = !pane_image_view(pane) && !pane.sheet.is_sheet && !pane_gallery(pane);
    // A view in pages draws its bar below it with it, and nothing may lie over that either.
    const Rect drawn = pane.paged_live ? page_chrome_reach(app, pane) : view_rect(pane);
    // The soft edges of the bars above and below reach a pixel or two into the view; they are drawn
    // afresh after the views in every frame, and go to the screen with the rest of the frame.
    constexpr int kEdgeReach = 2;
    return picture && !(view == kSplitView && app.preview_active) && !pane_fetch(app, view) &&
           !drawn_over_tiles(app.window_copies, drawn.grown(0, -kEdgeReach), held);
}

void show_view_first(App& app, int view, std::span<const Rect> held)
{
    draw_pane(app, view);
    // Where the view's rows cannot be sent alone, the whole frame goes at its end, as ever. Of them only what
    // looks otherwise than the screen shows goes first: a row painted again as it was would cost the screen
    // a request of its own before the chrome's frame, and show nothing.
    const std::optional<std::vector<Rect>> rows = parts_unsent(app.window_copies);
    if (rows) {
        // Beside a part held the view was taken from its picture again in whole rows, most of which the
        // screen shows already: those rows go with the frame's end, told apart from what the screen shows
        // there, and do not hold back the key's first pixels. The parts held may overlap one another, and are
        // taken away one at a time.
        std::vector<Rect> sent = *rows;
        for (const Rect& part : held) {
            std::vector<Rect> rest;
            for (const Rect& piece : sent) {
                const Rect rows_held{piece.x, part.y, piece.w, part.h};
                std::ranges::copy(uncovered(piece, std::span(&rows_held, 1)), std::back_inserter(rest));
            }
            sent = std::move(rest);
        }
        app.renderer.present(sent, Renderer::Sending::First);
        note_sent(app.window_copies);
        // What is held back goes with the frame's end, whatever the frame draws there.
        for (const Rect& part : held)
            note_repainted(app.window_copies, {0, part.y, app.window_copies.window_w, part.h});
    }
    app.view_shown_first = view_as_drawn(app, view);
}

void draw_pane(App& app, int view)
{
    const Pane& pane = app.panes[view];
    if (const DocBuffer* buffer = find_buf(app, pane.buffer))
        app.images.set_owner(buffer->id, buffer->edits);
    if (pane_image_view(pane)) {
        draw_gallery_image(app, view);
        note_drawn(app.window_copies, view_rect(pane));
    } else if (pane.sheet.is_sheet) {
        draw_sheets(app, view);
        note_drawn(app.window_copies, view_rect(pane));
    } else {
        draw_document_view(app, view);
    }
    draw_preview_badge(app, view);
    draw_load_indicator(app, view);
    // Both are drawn over the view, when they are drawn at all.
    if ((view == kSplitView && app.preview_active) || pane_fetch(app, view))
        note_drawn(app.window_copies, view_rect(pane));
    clear_clip(app.sdl_renderer);
    app.images.set_owner(kNoBuffer, 0);
}

void draw_panes(App& app)
{
    clear_around_rasters(app);
    // A view shown first stays in the window as it was drawn then, unless the chrome's frame changed it. The
    // tiles lie apart, so that only the one shown first is drawn from what it was shown from.
    const std::optional<ViewShownFirst> shown = std::exchange(app.view_shown_first, std::nullopt);
    for (const int view : {kMainView, kSplitView})
        if ((view == kMainView || app.split) && (!shown || *shown != view_as_drawn(app, view)))
            draw_pane(app, view);
}

void repaint_whole_window(App& app)
{
    for (Pane& pane : app.panes) {
        pane.raster.valid = false;
        pane.raster.late.reset();
        pane.scrollbar = {};
        pane.pages.bar = {};
    }
    release_status_pictures(app.status_pictures);
    forget_window_picture(app.context_picture);
    app.diff_track_picture = {};
    app.ui->forget_pictures();
    app.window_copies = {};
    app.view_shown_first.reset();
}

}  // namespace quorvel::app
