#pragma once

#include <cstdint>

#include <SDL3/SDL_rect.h>

#include "ui/core/theme.h"

struct SDL_Renderer;

namespace quorvel::sdl {

/// Outlines a rectangle in the current colour and blend mode; null stands for the whole target.
void draw_rect(SDL_Renderer* renderer, const SDL_Rect* rect);

/// Fills a rectangle in the current colour and blend mode; null stands for the whole target.
void fill_rect(SDL_Renderer* renderer, const SDL_Rect* rect);

}  // namespace quorvel::sdl

// The look of what is painted straight onto the renderer. Every function changes the draw colour.
namespace quorvel::theme {

enum class Bevel { Raised, Sunken, Well };

/// What the pointer is doing with a gutter or a scrollbar.
enum class Hot { Idle, Hover, Drag };

/// Blends unless the alpha is opaque, and leaves the blend mode as it was.
void fill(SDL_Renderer* renderer, const SDL_Rect& rect, Rgb color, std::uint8_t alpha = Rgba::kOpaque);

/// A border of one pixel inside the rectangle.
void outline(SDL_Renderer* renderer, const SDL_Rect& rect, Rgb color);

/// Lines of one pixel that include both their ends.
void line(SDL_Renderer* renderer, int x1, int y1, int x2, int y2, Rgb color);
void hline(SDL_Renderer* renderer, int x1, int x2, int y, Rgb color);
void vline(SDL_Renderer* renderer, int x, int y1, int y2, Rgb color);

void vgradient(SDL_Renderer* renderer, const SDL_Rect& rect, Rgb top, Rgb bottom);
void bevel(SDL_Renderer* renderer, const SDL_Rect& rect, Bevel style);

/// Up to four layers of shadow below and right of the rectangle, which is left as it was for the window
/// drawn over it. Leaves blending off.
void drop_shadow(SDL_Renderer* renderer, const SDL_Rect& rect, int depth);

/// As many of `count` dots as fit, centred along the rectangle's longer side.
void draw_grip_dots(SDL_Renderer* renderer, const SDL_Rect& rect, float scale, int count);

void draw_button_face(SDL_Renderer* renderer, const SDL_Rect& rect, bool pressed, bool hot);
void draw_gutter(SDL_Renderer* renderer, const SDL_Rect& rect, Rgb base, Hot hot);

/// How far something is scrolled, in pixels.
struct ScrollRange {
    float scroll = 0;
    float max_scroll = 0;
    float view = 0;  ///< The height that is visible at once.
};

struct ScrollThumb {
    SDL_Rect rect{};
    float range = 0;  ///< How far the thumb can travel; 0 when it cannot move.
};

/// Where the thumb lies in its track.
ScrollThumb vscroll_thumb(const SDL_Rect& track, ScrollRange range);

void draw_scroll_thumb(SDL_Renderer* renderer, const SDL_Rect& rect, Hot hot);

/// Draws the track and, when there is more than a pixel to scroll, the thumb.
void draw_vscrollbar(SDL_Renderer* renderer, const SDL_Rect& track, ScrollRange range, Hot hot);

/// The frame of one window.
struct WindowChrome {
    SDL_Rect rect{};
    int title_h = 0;
    int button_w = 0;           ///< 0 stands for the usual width at this scale.
    bool fill_buttons = false;  ///< A button fills its zone, rather than being a square in the middle.
    bool active = false;
    bool dragging = false;
    Tint tint = Tint::Yellow;
    bool has_close = false;
    bool has_grip = false;
    bool has_max = false;
    bool maximized = false;
    bool has_shade = false;
    bool shade_enabled = false;
    bool shaded = false;
    bool close_hot = false;
    bool max_hot = false;
    bool shade_hot = false;
    float scale = 1;
    bool shadow = false;
};

/// Draws the shadow of a window that casts one, which `draw_window_chrome` draws first.
void draw_window_shadow(SDL_Renderer* renderer, const WindowChrome& window);

/// Draws all of a window but its title text and its content.
void draw_window_chrome(SDL_Renderer* renderer, const WindowChrome& window);

}  // namespace quorvel::theme
