/*
 * Paints a layout with SDL from back to front and sends the finished pixels to the screen, whole
 * or in rectangles. Layouts, washes, caret and text go through a short-lived `Canvas` that carries
 * the scroll and offset. A partial present flushes that drawing, compares the window's pixels with
 * `screen_`, the copy of what the screen shows, and sends what differs; if that send fails, the
 * whole window goes instead. A frame may take several presents, so `sent_` and `unchecked_` gather
 * across them, and `frame_ended_` tells the next present to start the record afresh.
 */
#include "layout/renderer.h"

#include <cmath>
#include <cstddef>
#include <utility>

#include <SDL3/SDL_render.h>
#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_surface.h>
#include <SDL3/SDL_video.h>

#include "foundation/utf8.h"
#include "layout/drawing/scene.h"
#include "layout/drawing/translucent_tiles.h"
#include "typeset/fonts/font_set.h"

namespace quorvel {
namespace {

/// Baselines this many heading lines outside the clip rectangle may still reach into it.
constexpr float kOverhangLines = 4;

constexpr float kCaretWidth = 2;

/// Shares of the caret's nominal height: the part above the baseline, and all that is drawn.
constexpr double kCaretRise = 0.85;
constexpr double kCaretLength = 0.95;

// Rounds y down but cuts sizes towards zero, which differ above the top edge: a y of -0.5 becomes
// -1, while a height of 18.7 becomes 18.
void fill_rects(const Canvas& canvas, std::span<const SelRect> rects, Rgba color)
{
    // Their y has been scrolled already.
    for (const SelRect& rect : rects)
        canvas.fill({canvas.pixel_x(rect.x), static_cast<float>(std::floor(rect.y)),
                     static_cast<float>(std::trunc(rect.w)), static_cast<float>(std::trunc(rect.h))},
                    color);
}

void draw_washes(const Canvas& canvas, const Highlights& highlights)
{
    // Later washes land on earlier ones, so the selection comes last. Pointers spare a copy of
    // each wash's rectangles.
    for (const SelectionWash* wash :
         {&highlights.author_marks, &highlights.find_matches, &highlights.spoken_passage,
          &highlights.spoken_part, &highlights.selection})
        fill_rects(canvas, wash->rects, wash->color);
}

/// The pixels of a window that its renderer draws into, held still while it is alive; none without it.
class WindowSurface {
public:
    explicit WindowSurface(SDL_Window* window) : surface_(window ? SDL_GetWindowSurface(window) : nullptr)
    {
        // A surface that cannot be locked counts as none, so the destructor unlocks only what was
        // locked here.
        if (surface_ && !SDL_LockSurface(surface_))
            surface_ = nullptr;
    }
    ~WindowSurface()
    {
        if (surface_)
            SDL_UnlockSurface(surface_);
    }
    // A copy would unlock the same surface a second time.
    WindowSurface(const WindowSurface&) = delete;
    WindowSurface& operator=(const WindowSurface&) = delete;

    // The answer points into the surface, so it must not be used after this object is gone.
    WindowPixels pixels() const
    {
        if (!surface_ || !surface_->pixels)
            return {};
        return {static_cast<const std::byte*>(surface_->pixels), surface_->w, surface_->h, surface_->pitch,
                SDL_BYTESPERPIXEL(surface_->format)};
    }

private:
    SDL_Surface* surface_;
};

}  // namespace

// The null test comes first, as the window and the name are both asked of `sdl`. Without a window,
// or with another renderer than SDL's software one, the flag is false and `WindowSurface` is given
// no window.
Renderer::Renderer(SDL_Renderer* sdl, FontSet& fonts, ImageCache* images)
    : sdl_(sdl), fonts_(fonts), images_(images), tiles_(std::make_unique<TranslucentTiles>(sdl)),
      draws_into_window_(sdl && SDL_GetRenderWindow(sdl) &&
                         SDL_strcmp(SDL_GetRendererName(sdl), SDL_SOFTWARE_RENDERER) == 0)
{
}

// Defined here, where `TranslucentTiles` is complete, as the `unique_ptr` must be able to delete
// it.
Renderer::~Renderer() = default;

// The colour's alpha is ignored, and the whole target is cleared whatever the clip rectangle.
void Renderer::clear(Rgba color)
{
    SDL_SetRenderDrawColor(sdl_, color.r, color.g, color.b, Rgba::kOpaque);
    SDL_RenderClear(sdl_);
}

void Renderer::present(const std::optional<std::vector<Rect>>& parts, Sending sending)
{
    // Tests what the last present left while noting whether this one ends the frame, so a present
    // after a `First` adds to the same record.
    if (std::exchange(frame_ended_, sending == Sending::WhatChanged))
        sent_ = {};
    SDL_Window* const window = SDL_GetRenderWindow(sdl_);
    if (!parts || !window || SDL_GetRenderTarget(sdl_)) {
        present_whole();
        return;
    }
    // The software renderer's present would send the whole window to the screen.
    SDL_FlushRenderer(sdl_);
    // Read after the flush, so that queued drawing is in the pixels, and held to the end of the
    // function, as the copy is taken from them below.
    const WindowSurface surface(draws_into_window_ ? window : nullptr);
    const WindowPixels pixels = surface.pixels();
    const std::vector<Rect> differing = screen_.differing(pixels, *parts, unchecked_);
    send(window, differing);
    if (sending == Sending::First) {
        unchecked_.insert(unchecked_.end(), differing.begin(), differing.end());
        return;
    }
    // The screen now shows the window wherever this frame sent it, which is all that it painted.
    if (!sent_.whole) {
        // `sent_.parts` holds what earlier `First` sends took as well as this one's, so the copy
        // catches up with the frame at once. After a whole send, `present_whole` has already
        // renewed it.
        screen_.take(pixels, sent_.parts);
        unchecked_.clear();
    }
}

void Renderer::send(SDL_Window* window, const std::vector<Rect>& parts)
{
    if (parts.empty())
        return;
    std::vector<SDL_Rect> rects;
    rects.reserve(parts.size());
    for (const Rect& part : parts)
        rects.push_back({part.x, part.y, part.w, part.h});
    if (!SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()))) {
        present_whole();
        return;
    }
    sent_.parts.insert(sent_.parts.end(), parts.begin(), parts.end());
    // Must come before `note_sent_now`, which sets `first_at`: if a first send takes 3 parts and a
    // later one 2, this stays 3 while `parts` holds 5.
    if (!sent_.first_at)
        sent_.first_parts = sent_.parts.size();
    note_sent_now();
}

void Renderer::present_whole()
{
    SDL_RenderPresent(sdl_);
    sent_.whole = true;
    sent_.parts.clear();
    note_sent_now();
    unchecked_.clear();
    // Holds even when a `First` send fell back to this: the next present then begins a new record.
    frame_ended_ = true;
    // The copy is renewed from the window's pixels where they can be read; otherwise it is
    // dropped, as it no longer tells what the screen shows.
    const WindowSurface surface(draws_into_window_ ? SDL_GetRenderWindow(sdl_) : nullptr);
    if (const WindowPixels pixels = surface.pixels(); pixels.data)
        screen_.take_whole(pixels);
    else
        screen_.forget();
}

void Renderer::note_sent_now()
{
    if (!sent_.first_at)
        sent_.first_at = std::chrono::steady_clock::now();
}

void Renderer::draw_backdrop(const LayoutResult& layout, const SDL_Rect& area, double scroll, float x_offset)
{
    const Canvas canvas(sdl_, scroll, x_offset, tiles_.get());
    draw_page_and_desk({canvas, layout, *style_, fonts_of(layout), images_}, area);
}

// Glyphs are picked from a band wider than the clip rectangle: with a heading line of 30, by 120.
// The order of the calls is the stacking order, so washes tint the code backgrounds but lie under
// the glyphs.
void Renderer::draw(const LayoutResult& layout, double scroll, float x_offset, const Highlights& highlights)
{
    const Canvas canvas(sdl_, scroll, x_offset, tiles_.get());
    const Scene scene{canvas, layout, *style_, fonts_of(layout), images_};
    const float overhang = kOverhangLines * static_cast<float>(scene.fonts.pick(FontRole::heading).height());
    const std::vector<std::uint32_t> visible = glyphs_in_band(layout, canvas.visible_band(overhang));

    draw_bands(scene);
    draw_pictures(scene);
    draw_block_decorations(scene);
    draw_code_backgrounds(scene, visible);
    draw_washes(canvas, highlights);
    draw_glyphs(scene, visible, highlights.visited);
    draw_formulas(scene);
}

void Renderer::draw_selection(std::span<const SelRect> rects, float x_offset, Rgba color)
{
    fill_rects(Canvas(sdl_, 0, x_offset, tiles_.get()), rects, color);
}

void Renderer::fill(const Rect& area, Rgba color)
{
    Canvas(sdl_, 0, 0, tiles_.get())
        .fill({static_cast<float>(area.x), static_cast<float>(area.y), static_cast<float>(area.w),
               static_cast<float>(area.h)},
              color);
}

void Renderer::draw_selection(std::span<const SelRect> rects, float x_offset)
{
    draw_selection(rects, x_offset, selection_color());
}

// `caret.y` is the baseline: at 100 with a height of 20, the bar starts at 83, is 19 tall and so
// ends at 102, 2 below the baseline.
Rect Renderer::draw_caret(const CaretScreenPos& caret, float x_offset)
{
    if (!caret.valid)
        return {};
    const Canvas canvas(sdl_, 0, x_offset);
    const SDL_FRect bar{canvas.pixel_x(caret.x),
                        static_cast<float>(std::trunc(caret.y - kCaretRise * caret.height)), kCaretWidth,
                        static_cast<float>(std::trunc(kCaretLength * caret.height))};
    canvas.fill(bar, kEditingBlue);
    return {static_cast<int>(bar.x), static_cast<int>(bar.y), static_cast<int>(bar.w),
            static_cast<int>(bar.h)};
}

void Renderer::draw_text(const Font& font, float x, float baseline, std::string_view utf8, Rgba color)
{
    const Canvas canvas(sdl_, 0, 0);
    // Ends only if each decode takes at least one byte. An invalid sequence is dropped without
    // moving `x`, so the text after it closes up.
    while (!utf8.empty()) {
        const Utf8Char next = utf8_decode(utf8);
        utf8.remove_prefix(next.size);
        if (next.valid)
            x += canvas.character(font, next.code_point, {x, baseline}, color.with_alpha(Rgba::kOpaque));
    }
}

std::vector<GlyphExtent> Renderer::glyph_extents(const LayoutResult& layout) const
{
    // Qualified because the member of the same name hides the free function.
    return quorvel::glyph_extents(fonts_of(layout));
}

}  // namespace quorvel
