/*
 * Draws rectangles, glyphs and atlas pictures by one of two routes: as commands queued on the SDL
 * renderer, or as pixels written straight into the window's surface when the software renderer
 * draws there. Both routes share one target, so order is kept by two rules: whatever is queued is
 * noted, and a direct write first flushes what was noted. Translucent fills may take a third way,
 * through the tiles. What the clip hides is dropped before a route is chosen, and the window is
 * looked up once per canvas.
 */
#include "layout/drawing/canvas.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "layout/drawing/translucent_tiles.h"
#include "typeset/fonts/font.h"

namespace quorvel {
namespace {

/// Where two rectangles overlap, if they do.
std::optional<SDL_Rect> overlap(const SDL_Rect& one, const SDL_Rect& other)
{
    const int left = std::max(one.x, other.x);
    const int top = std::max(one.y, other.y);
    const int right = std::min(one.x + one.w, other.x + other.w);
    const int bottom = std::min(one.y + one.h, other.y + other.h);
    // Rectangles that only touch do not overlap: columns 0 to 10 and 10 to 20 give right 10 and
    // left 10, hence nothing.
    if (right <= left || bottom <= top)
        return std::nullopt;
    return SDL_Rect{left, top, right - left, bottom - top};
}

/// Whether a rectangle lies on whole pixels, which the renderer fills as they are.
bool on_whole_pixels(const SDL_FRect& rect)
{
    constexpr float kReach = 1 << 24;  // Beyond it, a float holds no fraction.
    // NaN and infinity fail the first comparison, and the limit also keeps the later casts to int
    // in range.
    const auto whole = [](float value) { return std::abs(value) < kReach && std::trunc(value) == value; };
    return whole(rect.x) && whole(rect.y) && whole(rect.w) && whole(rect.h) && rect.w >= 1 && rect.h >= 1;
}

}  // namespace

// A failed query counts as no clip, just as a disabled clip does.
std::optional<SDL_Rect> clip_rect(SDL_Renderer* sdl)
{
    SDL_Rect clip{};
    return SDL_RenderClipEnabled(sdl) && SDL_GetRenderClipRect(sdl, &clip) ? std::optional(clip)
                                                                           : std::nullopt;
}

Canvas::Canvas(SDL_Renderer* sdl, double scroll, double x_offset, TranslucentTiles* tiles)
    : sdl_(sdl), scroll_(scroll), x_offset_(x_offset), tiles_(tiles)
{
    // The clip is read once, here. A clip set on the renderer later is not seen by this canvas's
    // visibility tests.
    if (const std::optional<SDL_Rect> clip = clip_rect(sdl))
        SDL_RectToFRect(&*clip, &clip_.emplace());
}

Band Canvas::visible_band(double overhang) const
{
    if (!clip_)
        return {};
    // Adding the scroll offset turns a row of the target back into a document y. With scroll 1000,
    // a clip at y 20 of height 300 and an overhang of 50, the band runs from 970 to 1370.
    const double top = scroll_ + clip_->y;
    return {top - overhang, top + clip_->h + overhang};
}

void Canvas::fill(const SDL_FRect& rect, Rgba color) const
{
    // Tiles are tried for visible, translucent colours only. If they do not cover the rectangle,
    // the fill falls through to the ordinary path.
    if (tiles_ && color.visible() && color.a != Rgba::kOpaque && shows(rect) &&
        tiles_->cover(rect, target(), color)) {
        note_queued();
        return;
    }
    paint(SDL_RenderFillRect, rect, color);
}

SDL_FRect Canvas::target() const
{
    if (clip_)
        return *clip_;
    int width = 0;
    int height = 0;
    SDL_GetCurrentRenderOutputSize(sdl_, &width, &height);
    return {0, 0, static_cast<float>(width), static_cast<float>(height)};
}

void Canvas::outline(const SDL_FRect& rect, Rgba color) const
{
    // Outlines always go through the renderer, since paint() writes directly for fills alone.
    paint(SDL_RenderRect, rect, color);
}

void Canvas::fill_all(std::span<const SDL_FRect> rects, Rgba color) const
{
    if (!color.visible())
        return;
    // Translucent tiles are copied one by one, each where it lies.
    if (tiles_ && color.a != Rgba::kOpaque) {
        for (const SDL_FRect& rect : rects)
            fill(rect, color);
        return;
    }
    // The window is asked for only when the colour is opaque, because fill_directly overwrites
    // pixels and cannot blend.
    const Window* const direct = color.a == Rgba::kOpaque ? window() : nullptr;
    std::vector<SDL_FRect> queued;
    // The condition also does the work: fill_directly returns true once the rectangle needs
    // nothing more, and only the rest is collected. The collected ones are drawn after all direct
    // ones, which is harmless because no two rectangles meet.
    for (const SDL_FRect& rect : rects)
        if (shows(rect) && !(direct && on_whole_pixels(rect) && fill_directly(*direct, rect, color)))
            queued.push_back(rect);
    queue_all(SDL_RenderFillRects, queued, color);
}

void Canvas::outline_all(std::span<const SDL_FRect> rects, Rgba color) const
{
    if (!color.visible())
        return;
    std::vector<SDL_FRect> shown;
    for (const SDL_FRect& rect : rects)
        if (shows(rect))
            shown.push_back(rect);
    queue_all(SDL_RenderRects, shown, color);
}

void Canvas::queue_all(DrawRects draw, std::span<const SDL_FRect> rects, Rgba color) const
{
    // An empty batch leaves the renderer's state and the command count untouched.
    if (rects.empty())
        return;
    SDL_SetRenderDrawBlendMode(sdl_, color.a == Rgba::kOpaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl_, color.r, color.g, color.b, color.a);
    draw(sdl_, rects.data(), static_cast<int>(rects.size()));
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    // The whole batch counts as one command, however many rectangles it holds.
    note_queued();
}

void Canvas::paint(DrawRect draw, const SDL_FRect& rect, Rgba color) const
{
    if (!color.visible() || !shows(rect))
        return;
    // Filling the view's background through the renderer writes past the caches, which the glyphs blended
    // over it then read back from memory.
    if (const Window* direct = draw == SDL_RenderFillRect && color.a == Rgba::kOpaque && on_whole_pixels(rect)
                                   ? window()
                                   : nullptr;
        direct && fill_directly(*direct, rect, color))
        return;
    // Reached by outlines, translucent colours, rectangles off whole pixels and windows that
    // cannot be written directly.
    SDL_SetRenderDrawBlendMode(sdl_, color.a == Rgba::kOpaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl_, color.r, color.g, color.b, color.a);
    draw(sdl_, &rect);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    note_queued();
}

// Finds the glyph's raster for this pen position and colour, places it on whole pixels and draws
// it by whichever route is open. The advance is returned on every path, so a caller can lay out a
// line even where nothing shows.
float Canvas::character(const Font& font, char32_t code_point, SDL_FPoint pen, Rgba color) const
{
    int left = 0;
    const Glyph& raster = font.raster(code_point, pen.x, color, &left);
    // The raster's top is counted upward from the baseline, whose y is rounded down first: a pen
    // at 50.7 and a top of 12 put the first row at 38.
    const SDL_FRect place{static_cast<float>(left), std::floor(pen.y) - static_cast<float>(raster.top),
                          static_cast<float>(raster.texture_w), static_cast<float>(raster.h)};
    // A glyph without a texture draws nothing but still moves the pen.
    if (!raster.texture || !shows(place))
        return raster.advance_px();
    if (const Window* direct = raster.surface ? window() : nullptr) {
        blend_directly(*direct, raster, place, color);
        return raster.advance_px();
    }
    if (!raster.tinted) {
        // A raster with colours of its own is multiplied by white, which leaves them as they are,
        // and takes only the alpha of the text colour. The modulation stays on the texture, so it
        // is set again before each copy of an untinted raster.
        const Rgba tint = raster.color ? Rgba{255, 255, 255} : color;
        SDL_SetTextureColorMod(raster.texture, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(raster.texture, color.a);
    }
    // Source and destination have the same size, so the copy is never scaled.
    const SDL_FRect source{static_cast<float>(raster.texture_x), static_cast<float>(raster.texture_y),
                           place.w, place.h};
    SDL_RenderTexture(sdl_, raster.texture, &source, &place);
    note_queued();
    return raster.advance_px();
}

void Canvas::picture(const AtlasPlace& pixels, const SDL_FRect& area) const
{
    if (!pixels.texture || !shows(area))
        return;
    if (const Window* direct = pixels.surface ? window() : nullptr) {
        blend_directly(*direct, pixels.surface, {pixels.x, pixels.y}, area);
        return;
    }
    const SDL_FRect source{static_cast<float>(pixels.x), static_cast<float>(pixels.y), area.w, area.h};
    SDL_RenderTexture(sdl_, pixels.texture, &source, &area);
    note_queued();
}

const Canvas::Window* Canvas::window() const
{
    // The flag is set even when the lookup finds nothing, so a renderer that does not qualify is
    // examined once and not for each glyph. Viewport, scale and render target must therefore stay
    // as they are while the canvas is in use.
    if (!std::exchange(window_known_, true))
        window_ = rendered_window(sdl_);
    return window_ ? &*window_ : nullptr;
}

std::optional<RenderedWindow> rendered_window(SDL_Renderer* sdl)
{
    // Only where the renderer would blit the glyph's surface unscaled into the window's is that done here.
    float scale_x = 0;
    float scale_y = 0;
    float color_scale = 0;
    SDL_RendererLogicalPresentation presentation = SDL_LOGICAL_PRESENTATION_DISABLED;
    SDL_Window* const shown_in = SDL_GetRenderWindow(sdl);
    // Each condition would make a plain copy into the window differ from what the renderer does. A
    // query that fails counts as a mismatch, which leaves drawing to the renderer.
    if (!shown_in || SDL_strcmp(SDL_GetRendererName(sdl), SDL_SOFTWARE_RENDERER) != 0 ||
        SDL_GetRenderTarget(sdl) || !SDL_GetRenderScale(sdl, &scale_x, &scale_y) || scale_x != 1 ||
        scale_y != 1 || !SDL_GetRenderColorScale(sdl, &color_scale) || color_scale != 1 ||
        !SDL_GetRenderLogicalPresentation(sdl, nullptr, nullptr, &presentation) ||
        presentation != SDL_LOGICAL_PRESENTATION_DISABLED)
        return std::nullopt;
    SDL_Surface* const surface = SDL_GetWindowSurface(shown_in);
    SDL_Rect viewport{};
    if (!surface || !SDL_GetRenderViewport(sdl, &viewport))
        return std::nullopt;
    // The renderer draws from its viewport's corner, and clips to its clip rectangle within the viewport.
    RenderedWindow window{.surface = surface, .origin = {viewport.x, viewport.y}, .clip = viewport};
    // The clip is relative to the viewport, so it is shifted into surface coordinates: a viewport
    // at (100, 50) and a clip at (10, 20) give (110, 70). If they do not overlap, the clip becomes
    // an empty rectangle, with which nothing overlaps, so nothing is drawn.
    if (const std::optional<SDL_Rect> clip = clip_rect(sdl))
        window.clip = overlap(viewport, {clip->x + viewport.x, clip->y + viewport.y, clip->w, clip->h})
                          .value_or(SDL_Rect{});
    // Nothing is drawn beyond the surface's edges, which blits unchecked do not look at.
    window.clip = overlap(window.clip, {0, 0, surface->w, surface->h}).value_or(SDL_Rect{});
    return window;
}

void Canvas::draw_queued() const
{
    // The flag starts out true, so the first direct write also flushes what was queued before this
    // canvas existed. Later calls cost almost nothing until something is queued again.
    if (std::exchange(queued_, false))
        SDL_FlushRenderer(sdl_);
    commands_ = 0;
}

void Canvas::note_queued() const
{
    // The renderer draws its commands in the order they came, whether at once or in parts.
    constexpr int kCommandsAtOnce = 4096;
    queued_ = true;
    // The flush comes with the 4096th command. Drawing reported through queued() sets the flag but
    // is not counted here.
    if (++commands_ < kCommandsAtOnce)
        return;
    SDL_FlushRenderer(sdl_);
    queued_ = false;
    commands_ = 0;
}

void Canvas::blend_directly(const Window& window, const Glyph& raster, const SDL_FRect& place,
                            Rgba color) const
{
    // The flush must come before the surface's modulation changes and before any pixel is written.
    draw_queued();
    if (!raster.tinted) {
        const Rgba tint = raster.color ? Rgba{255, 255, 255} : color;
        // A blit takes its modulation from the surface, not from the texture, so the tint chosen
        // as in character() is set here separately.
        SDL_SetSurfaceColorMod(raster.surface, tint.r, tint.g, tint.b);
        SDL_SetSurfaceAlphaMod(raster.surface, color.a);
    }
    blend_directly(window, raster.surface, {raster.texture_x, raster.texture_y}, place);
}

void Canvas::blend_directly(const Window& window, SDL_Surface* pixels, SDL_Point from,
                            const SDL_FRect& place) const
{
    draw_queued();
    // The renderer keeps whole pixels of its rectangles, cut toward zero.
    const SDL_Rect onto{static_cast<int>(place.x) + window.origin.x,
                        static_cast<int>(place.y) + window.origin.y, static_cast<int>(place.w),
                        static_cast<int>(place.h)};
    const std::optional<SDL_Rect> shown = overlap(onto, window.clip);
    if (!shown)
        return;
    // The part of the picture that the clip leaves, as the renderer's copy, clipped, blits it.
    SDL_Rect source{from.x + shown->x - onto.x, from.y + shown->y - onto.y, shown->w, shown->h};
    SDL_Rect blitted = *shown;
    // This blit does no clipping, so both rectangles must already lie within their surfaces.
    SDL_BlitSurfaceUnchecked(pixels, &source, window.surface, &blitted);
}

// Expects an opaque colour and a rectangle on whole pixels, as both callers check. False means
// that nothing was written and the caller has to queue the rectangle.
bool Canvas::fill_directly(const Window& window, const SDL_FRect& rect, Rgba color) const
{
    SDL_Surface* const surface = window.surface;
    // Pixels are written as 32-bit values through a plain pointer, which needs four bytes to a
    // pixel and a surface that can be used without locking.
    if (SDL_BYTESPERPIXEL(surface->format) != sizeof(std::uint32_t) || SDL_MUSTLOCK(surface))
        return false;
    const SDL_Rect onto{static_cast<int>(rect.x) + window.origin.x,
                        static_cast<int>(rect.y) + window.origin.y, static_cast<int>(rect.w),
                        static_cast<int>(rect.h)};
    SDL_Rect filled{};
    // Entirely clipped away counts as done, so the caller does not queue a rectangle that would
    // show nothing.
    if (!SDL_GetRectIntersection(&onto, &window.clip, &filled))
        return true;
    draw_queued();
    const std::uint32_t pixel = SDL_MapSurfaceRGBA(surface, color.r, color.g, color.b, color.a);
    // The pitch is in bytes and may exceed the width, so rows are stepped through byte pointers.
    // With 1000 pixels to a row and a pitch of 4096, row 2 starts at byte 8192, not 8000.
    auto* const first =
        reinterpret_cast<std::uint32_t*>(static_cast<std::byte*>(surface->pixels) +
                                         static_cast<std::ptrdiff_t>(filled.y) * surface->pitch) +
        filled.x;
    const auto row_at = [&](int row) {
        return reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::byte*>(first) +
                                                static_cast<std::ptrdiff_t>(row) * surface->pitch);
    };
    // A rule between columns is a pixel or two wide and as tall as the view: each of its rows is written
    // where it lies, for a copy costs more to begin than a few pixels cost to write.
    constexpr int kNarrow = 8;
    if (filled.w <= kNarrow) {
        for (int row = 0; row < filled.h; ++row)
            std::fill_n(row_at(row), filled.w, pixel);
        return true;
    }
    // This row is the pattern for the rest. The copying below starts at row 1, so source and
    // destination never overlap.
    std::fill_n(first, filled.w, pixel);
    // Rows copied from the first are written through the caches, where the glyphs that follow find them.
    const std::size_t row_bytes = static_cast<std::size_t>(filled.w) * sizeof(std::uint32_t);
    for (int row = 1; row < filled.h; ++row)
        std::memcpy(row_at(row), first, row_bytes);
    return true;
}

}  // namespace quorvel
