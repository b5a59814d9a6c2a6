#include "app/drawing/pane_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "app/drawing/moved_rows.h"
#include "app/drawing/overlay_canvas.h"
#include "app/drawing/pane_bands.h"
#include "app/drawing/pane_drawing.h"
#include "app/drawing/pane_overlays.h"
#include "app/gallery/gallery_style_scope.h"
#include "app/gallery/gallery_view.h"
#include "app/hypertext/author_marks.h"
#include "app/navigation/link_marks.h"
#include "app/prompts/find_bar.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/frame_loop.h"
#include "app/speech/speech_reader.h"
#include "app/views/scrolling.h"
#include "app/views/view_layout.h"
#include "app/views/view_slots.h"
#include "app/windows/window_stack.h"
#include "layout/drawing/window_copies.h"
#include "layout/glyph_index.h"

namespace quorvel::app {
namespace {

bool shows_find_hits(const App& app, const Pane& pane)
{
    return find_bar_h(app, pane) > 0 && !app.prompt.text.empty();
}

/// What a view's picture shows over its layout, drawn from its key alone and from the caches that the key
/// names by their generations.
Highlights highlights_of(App& app, int view, const RasterKey& key, Band band, double scroll)
{
    Pane& pane = app.panes[view];
    const LayoutResult& layout = pane.layout;
    const std::vector<GlyphExtent> extents = app.renderer.glyph_extents(layout);
    const auto wash = [&](const Selection& range, Rgba color) {
        if (range.empty())
            return SelectionWash{};
        return SelectionWash{selection_rects(doc_of(app, pane), layout, range, scroll, extents, band), color};
    };
    const DocStyle& style = app.style;

    Highlights highlights;
    if (const std::vector<Selection>& ranges = author_ranges(app, pane); !ranges.empty())
        highlights.author_marks = {find_highlight_rects(layout, ranges, {}, scroll, extents, band),
                                   style.author_mark};
    if (key.find_hits != 0)
        highlights.find_matches = {find_highlight_rects(layout, find_hits_in(app, pane, layout, band),
                                                        key.find_current ? key.selection : Selection{},
                                                        scroll, extents, band),
                                   style.find_match};
    highlights.spoken_passage = wash(key.speech.rest, style.find_current);
    highlights.spoken_part = wash(key.speech.read, speech_read_color(style.find_current));
    highlights.selection =
        wash(key.selection, key.find_current ? style.find_current : app.renderer.selection_color());
    if (pane.visited_links.generation == key.visited_links &&
        pane.visited_links.glyph_count == layout.glyphs.size())
        highlights.visited = pane.visited_links.glyphs;
    return highlights;
}

/// False, with the raster released, when there are no textures of this size to be had.
bool fit_raster(SDL_Renderer* sdl, PaneRaster& raster, int w, int h)
{
    if (raster.w == w && raster.h == h)
        return true;
    release_raster(raster);
    // The spare is made when the view first scrolls: a view that is only read where it opened, or typed
    // into, never needs the second picture of its size.
    TextureHandle texture = make_drawing_texture(sdl, w, h);
    if (!texture)
        return false;
    raster.texture = std::move(texture);
    raster.w = w;
    raster.h = h;
    return true;
}

/// Moves the picture up by `distance` into the render target, and answers the strip that this uncovers.
Rect shift_picture(SDL_Renderer* sdl, const PaneRaster& raster, int distance)
{
    const int kept = raster.h - std::abs(distance);
    const SDL_FRect from = float_rect({0, std::max(distance, 0), raster.w, kept});
    const SDL_FRect to = float_rect({0, std::max(-distance, 0), raster.w, kept});
    clear_clip(sdl);
    SDL_RenderTexture(sdl, raster.spare.get(), &from, &to);
    return {0, distance > 0 ? kept : 0, raster.w, raster.h - kept};
}

/// What the picture of a view would show at its scroll offset, band by band, told from what it showed when
/// it was `earlier` where it can be.
std::optional<BandPrint> picture_print(App& app, int view, const RasterKey& key, const PaneRaster& raster,
                                       const BandPrint* earlier)
{
    Pane& pane = app.panes[view];
    if (pane_gallery(pane))
        return std::nullopt;
    const Rect whole{0, 0, raster.w, raster.h};
    return band_print(pane.layout, app.renderer.style(),
                      highlights_of(app, view, key, band_under(whole, pane.scroll_y), pane.scroll_y),
                      raster.w, raster.h, pane.scroll_y, earlier, &app.images);
}

/// What the pictures of the views show. They are kept apart from the pictures, which the whole program sees.
PrintShelf& painted_prints()
{
    static PrintShelf shelf;
    return shelf;
}

/// What painting a view's picture again would paint: the picture's print as the view now is, and the rows
/// of it whose drawing changed since it showed what the print before tells; nothing for all of them.
struct Repaint {
    std::optional<BandPrint> print;
    std::optional<std::vector<Rect>> rows;
};

Repaint plan_repaint(App& app, int view, const RasterKey& key, const BandPrint* was)
{
    std::optional<BandPrint> print = picture_print(app, view, key, app.panes[view].raster, was);
    std::optional<std::vector<Rect>> rows = was && print ? changed_rows(*was, *print) : std::nullopt;
    return {std::move(print), std::move(rows)};
}

/// Paints again the rows of `picture`, the render target, that `repaint` tells. Answers the rows painted;
/// nothing for all of them.
std::optional<std::vector<Rect>> repaint_picture(App& app, int view, const RasterKey& key,
                                                 SDL_Texture* picture, Repaint repaint)
{
    Pane& pane = app.panes[view];
    const PaneRaster& raster = pane.raster;
    if (repaint.rows)
        for (const Rect& part : *repaint.rows)
            draw_pane_layer(app, view, key, part, 0, pane.scroll_y);
    else
        draw_pane_layer(app, view, key, {0, 0, raster.w, raster.h}, 0, pane.scroll_y);
    painted_prints().keep(picture, std::move(repaint.print));
    return std::move(repaint.rows);
}

/// Paints `picture` as its stamp tells, once the frame is on the screen: in the rows given, where `told`
/// is the print of what it then shows, else whole.
void paint_picture_at(App& app, int view, SDL_Texture* picture, const PictureStamp& stamp,
                      std::optional<std::vector<Rect>> rows = std::nullopt, const BandPrint* told = nullptr)
{
    Pane& pane = app.panes[view];
    if (const DocBuffer* buffer = find_buf(app, pane.buffer))
        app.images.set_owner(buffer->id, buffer->edits);
    const double kept = std::exchange(pane.scroll_y, stamp.scroll);
    SDL_Renderer* sdl = app.sdl_renderer;
    SDL_Texture* window_target = SDL_GetRenderTarget(sdl);
    SDL_SetRenderTarget(sdl, picture);
    Repaint repaint =
        rows && told ? Repaint{*told, std::nullopt} : plan_repaint(app, view, stamp.key, nullptr);
    repaint.rows = std::move(rows);
    repaint_picture(app, view, stamp.key, picture, std::move(repaint));
    clear_clip(sdl);
    SDL_SetRenderTarget(sdl, window_target);
    pane.scroll_y = kept;
    app.images.set_owner(kNoBuffer, 0);
}

/// The parts in which two pictures of one size differ: each run of rows that differ, across the columns
/// where they do. The pictures are read back a strip at a time, so that no copy of a whole picture is made
/// and input that comes meanwhile is not held up: it ends the reading, with nothing told.
std::optional<std::vector<Rect>> parts_that_differ(SDL_Renderer* sdl, SDL_Texture* one, SDL_Texture* other,
                                                   int w, int h)
{
    // Strips small enough that what they take is not felt in the peak of a long document; input is looked
    // for every few of them.
    constexpr int kStrip = 8;
    constexpr int kLookEvery = 4 * kStrip;
    SDL_Texture* window_target = SDL_GetRenderTarget(sdl);
    std::optional<std::vector<Rect>> told(std::in_place);
    std::vector<Rect>& parts = *told;
    for (int top = 0; top < h; top += kStrip) {
        if (top % kLookEvery == 0 && input_waits()) {
            told.reset();
            break;
        }
        const SDL_Rect strip{0, top, w, std::min(kStrip, h - top)};
        SDL_SetRenderTarget(sdl, one);
        const SurfaceHandle mine(SDL_RenderReadPixels(sdl, &strip));
        SDL_SetRenderTarget(sdl, other);
        const SurfaceHandle theirs(SDL_RenderReadPixels(sdl, &strip));
        if (!mine || !theirs || mine->format != theirs->format || mine->w != w || theirs->w != w) {
            parts = {{0, 0, w, h}};
            break;
        }
        const int pixel = SDL_BYTESPERPIXEL(mine->format);
        for (int row = 0; row < strip.h; ++row) {
            const auto* a =
                static_cast<const std::byte*>(mine->pixels) + static_cast<std::ptrdiff_t>(row) * mine->pitch;
            const auto* b = static_cast<const std::byte*>(theirs->pixels) +
                            static_cast<std::ptrdiff_t>(row) * theirs->pitch;
            const auto same = [&](int x) {
                return std::memcmp(a + x * pixel, b + x * pixel, static_cast<std::size_t>(pixel)) == 0;
            };
            if (std::memcmp(a, b, static_cast<std::size_t>(w * pixel)) == 0)
                continue;
            int first = 0;
            while (same(first))
                ++first;
            int end = w;
            while (same(end - 1))
                --end;
            const int y = top + row;
            if (!parts.empty() && parts.back().bottom() == y) {
                Rect& last = parts.back();
                const int last_right = std::max(last.right(), end);
                last.x = std::min(last.x, first);
                last.w = last_right - last.x;
                ++last.h;
            } else {
                parts.push_back({first, y, end - first, 1});
            }
        }
    }
    SDL_SetRenderTarget(sdl, window_target);
    return told;
}

/// Brings the picture up to date, painting what `planned` tells where it is not shifted, and answers the
/// rows of it that were painted anew; nothing for all.
std::optional<std::vector<Rect>> update_raster(App& app, int view, const RasterKey& key,
                                               std::optional<Repaint> planned)
{
    Pane& pane = app.panes[view];
    PaneRaster& raster = pane.raster;
    SDL_Renderer* sdl = app.sdl_renderer;
    const bool same_content = raster.valid && raster.key == key;
    const double distance = pane.scroll_y - raster.scroll;
    if (same_content && distance == 0)
        return std::vector<Rect>{};

    const bool in_reach = same_content && std::abs(distance) < static_cast<double>(raster.h);
    if (in_reach && !raster.spare)
        raster.spare = make_drawing_texture(sdl, raster.w, raster.h);
    const bool shift = in_reach && raster.spare;
    if (shift)
        std::swap(raster.texture, raster.spare);
    SDL_Texture* window_target = SDL_GetRenderTarget(sdl);
    SDL_SetRenderTarget(sdl, raster.texture.get());
    std::optional<std::vector<Rect>> painted;
    if (shift) {
        draw_pane_layer(app, view, key, shift_picture(sdl, raster, static_cast<int>(distance)), 0,
                        pane.scroll_y);
        painted_prints().forget(raster.texture.get());
        painted_prints().forget(raster.spare.get());
        // The spare now holds what the view showed before the shift.
        raster.ahead.reset();
        raster.ahead_differs.reset();
    } else {
        const BandPrint* was = raster.valid ? painted_prints().find(raster.texture.get()) : nullptr;
        painted = repaint_picture(app, view, key, raster.texture.get(),
                                  planned ? std::move(*planned) : plan_repaint(app, view, key, was));
    }
    clear_clip(sdl);
    SDL_SetRenderTarget(sdl, window_target);

    raster.valid = true;
    raster.key = key;
    raster.scroll = pane.scroll_y;
    return painted;
}

/// Copies the picture into the window where the window does not show it already.
void copy_picture(App& app, int view, const Rect& area, const std::optional<std::vector<Rect>>& painted)
{
    SDL_Renderer* sdl = app.sdl_renderer;
    SDL_Texture* picture = app.panes[view].raster.texture.get();
    clear_clip(sdl);
    if (view != kMainView && view != kSplitView) {
        const SDL_FRect place = float_rect(area);
        SDL_RenderTexture(sdl, picture, nullptr, &place);
        return;
    }
    for (const Rect& rows : rows_to_copy(app.window_copies, view, picture, area, painted)) {
        const SDL_FRect from = float_rect({rows.x - area.x, rows.y - area.y, rows.w, rows.h});
        const SDL_FRect to = float_rect(rows);
        SDL_RenderTexture(sdl, picture, &from, &to);
    }
}

/// Whether the window keeps the pixels of a tile's picture from one frame to the next, so that it can be
/// painted first and the picture after the frame.
bool window_keeps_picture(const App& app, int view)
{
    return (view == kMainView || view == kSplitView) && app.window_copies.kept &&
           app.panes[view].raster.texture;
}

/// Whether most of a tile's picture is to be painted anew, as after a jump by a page: then the window,
/// which keeps its pixels, is painted first and the picture only once the frame is on the screen, so that
/// the frame does not wait for the picture's copy.
bool paints_window_first(const App& app, int view)
{
    const PaneRaster& raster = app.panes[view].raster;
    if (!window_keeps_picture(app, view))
        return false;
    const double distance = std::abs(app.panes[view].scroll_y - raster.scroll);
    return !raster.valid || 2 * distance >= static_cast<double>(raster.h);
}

/// What painting a view's picture again would paint, where what it draws changed since it was painted;
/// none where the picture is not valid or only shifts.
std::optional<Repaint> repaint_in_place(App& app, int view, const RasterKey& key)
{
    const PaneRaster& raster = app.panes[view].raster;
    if (!raster.valid || raster.key == key)
        return std::nullopt;
    return plan_repaint(app, view, key, painted_prints().find(raster.texture.get()));
}

/// Whether these rows are most of the picture.
bool paints_most(const std::vector<Rect>& rows, const PaneRaster& raster)
{
    std::int64_t painted = 0;
    for (const Rect& part : rows)
        painted += static_cast<std::int64_t>(part.w) * part.h;
    return 2 * painted >= static_cast<std::int64_t>(raster.w) * raster.h;
}

/// Whether a repaint paints anew most of the picture, as after an edit that moves every column of a table,
/// or every row below a line that it adds.
bool repaints_most(const Repaint& repaint, const PaneRaster& raster)
{
    return !repaint.rows || paints_most(*repaint.rows, raster);
}

/// Where a repaint would paint most of the picture because the rows below a change moved by a whole number
/// of pixels and changed nothing else there, how to move them instead, and paint only what changed beside
/// them and the strip they uncover; nothing where that would still paint most of it.
std::optional<MovedRows> plan_moved_rows(App& app, int view, const RasterKey& key, const Repaint& repaint)
{
    Pane& pane = app.panes[view];
    const PaneRaster& raster = pane.raster;
    const BandPrint* was = painted_prints().find(raster.texture.get());
    if (!was || !repaint.print || !repaint.rows || raster.scroll != pane.scroll_y)
        return std::nullopt;
    const std::optional<int> distance = moved_distance(*was, *repaint.print);
    if (!distance)
        return std::nullopt;
    // What the picture showed, told as the view now is at the scroll offset that far on.
    const double scroll = pane.scroll_y + *distance;
    const Rect whole{0, 0, raster.w, raster.h};
    const std::optional<BandPrint> moved = band_print(
        pane.layout, app.renderer.style(), highlights_of(app, view, key, band_under(whole, scroll), scroll),
        raster.w, raster.h, scroll, &*repaint.print, &app.images);
    std::optional<MovedRows> plan =
        moved ? moved_rows(*was, *repaint.print, *moved, *repaint.rows) : std::nullopt;
    if (!plan || paints_most(plan->rows, raster))
        return std::nullopt;
    return plan;
}

/// Gives the view's picture, which the window holds whole in `area` as it was just painted there, the
/// window's pixels where the windows that float over the view are to draw, shadows and all, before they
/// do: a window over a long thread then leaves nothing under it to paint again once the frame is on the
/// screen. Answers the part taken, in the picture's own place; none where the window's pixels cannot be had.
Rect take_pixels_under_floats(App& app, int view, const Rect& area, const Rect& covered)
{
    Rect under{};
    for (const FloatWindow* window : float_stack(app, false)) {
        if (window->dock != Dock::Floating)
            continue;
        const Rect reach = drawn_reach(*window);
        const int left = std::max(reach.x, area.x);
        const int top = std::max(reach.y, area.y);
        const int right = std::min(reach.right(), area.right());
        const int bottom = std::min(reach.bottom(), area.bottom());
        if (left >= right || top >= bottom)
            continue;
        const Rect part{left, top, right - left, bottom - top};
        if (under.w == 0)
            under = part;
        else {
            const int x = std::min(under.x, part.x);
            const int y = std::min(under.y, part.y);
            under = {x, y, std::max(under.right(), part.right()) - x,
                     std::max(under.bottom(), part.bottom()) - y};
        }
    }
    // The rows that the window was not painted in hold nothing of the picture.
    if (covered.h > 0)
        under.h = std::max(0, std::min(under.bottom(), covered.y) - under.y);
    const PaneRaster& raster = app.panes[view].raster;
    SDL_Renderer* sdl = app.sdl_renderer;
    SDL_Surface* const window =
        under.w > 0 && under.h > 0 ? window_pixels_like(sdl, raster.texture.get()) : nullptr;
    if (!window || area.w != raster.w || area.h != raster.h || area.x < 0 || area.y < 0 ||
        area.right() > window->w || area.bottom() > window->h)
        return {};
    SDL_FlushRenderer(sdl);
    const Rect taken{under.x - area.x, under.y - area.y, under.w, under.h};
    const SDL_Rect place{taken.x, taken.y, taken.w, taken.h};
    if (!SDL_UpdateTexture(raster.texture.get(), &place, window_pixels_at(window, under.x, under.y),
                           window->pitch))
        return {};
    return taken;
}

/// Takes the window, which now holds in `area` what the view's picture is to show but in the rows
/// `covered`, for the picture, which is painted from it once the frame is on the screen, and keeps for the
/// picture the print of what it will show, where that was told.
void hold_window_for_picture(App& app, int view, const Rect& area, const RasterKey& key,
                             std::optional<BandPrint> print, const Rect& covered = {})
{
    Pane& pane = app.panes[view];
    PaneRaster& raster = pane.raster;
    const Rect taken = take_pixels_under_floats(app, view, area, covered);
    // The window now holds the picture as if it had been copied there whole. Nothing reads the picture's
    // print while the picture is not valid.
    rows_to_copy(app.window_copies, view, raster.texture.get(), area, std::nullopt);
    painted_prints().keep(raster.texture.get(), std::move(print));
    raster.valid = false;
    raster.late = LatePicture{.stamp = {key, pane.scroll_y},
                              .area = area,
                              .frame = app.window_copies.frame,
                              .drawn_from = app.window_copies.drawn.size(),
                              .taken = taken};
}

/// Paints the window where the view's picture goes, as the picture will show it, but for the rows
/// `covered`, which the frame covers whole after; and keeps for the picture the print of what it will show,
/// where that was told. The picture, painted from the window once the frame is on the screen, is painted
/// anew where the frame drew over it, and so in those rows too.
void draw_window_first(App& app, int view, const Rect& area, const RasterKey& key,
                       std::optional<BandPrint> print = std::nullopt, const Rect& covered = {})
{
    const Pane& pane = app.panes[view];
    const std::array<Rect, 1> covers{covered};
    for (const Rect& part : uncovered(area, std::span(covers).first(covered.h > 0 ? 1 : 0)))
        draw_pane_layer(app, view, key, part, static_cast<float>(area.x),
                        pane.scroll_y - static_cast<float>(area.y));
    set_clip(app.sdl_renderer, area);
    hold_window_for_picture(app, view, area, key, std::move(print), covered);
}

/// How often the rows below an edit were moved in the window.
std::uint64_t moved_in_windows = 0;
std::uint64_t pixels_drawn = 0;

/// Brings the window where the view's picture goes up to what the picture is to show, where an edit only
/// moved the rows below it, as `plan` tells: the window, which shows the picture but where anything drew
/// over it since, takes the picture's rows that stay where that was drawn and the rows that moved at their
/// new place, and only the rest is painted; the picture is painted from the window once the frame is on the
/// screen.
void move_window_rows(App& app, int view, const Rect& area, const RasterKey& key, const MovedRows& plan,
                      std::optional<BandPrint> print)
{
    Pane& pane = app.panes[view];
    PaneRaster& raster = pane.raster;
    SDL_Renderer* sdl = app.sdl_renderer;
    SDL_Texture* picture = raster.texture.get();
    const auto copy = [&](const Rect& from, const Rect& to) {
        const SDL_FRect source = float_rect(from);
        const SDL_FRect target = float_rect(to);
        SDL_RenderTexture(sdl, picture, &source, &target);
    };
    std::vector<Rect> painted;
    for (const Rect& part : plan.rows)
        painted.push_back({area.x + part.x, area.y + part.y, part.w, part.h});
    // The window shows the picture but where anything drew over it since: there the rows that stay are
    // the picture's again, unless they are painted. Below them, all is moved or painted.
    const int staying = area.y + plan.top;
    clear_clip(sdl);
    for (const Rect& rows : rows_to_copy(app.window_copies, view, picture, area, std::vector<Rect>{}))
        if (rows.y < staying)
            for (const Rect& part :
                 uncovered({rows.x, rows.y, rows.w, std::min(rows.bottom(), staying) - rows.y}, painted))
                copy({part.x - area.x, part.y - area.y, part.w, part.h}, part);
    const int moved = std::min(raster.h - plan.from, raster.h - plan.top);
    if (moved > 0)
        copy({0, plan.from, raster.w, moved}, {area.x, staying, raster.w, moved});
    for (const Rect& part : painted)
        draw_pane_layer(app, view, key, part, static_cast<float>(area.x),
                        pane.scroll_y - static_cast<float>(area.y));
    set_clip(sdl, area);
    ++moved_in_windows;
    hold_window_for_picture(app, view, area, key, std::move(print));
}

/// The parts of a late picture, in its own place and from top to bottom, over which the frame drew anything
/// after it painted the picture in the window.
std::vector<Rect> parts_drawn_over(const WindowCopies& copies, const LatePicture& late)
{
    std::vector<Rect> parts = parts_drawn_since(copies, late.drawn_from, late.area);
    for (Rect& part : parts)
        part = {part.x - late.area.x, part.y - late.area.y, part.w, part.h};
    return parts;
}

/// Gives a late picture the window's pixels, and answers the parts of it that are left to paint, over which
/// the frame drew since it painted the picture there: a floating window's, not the rows across the view
/// that it spans. Nothing where the window's pixels cannot be had, and all is to be painted.
std::optional<std::vector<Rect>> take_window_pixels(App& app, int view, const LatePicture& late)
{
    const PaneRaster& raster = app.panes[view].raster;
    const WindowCopies& copies = app.window_copies;
    SDL_Renderer* sdl = app.sdl_renderer;
    const Rect& area = late.area;
    if (copies.frame != late.frame || copies.pixels_lost || late.drawn_from > copies.drawn.size() ||
        area.w != raster.w || area.h != raster.h || area.x < 0 || area.y < 0)
        return std::nullopt;
    SDL_Surface* const window = window_pixels_like(sdl, raster.texture.get());
    if (!window || area.right() > window->w || area.bottom() > window->h)
        return std::nullopt;
    SDL_FlushRenderer(sdl);
    // The parts drawn over are taken too, and painted over after; the part taken before the floating
    // windows drew is the picture's already.
    const std::array<Rect, 1> taken{late.taken};
    for (const Rect& part : uncovered({0, 0, area.w, area.h}, taken)) {
        const SDL_Rect place{part.x, part.y, part.w, part.h};
        if (!SDL_UpdateTexture(raster.texture.get(), &place,
                               window_pixels_at(window, area.x + part.x, area.y + part.y), window->pitch))
            return std::nullopt;
    }
    std::vector<Rect> left;
    for (const Rect& drawn : parts_drawn_over(copies, late))
        for (const Rect& part : uncovered(drawn, taken))
            left.push_back(part);
    return left;
}

/// A page painted ahead as it becomes the view's picture: the parts of it that differ from the picture
/// before, which the window may still hold, as parts painted anew; nothing for all of them.
struct TakenPage {
    std::optional<std::vector<Rect>> painted;
};

/// Makes the page painted ahead the view's picture, when it shows the view as it now is.
std::optional<TakenPage> take_page_ahead(App& app, int view, const PictureStamp& now)
{
    PaneRaster& raster = app.panes[view].raster;
    if (!raster.spare || raster.ahead != now)
        return std::nullopt;
    std::optional<PageDifference> differs = std::exchange(raster.ahead_differs, std::nullopt);
    TakenPage taken;
    // A picture shows what its stamp tells, so where that is what the page was told apart from, the window
    // needs the page only where the two differ.
    if (differs && raster.valid && !raster.late &&
        differs->picture == PictureStamp{raster.key, raster.scroll}) {
        note_picture_taken_over(app.window_copies, view, raster.texture.get(), raster.spare.get());
        taken.painted = std::move(differs->parts);
    }
    std::swap(raster.texture, raster.spare);
    raster.ahead.reset();
    raster.valid = true;
    raster.key = now.key;
    raster.scroll = now.scroll;
    return taken;
}

/// Paints into the spare the page that a page key would show next, once for each state of the view.
void paint_page_ahead(App& app, int view)
{
    Pane& pane = app.panes[view];
    PaneRaster& raster = pane.raster;
    if (!awaits_page_ahead(app, pane) || pane_image_view(pane) || pane_gallery(pane) || !raster.texture ||
        !raster.valid || raster.late || raster.scroll != std::round(settled_scroll(app, pane)))
        return;
    const RasterKey key = current_key(app, view);
    const std::optional<double> scroll = page_ahead_scroll(app, pane);
    // A page beyond the band laid out would be painted from a layout that the key replaces; the frame's
    // layout step lays the band out around the view first.
    if (raster.key != key || !scroll || !band_holds(pane, *scroll))
        return;
    if (raster.ahead != PictureStamp{key, *scroll}) {
        if (!raster.spare)
            raster.spare = make_drawing_texture(app.sdl_renderer, raster.w, raster.h);
        if (!raster.spare)
            return;
        paint_picture_at(app, view, raster.spare.get(), {key, *scroll});
        raster.ahead = PictureStamp{key, *scroll};
        raster.ahead_differs.reset();
    }
    // Told apart once for each page painted ahead, or again in a later pause where input cut it short.
    if (app.window_copies.kept && !raster.ahead_differs)
        if (std::optional<std::vector<Rect>> parts = parts_that_differ(
                app.sdl_renderer, raster.texture.get(), raster.spare.get(), raster.w, raster.h))
            raster.ahead_differs = PageDifference{{raster.key, raster.scroll}, std::move(*parts)};
}
}  // namespace

/// The window's own pixels, where the renderer draws on it as a copy of `picture` would put the picture's:
/// from the window's corner, at a scale of one, in the picture's format. Only the software renderer draws on
/// the window's surface; asking for it beside any other would give the window a second way to the screen.
SDL_Surface* window_pixels_like(SDL_Renderer* sdl, const SDL_Texture* picture)
{
    const char* const driver = SDL_GetRendererName(sdl);
    if (!driver || SDL_strcmp(driver, SDL_SOFTWARE_RENDERER) != 0)
        return nullptr;
    float scale_x = 0;
    float scale_y = 0;
    float color_scale = 0;
    SDL_Rect viewport{};
    SDL_RendererLogicalPresentation presentation = SDL_LOGICAL_PRESENTATION_DISABLED;
    SDL_Window* const window = SDL_GetRenderWindow(sdl);
    if (!window || SDL_GetRenderTarget(sdl) || !SDL_GetRenderScale(sdl, &scale_x, &scale_y) || scale_x != 1 ||
        scale_y != 1 || !SDL_GetRenderColorScale(sdl, &color_scale) || color_scale != 1 ||
        !SDL_GetRenderViewport(sdl, &viewport) || viewport.x != 0 || viewport.y != 0 ||
        !SDL_GetRenderLogicalPresentation(sdl, nullptr, nullptr, &presentation) ||
        presentation != SDL_LOGICAL_PRESENTATION_DISABLED)
        return nullptr;
    SDL_Surface* const surface = SDL_GetWindowSurface(window);
    if (!surface || SDL_MUSTLOCK(surface) || surface->format != picture->format)
        return nullptr;
    return surface;
}

/// The window's pixels at a place in it, as a picture of its format takes them.
const void* window_pixels_at(const SDL_Surface* window, int x, int y)
{
    return static_cast<const std::byte*>(window->pixels) + static_cast<std::ptrdiff_t>(y) * window->pitch +
           static_cast<std::ptrdiff_t>(x) * SDL_BYTESPERPIXEL(window->format);
}

RasterKey current_key(App& app, int view)
{
    Pane& pane = app.panes[view];
    const bool finding = shows_find_hits(app, pane);
    if (finding)
        find_matches(app, pane);
    author_ranges(app, pane);
    update_visited_links(app, view);
    return {
        .layout = pane.layout.generation,
        .selection = pane.sel.empty() ? Selection{} : pane.sel,
        .speech = speech_paint(app, view),
        .find_current = find_is_current(app, pane),
        .find_hits = finding ? pane.find_cache.generation + 1 : 0,
        .author_ranges = pane.author_cache.generation,
        .visited_links = pane.visited_links.generation,
    };
}

void draw_document(App& app, int view, const Rect& area, const Rect& covered)
{
    Pane& pane = app.panes[view];
    SDL_Renderer* sdl = app.sdl_renderer;
    const RasterKey key = current_key(app, view);
    const bool fits = fit_raster(sdl, pane.raster, area.w, area.h);
    if (const std::optional<TakenPage> taken =
            fits ? take_page_ahead(app, view, {key, pane.scroll_y}) : std::nullopt) {
        copy_picture(app, view, area, taken->painted);
        set_clip(sdl, area);
        return;
    }
    // Only rows across the whole foot of the area are left out of a window painted first.
    const Rect foot = covered.h > 0 && covered.x == area.x && covered.w == area.w &&
                              covered.bottom() == area.bottom() && covered.y > area.y
                          ? covered
                          : Rect{};
    if (fits && paints_window_first(app, view)) {
        draw_window_first(app, view, area, key, std::nullopt, foot);
        return;
    }
    if (!fits) {
        draw_pane_layer(app, view, key, area, static_cast<float>(area.x),
                        pane.scroll_y - static_cast<float>(area.y));
        return;
    }
    std::optional<Repaint> repaint = repaint_in_place(app, view, key);
    if (repaint && window_keeps_picture(app, view) && repaints_most(*repaint, pane.raster)) {
        if (const std::optional<MovedRows> plan = plan_moved_rows(app, view, key, *repaint))
            move_window_rows(app, view, area, key, *plan, std::move(repaint->print));
        else
            draw_window_first(app, view, area, key, std::move(repaint->print), foot);
        return;
    }
    copy_picture(app, view, area, update_raster(app, view, key, std::move(repaint)));
    set_clip(sdl, area);
}

void draw_pane_layer(App& app, int view, const RasterKey& key, const Rect& clip, float x_offset,
                     double scroll)
{
    Pane& pane = app.panes[view];
    pixels_drawn +=
        static_cast<std::uint64_t>(std::max(clip.w, 0)) * static_cast<std::uint64_t>(std::max(clip.h, 0));
    const GalleryStyleScope style(app, pane);
    set_clip(app.sdl_renderer, clip);
    SDL_SetRenderDrawBlendMode(app.sdl_renderer, SDL_BLENDMODE_NONE);
    app.renderer.draw_backdrop(pane.layout, sdl_rect(clip), scroll, x_offset);
    app.renderer.draw(pane.layout, scroll, x_offset,
                      highlights_of(app, view, key, band_under(clip, scroll), scroll));
}

void paint_late_pictures(App& app)
{
    for (const int view : {kMainView, kSplitView}) {
        PaneRaster& raster = app.panes[view].raster;
        const std::optional<LatePicture> late = std::exchange(raster.late, std::nullopt);
        if (!late || !raster.texture)
            continue;
        // The picture is painted at the scroll offset that the window was, whole pixels and all, where the
        // window no longer holds what it shows.
        std::optional<std::vector<Rect>> rows = take_window_pixels(app, view, *late);
        paint_picture_at(app, view, raster.texture.get(), late->stamp, std::move(rows),
                         painted_prints().find(raster.texture.get()));
        raster.valid = true;
        raster.key = late->stamp.key;
        raster.scroll = late->stamp.scroll;
    }
}

void paint_pages_ahead(App& app)
{
    for (const int view : {kMainView, kSplitView})
        if (view == kMainView || app.split)
            paint_page_ahead(app, view);
}

std::uint64_t rows_moved_in_windows()
{
    return moved_in_windows;
}

std::uint64_t document_pixels_drawn()
{
    return pixels_drawn;
}

void release_raster(PaneRaster& raster)
{
    raster = {};
}

void release_pane_rasters(App& app)
{
    for (Pane& pane : app.panes) {
        release_raster(pane.raster);
        pane.scrollbar = {};
    }
    app.diff_track_picture = {};
}

}  // namespace quorvel::app
