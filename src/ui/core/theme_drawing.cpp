/*
 * Draws bevels, gradients, shadows, button faces, gutters and scrollbars through the SDL renderer,
 * from rectangles in whole pixels. The larger shapes are built from fills and one-pixel lines,
 * which set the draw colour themselves and leave it set. Lines include both end points, so the
 * last pixel of a rectangle is its position plus its size minus one. A fill chooses its blend mode
 * and puts the old one back, while lines and outlines use whichever mode is current.
 */
#include "ui/core/theme_drawing.h"

#include <algorithm>
#include <iterator>

#include <SDL3/SDL_render.h>

#include "ui/core/chrome_metrics.h"

namespace quorvel::sdl {
namespace {

/// The rectangle as the renderer takes it, in `storage`; null stays null.
const SDL_FRect* as_float(const SDL_Rect* rect, SDL_FRect& storage)
{
    // SDL reads null as the whole target, so it has to arrive there as null.
    if (!rect)
        return nullptr;
    // The result points into the caller's `storage`, which must outlive the render call.
    SDL_RectToFRect(rect, &storage);
    return &storage;
}

}  // namespace

void draw_rect(SDL_Renderer* renderer, const SDL_Rect* rect)
{
    SDL_FRect storage;
    SDL_RenderRect(renderer, as_float(rect, storage));
}

void fill_rect(SDL_Renderer* renderer, const SDL_Rect* rect)
{
    SDL_FRect storage;
    SDL_RenderFillRect(renderer, as_float(rect, storage));
}

}  // namespace quorvel::sdl

namespace quorvel::theme {
namespace {

/// A face or thumb no larger than this has no room for an inner highlight.
constexpr int kSmallFace = 6;
// With a border on both sides, a thumb of three pixels would have one left for its gradient, so up
// to this thickness it is a flat fill.
constexpr int kSmallThumb = 3;
// In pixels; a very long document would otherwise shrink the thumb to almost nothing.
constexpr float kShortestThumb = 18;
constexpr Rgb kHotFaceDark{232, 234, 233};

void set_color(SDL_Renderer* renderer, Rgb color, std::uint8_t alpha = Rgba::kOpaque)
{
    SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, alpha);
}

SDL_Rect inside(const SDL_Rect& rect)
{
    return {rect.x + 1, rect.y + 1, rect.w - 2, rect.h - 2};
}

// Lights the top and left just inside the outline, between the corner points of the rounded
// outline: in a width of 10 the line runs from 2 to 7, and the points are at 1 and 8.
void draw_inner_highlight(SDL_Renderer* renderer, const SDL_Rect& rect, Rgb color)
{
    hline(renderer, rect.x + 2, rect.x + rect.w - 3, rect.y + 1, color);
    vline(renderer, rect.x + 1, rect.y + 2, rect.y + rect.h - 3, color);
}

// Each side stops two pixels short of the corners, and one diagonal point joins neighbouring
// sides. The three outermost pixels of each corner stay unpainted, so what lies behind shows
// through.
void draw_rounded_outline(SDL_Renderer* renderer, const SDL_Rect& rect, Rgb color)
{
    const int right = rect.x + rect.w - 1;
    const int bottom = rect.y + rect.h - 1;
    for (const int y : {rect.y, bottom})
        hline(renderer, rect.x + 2, right - 2, y, color);
    for (const int x : {rect.x, right})
        vline(renderer, x, rect.y + 2, bottom - 2, color);
    // The points have no colour of their own: they use the one the last line left on the renderer.
    for (const int x : {rect.x + 1, right - 1})
        for (const int y : {rect.y + 1, bottom - 1})
            SDL_RenderPoint(renderer, static_cast<float>(x), static_cast<float>(y));
}

}  // namespace

void fill(SDL_Renderer* renderer, const SDL_Rect& rect, Rgb color, std::uint8_t alpha)
{
    SDL_BlendMode before = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(renderer, &before);
    // An opaque colour replaces the pixels outright; only a translucent one needs blending.
    SDL_SetRenderDrawBlendMode(renderer, alpha == Rgba::kOpaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    set_color(renderer, color, alpha);
    sdl::fill_rect(renderer, &rect);
    SDL_SetRenderDrawBlendMode(renderer, before);
}

void outline(SDL_Renderer* renderer, const SDL_Rect& rect, Rgb color)
{
    set_color(renderer, color);
    sdl::draw_rect(renderer, &rect);
}

void line(SDL_Renderer* renderer, int x1, int y1, int x2, int y2, Rgb color)
{
    set_color(renderer, color);
    SDL_RenderLine(renderer, static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                   static_cast<float>(y2));
}

void hline(SDL_Renderer* renderer, int x1, int x2, int y, Rgb color)
{
    line(renderer, x1, y, x2, y, color);
}

void vline(SDL_Renderer* renderer, int x, int y1, int y2, Rgb color)
{
    line(renderer, x, y1, x, y2, color);
}

void vgradient(SDL_Renderer* renderer, const SDL_Rect& rect, Rgb top, Rgb bottom)
{
    if (SDL_RectEmpty(&rect))
        return;
    // Dividing by the last row makes that row exactly `bottom`: five rows get the shares 0, 0.25,
    // 0.5, 0.75 and 1. The lower limit of 1 prevents a division by zero for a single row, which
    // gets `top`.
    const auto last_row = static_cast<float>(std::max(rect.h - 1, 1));
    for (int row = 0; row < rect.h; ++row)
        hline(renderer, rect.x, rect.x + rect.w - 1, rect.y + row,
              mix(top, bottom, static_cast<float>(row) / last_row));
}

void bevel(SDL_Renderer* renderer, const SDL_Rect& rect, Bevel style)
{
    const int right = rect.x + rect.w - 1;
    const int bottom = rect.y + rect.h - 1;
    const Rgb upper = style == Bevel::Raised ? kPalette.light : kPalette.shadow;
    const Rgb lower = style == Bevel::Raised ? kPalette.shadow : kPalette.light;
    // The two corners where the edges meet belong to the upper edge only in a well.
    const int corner = style == Bevel::Well ? 1 : 0;
    // In a width of 10, the top line ends at 8 and the bottom line starts at 0; in a well they end
    // at 9 and start at 1.
    hline(renderer, rect.x, right - 1 + corner, rect.y, upper);
    vline(renderer, rect.x, rect.y, bottom - 1 + corner, upper);
    hline(renderer, rect.x + corner, right, bottom, lower);
    vline(renderer, right, rect.y + corner, bottom, lower);
}

// Draws at most four layers, shifted by 2 to 5 pixels. Near the rectangle they all overlap and add
// up, while the outermost pixel has only the faintest, so the shadow fades outwards.
void drop_shadow(SDL_Renderer* renderer, const SDL_Rect& rect, int depth)
{
    constexpr std::uint8_t kLayerAlphas[] = {46, 34, 22, 10};
    // Each layer is the rectangle moved down and right; only the part that sticks out is filled, since the
    // window drawn over the rectangle hides the rest, and blending all of it would cost every frame.
    for (int layer = 0; layer < std::min<int>(depth, std::size(kLayerAlphas)); ++layer) {
        const int offset = layer + 2;
        const std::uint8_t alpha = kLayerAlphas[layer];
        const SDL_Rect moved{rect.x + offset, rect.y + offset, rect.w, rect.h};
        // Moved this far, the layer no longer overlaps the rectangle, so there is no hidden part
        // to leave out.
        if (offset >= rect.w || offset >= rect.h) {
            fill(renderer, moved, {0, 0, 0}, alpha);
            continue;
        }
        // The right strip takes the lower right corner and the bottom strip stops before it, so no
        // pixel is blended twice in a layer. For 100 by 50 and an offset of 2, the strips are 2 by
        // 50 and 98 by 2.
        fill(renderer, {rect.x + rect.w, moved.y, offset, rect.h}, {0, 0, 0}, alpha);
        fill(renderer, {moved.x, rect.y + rect.h, rect.w - offset, offset}, {0, 0, 0}, alpha);
    }
    // Unlike a plain fill, this leaves blending off whatever the mode was before.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
}

void draw_grip_dots(SDL_Renderer* renderer, const SDL_Rect& rect, float scale, int count)
{
    const int dot = std::max(2, scaled(2, scale));
    const auto [minor, major] = std::minmax(rect.w, rect.h);
    // A dot needs one more pixel across for its shadow.
    if (minor <= dot)
        return;
    const int step = 3 * dot;
    const int span = major - dot;
    // The last dot must start within `span`. For 40 by 8 with dots of 2 and a count of 5, the step
    // is 6 and the span 38; seven would fit, five are drawn, and the first starts at 7, which
    // leaves 7 pixels free at both ends.
    const int dots = std::min(count, span / step + 1);
    const int first = (span - step * (dots - 1)) / 2;
    const int across = (minor - 1 - dot) / 2;
    const bool horizontal = rect.h <= rect.w;
    for (int index = 0; index < dots; ++index) {
        const int along = first + index * step;
        const int x = rect.x + (horizontal ? along : across);
        const int y = rect.y + (horizontal ? across : along);
        // The shadow goes first, so that the light dot covers all but its lower and right edges.
        fill(renderer, {x + 1, y + 1, dot, dot}, kPalette.shadow);
        fill(renderer, {x, y, dot, dot}, kPalette.light);
    }
}

void draw_button_face(SDL_Renderer* renderer, const SDL_Rect& rect, bool pressed, bool hot)
{
    if (SDL_RectEmpty(&rect))
        return;
    const Rgb dark = hot ? kHotFaceDark : kPalette.face_dark;
    const Rgb light = hot ? kPalette.light : kPalette.face_light;
    const bool small = std::min(rect.w, rect.h) <= kSmallFace;
    // Pressing swaps the ends of the gradient. A larger face is filled only inside its border, or
    // the gradient would show in the corners that the rounded outline leaves open.
    vgradient(renderer, small ? rect : inside(rect), pressed ? dark : light, pressed ? light : dark);
    if (small) {
        bevel(renderer, rect, pressed ? Bevel::Sunken : Bevel::Raised);
        return;
    }
    draw_rounded_outline(renderer, rect, pressed ? kPalette.shadow_dark : kPalette.shadow);
    draw_inner_highlight(renderer, rect, pressed ? kPalette.shadow : kPalette.light);
}

void draw_gutter(SDL_Renderer* renderer, const SDL_Rect& rect, Rgb base, Hot hot)
{
    if (SDL_RectEmpty(&rect))
        return;
    const Rgb touched = hot == Hot::Drag ? kPalette.gutter_drag : kPalette.gutter_hover;
    fill(renderer, rect, hot == Hot::Idle ? base : touched);
    bevel(renderer, rect, hot == Hot::Drag ? Bevel::Sunken : Bevel::Raised);
}

// The thumb is to the track as the view is to the whole content. For a track 202 high, a view of
// 100 and a maximum scroll of 300, the inner height is 200, the thumb 50 and the travel 150; at
// scroll 150 it starts 76 below the top of the track.
ScrollThumb vscroll_thumb(const SDL_Rect& track, ScrollRange range)
{
    const auto inner = static_cast<float>(track.h - 2);
    const float proportional = inner * range.view / std::max(range.max_scroll + range.view, 1.0F);
    // The inner height is applied last, so in a track too short for the minimum the thumb fills it
    // and the travel is 0.
    const float length = std::min(std::max(proportional, kShortestThumb), inner);
    const float travel = inner - length;
    const float share = range.max_scroll > 0 ? std::clamp(range.scroll / range.max_scroll, 0.0F, 1.0F) : 0.0F;
    return {
        {track.x + 1, track.y + 1 + static_cast<int>(share * travel), track.w - 2, static_cast<int>(length)},
        travel};
}

void draw_scroll_thumb(SDL_Renderer* renderer, const SDL_Rect& rect, Hot hot)
{
    if (SDL_RectEmpty(&rect))
        return;
    const Rgb border = hot == Hot::Drag ? kPalette.accent_dark : kPalette.thumb_border;
    const int thickness = std::min(rect.w, rect.h);
    if (thickness <= kSmallThumb) {
        fill(renderer, rect, border);
        return;
    }
    switch (hot) {
    case Hot::Idle: vgradient(renderer, inside(rect), kPalette.thumb_top, kPalette.thumb_bottom); break;
    case Hot::Hover:
        vgradient(renderer, inside(rect), kPalette.thumb_hot_top, kPalette.thumb_hot_bottom);
        break;
    case Hot::Drag: vgradient(renderer, inside(rect), kPalette.accent_dark, kPalette.accent); break;
    }
    outline(renderer, rect, border);
    if (thickness > kSmallFace)
        draw_inner_highlight(renderer, rect, hot == Hot::Drag ? kPalette.shadow : kPalette.light);
}

void draw_vscrollbar(SDL_Renderer* renderer, const SDL_Rect& track, ScrollRange range, Hot hot)
{
    fill(renderer, track, hot == Hot::Idle ? kPalette.track : kPalette.track_hot);
    bevel(renderer, track, Bevel::Sunken);
    // A range of one pixel or less counts as nothing to scroll, and the track stays empty.
    if (range.max_scroll > 1)
        draw_scroll_thumb(renderer, vscroll_thumb(track, range).rect, hot);
}

}  // namespace quorvel::theme
