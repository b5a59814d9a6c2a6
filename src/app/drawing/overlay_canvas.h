#pragma once

#include <functional>
#include <vector>

#include <SDL3/SDL.h>

#include "document/document.h"
#include "foundation/rect.h"
#include "foundation/rgba.h"
#include "layout/glyph_geometry.h"
#include "layout/glyph_index.h"
#include "typeset/sdl_handles.h"

namespace quorvel::app {

struct App;
struct Pane;

SDL_Rect sdl_rect(const Rect& rect);
SDL_FRect float_rect(const Rect& rect);
void set_clip(SDL_Renderer* sdl, const Rect& rect);
void clear_clip(SDL_Renderer* sdl);

/// Both blend by the colour's alpha, and leave blending off.
void paint(SDL_Renderer* sdl, const Rect& rect, Rgba color);
void paint_outline(SDL_Renderer* sdl, const Rect& rect, Rgba color);

/// Paints into `picture` what `draw` draws at `place` of the window, so that the picture copied there shows
/// it; the picture is made anew unless it `fits` the place. False, with the picture let go, when there is
/// no texture for it.
bool paint_picture_of(SDL_Renderer* sdl, TextureHandle& picture, bool fits, const Rect& place,
                      const std::function<void()>& draw);

/// The baselines of all glyphs that can reach into a rectangle, when `scroll` is taken from every y.
Band band_under(const Rect& rect, double scroll);

/// A view as the surface on which its overlays are drawn.
struct OverlayCanvas {
    OverlayCanvas(App& owner, int slot);

    /// Where a place in the layout lies in the window.
    int x_of(double x) const { return static_cast<int>(x + origin_x); }
    int y_of(double y) const { return static_cast<int>(y - origin_y); }
    template <typename Box>
    Rect rect_of(const Box& box) const
    {
        return {x_of(box.x), y_of(box.y), static_cast<int>(box.w), static_cast<int>(box.h)};
    }
    bool in_sight(const Rect& rect) const { return rect.bottom() >= area.y && rect.y <= area.bottom(); }

    /// Draws nothing for a rectangle that is out of sight.
    void fill(const Rect& rect, Rgba color) const;
    void framed(const Rect& rect, Rgba inside, Rgba border) const;
    /// Tells that something was drawn that the two above did not draw, anywhere over the view.
    void drew_anywhere() const;
    /// Tells that something was drawn that the two above did not draw, over the part of `rect` in the view.
    void drew(const Rect& rect) const;

    App& app;
    int view;
    Pane& pane;
    const LayoutResult& layout;
    const Document& doc;
    Rect area;
    double origin_x;
    double origin_y;
    Band band;
    std::vector<GlyphExtent> extents;
    double line_height;
};

}  // namespace quorvel::app
