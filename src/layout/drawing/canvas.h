#pragma once

#include <cmath>
#include <optional>
#include <span>

#include <SDL3/SDL.h>

#include "foundation/rgba.h"
#include "layout/glyph_index.h"

namespace quorvel {

class Font;
struct Glyph;
struct AtlasPlace;
class TranslucentTiles;

/// The window's surface as the software renderer draws into it.
struct RenderedWindow {
    SDL_Surface* surface = nullptr;
    SDL_Point origin{};  ///< The renderer's viewport, from which it draws.
    SDL_Rect clip{};     ///< What the renderer would clip the surface to.
};

/// Draws on the render target for the length of one call, passing over what its clip rectangle hides.
/// Where the software renderer draws into the window, glyphs are blended straight into the window's
/// surface, as the renderer's copy would blend them, rather than queued one command each, and opaque
/// rectangles of whole pixels are filled there as the renderer would fill them.
class Canvas {
public:
    /// With `tiles`, translucent areas are filled by copying them.
    Canvas(SDL_Renderer* sdl, double scroll, double x_offset, TranslucentTiles* tiles = nullptr);

    SDL_Renderer* sdl() const { return sdl_; }

    /// From document coordinates to those of the target: unrounded, and as whole pixels.
    /// Document coordinates may lie far beyond what a float holds exactly; those of the target do not.
    float exact_x(double x) const { return static_cast<float>(x + x_offset_); }
    float pixel_x(double x) const { return std::trunc(exact_x(x)); }
    float pixel_y(double y) const { return static_cast<float>(std::floor(y - scroll_)); }

    /// The whole pixels of anything that has `x`, `y`, `w` and `h` in the document.
    template <typename Box>
    SDL_FRect pixels(const Box& box) const
    {
        return {pixel_x(box.x), pixel_y(box.y), static_cast<float>(std::trunc(box.w)),
                static_cast<float>(std::trunc(box.h))};
    }

    /// The document's y that can be seen, and `overhang` more on either side.
    Band visible_band(double overhang) const;

    /// Whether a rectangle of the target meets or touches the clip rectangle.
    bool shows(const SDL_FRect& rect) const
    {
        return !clip_ || (rect.y + rect.h >= clip_->y && rect.y <= clip_->y + clip_->h &&
                          rect.x + rect.w >= clip_->x && rect.x <= clip_->x + clip_->w);
    }

    /// The clip rectangle, else the whole target.
    SDL_FRect target() const;

    /// Both blend a translucent colour, and leave blending switched off.
    void fill(const SDL_FRect& rect, Rgba color) const;
    void outline(const SDL_FRect& rect, Rgba color) const;

    /// As `fill` and `outline` draw each of the rectangles in turn, where no two of them meet: the renderer
    /// is given them together, rather than a command and a change of colour each.
    void fill_all(std::span<const SDL_FRect> rects, Rgba color) const;
    void outline_all(std::span<const SDL_FRect> rects, Rgba color) const;

    /// Draws a character with the pen at a point of the target, and returns how far the pen moves.
    float character(const Font& font, char32_t code_point, SDL_FPoint pen, Rgba color) const;

    /// Draws a rectangle of an atlas page, already in its colour, as it is, onto whole pixels of the target.
    void picture(const AtlasPlace& pixels, const SDL_FRect& area) const;

    /// Told by whatever queues drawing on the renderer other than through this canvas, so that the
    /// renderer draws it before the next glyph is blended over it.
    void queued() const { queued_ = true; }

private:
    /// Where glyphs can be blended into the window directly.
    using Window = RenderedWindow;
    using DrawRect = bool (*)(SDL_Renderer*, const SDL_FRect*);
    void paint(DrawRect draw, const SDL_FRect& rect, Rgba color) const;
    using DrawRects = bool (*)(SDL_Renderer*, const SDL_FRect*, int);
    /// Queues the rectangles, all shown, in one command.
    void queue_all(DrawRects draw, std::span<const SDL_FRect> rects, Rgba color) const;

    /// The window, looked up at the first glyph; null where glyphs take the renderer's way.
    const Window* window() const;
    void blend_directly(const Window& window, const Glyph& raster, const SDL_FRect& place, Rgba color) const;
    /// Blends the rectangle of `pixels` at (`x`, `y`) onto the window, as the renderer's copy to `place`
    /// would.
    void blend_directly(const Window& window, SDL_Surface* pixels, SDL_Point from,
                        const SDL_FRect& place) const;
    /// Whether the rectangle was filled in the window: it is not where the window's pixels are not of a
    /// kind written here.
    bool fill_directly(const Window& window, const SDL_FRect& rect, Rgba color) const;
    /// Has the renderer draw what it was told before, which lies under what is drawn directly.
    void draw_queued() const;
    /// Notes a command queued on the renderer, and has it draw them every so many: it keeps the room of the
    /// most it ever held at once, which a table of thousands of columns would make a command for every glyph
    /// and rule in view.
    void note_queued() const;

    SDL_Renderer* sdl_;
    double scroll_;
    double x_offset_;
    std::optional<SDL_FRect> clip_;
    TranslucentTiles* tiles_;
    mutable std::optional<Window> window_;
    mutable bool window_known_ = false;
    /// Whether the renderer may hold commands not yet drawn; it does at first, for all that the canvas knows.
    mutable bool queued_ = true;
    mutable int commands_ = 0;  ///< Queued since the renderer last drew them.
};

/// The renderer's clip rectangle, if it has one.
std::optional<SDL_Rect> clip_rect(SDL_Renderer* sdl);

/// The window's surface, where the software renderer draws straight into it with no scale, neither of its
/// rectangles nor of its colours, so that what it would blit there can be blended there directly; none
/// otherwise.
std::optional<RenderedWindow> rendered_window(SDL_Renderer* sdl);

}  // namespace quorvel
