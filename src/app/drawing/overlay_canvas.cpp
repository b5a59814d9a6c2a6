/*
 * Gives overlays a view to draw on: it turns places in the layout into window pixels, paints
 * through SDL or the app's renderer, and notes in app.window_copies where something was drawn. The
 * canvas takes the pane's scroll offset and area once, when it is made, so a pane that scrolls or
 * is resized needs a new one. Code that paints past fill and framed has to call drew or
 * drew_anywhere itself.
 */
#include "app/drawing/overlay_canvas.h"

#include <algorithm>

#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/views/view_layout.h"
#include "layout/drawing/window_copies.h"

namespace quorvel::app {
namespace {

// An empty rectangle or an invisible colour leaves the renderer untouched. The blend mode outlasts
// the call, so it is put back for whatever draws next.
template <typename Draw>
void with_color(SDL_Renderer* sdl, const Rect& rect, Rgba color, Draw draw)
{
    if (rect.w <= 0 || rect.h <= 0 || !color.visible())
        return;
    const SDL_FRect place = float_rect(rect);
    SDL_SetRenderDrawBlendMode(sdl, color.a == Rgba::kOpaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl, color.r, color.g, color.b, color.a);
    draw(sdl, &place);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
}

}  // namespace

SDL_Rect sdl_rect(const Rect& rect)
{
    return {rect.x, rect.y, rect.w, rect.h};
}

SDL_FRect float_rect(const Rect& rect)
{
    return {static_cast<float>(rect.x), static_cast<float>(rect.y), static_cast<float>(rect.w),
            static_cast<float>(rect.h)};
}

void set_clip(SDL_Renderer* sdl, const Rect& rect)
{
    const SDL_Rect clip = sdl_rect(rect);
    SDL_SetRenderClipRect(sdl, &clip);
}

// Turns clipping off altogether; a clip that was set before an inner set_clip does not come back.
void clear_clip(SDL_Renderer* sdl)
{
    SDL_SetRenderClipRect(sdl, nullptr);
}

void paint(SDL_Renderer* sdl, const Rect& rect, Rgba color)
{
    with_color(sdl, rect, color, SDL_RenderFillRect);
}

void paint_outline(SDL_Renderer* sdl, const Rect& rect, Rgba color)
{
    with_color(sdl, rect, color, SDL_RenderRect);
}

bool paint_picture_of(SDL_Renderer* sdl, TextureHandle& picture, bool fits, const Rect& place,
                      const std::function<void()>& draw)
{
    if (!picture || !fits)
        picture = make_drawing_texture(sdl, place.w, place.h);
    // Asked while the old target is still set, since SDL answers for the current one.
    SDL_Rect output{};
    SDL_GetCurrentRenderOutputSize(sdl, &output.w, &output.h);
    SDL_Texture* target = SDL_GetRenderTarget(sdl);
    if (!picture || !SDL_SetRenderTarget(sdl, picture.get())) {
        picture.reset();
        return false;
    }
    // The view is moved rather than the place, so that SDL rounds all that it draws as on the window.
    const SDL_Rect view{-place.x, -place.y, output.w, output.h};
    // With a place at (300, 40) the view begins at (-300, -40), so what `draw` puts at (300, 40)
    // lands on the picture's first pixel.
    SDL_SetRenderViewport(sdl, &view);
    draw();
    // Each target has its own viewport in SDL, so the picture's is reset before the old target
    // returns.
    SDL_SetRenderViewport(sdl, nullptr);
    SDL_SetRenderTarget(sdl, target);
    return true;
}

// With a scroll of 460, a rectangle from row 40 to row 640 gives baselines from 340 to 1260.
Band band_under(const Rect& rect, double scroll)
{
    constexpr int kTallestGlyph = 160;
    return {scroll + static_cast<double>(rect.y - kTallestGlyph),
            scroll + static_cast<double>(rect.bottom() + kTallestGlyph)};
}

// Members are initialised in the order the struct declares them, and later ones read earlier ones:
// `band` needs `area` and `origin_y`. With scroll_y 500 and a view at row 40, origin_y is 460, so
// layout row 510 lies at window row 50.
OverlayCanvas::OverlayCanvas(App& owner, int slot)
    : app(owner), view(slot), pane(app.panes[slot]), layout(pane.layout),
      doc(doc_of(app, pane)), area{pane.view_x, pane.view_y, pane.view_w, pane.view_h},
      origin_x(static_cast<double>(area.x)), origin_y(pane.scroll_y - static_cast<double>(area.y)),
      band(band_under(area, origin_y)), extents(app.renderer.glyph_extents(layout)),
      line_height(static_cast<double>(body_font(app, pane).height()))
{
}

void OverlayCanvas::fill(const Rect& rect, Rgba color) const
{
    // A wash over a changed paragraph spans the view, which the renderer's tiles blend many pixels at a
    // time where a blended fill goes one pixel at a time.
    if (in_sight(rect) && rect.w > 0 && rect.h > 0) {
        app.renderer.fill(rect, color);
        note_drawn(app.window_copies, rect);
    }
}

void OverlayCanvas::framed(const Rect& rect, Rgba inside, Rgba border) const
{
    fill(rect, inside);
    paint_outline(app.sdl_renderer, rect, border);
    note_drawn(app.window_copies, rect);
}

void OverlayCanvas::drew_anywhere() const
{
    note_drawn(app.window_copies, area);
}

// A rectangle that only touches the view's edge shares no pixel with it and is not noted.
void OverlayCanvas::drew(const Rect& rect) const
{
    const int left = std::max(rect.x, area.x);
    const int top = std::max(rect.y, area.y);
    const int right = std::min(rect.right(), area.right());
    const int bottom = std::min(rect.bottom(), area.bottom());
    if (left < right && top < bottom)
        note_drawn(app.window_copies, {left, top, right - left, bottom - top});
}

}  // namespace quorvel::app
