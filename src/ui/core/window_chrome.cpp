/*
 * Paints a window's frame from a WindowChrome that the caller fills in, and keeps no state between
 * calls. draw_window_chrome works from back to front: shadow, face, title bar, outline, then the
 * buttons and the grip that the flags ask for. Each title button first gets its face from
 * draw_title_face, which returns the Sign square in which the button then draws its symbol.
 */
#include <algorithm>

#include "ui/core/chrome_metrics.h"
#include "ui/core/theme_drawing.h"

namespace quorvel::theme {
namespace {

constexpr int kShadowDepth = 3;
constexpr std::uint8_t kDragShade = 64;

void draw_title_bar(SDL_Renderer* renderer, const WindowChrome& window)
{
    // Leaves the outermost pixels to the frame. With the window at y 100 and a title height of 24,
    // the bar covers rows 101 to 123 and the edge line below it falls on row 124.
    const SDL_Rect bar{window.rect.x + 1, window.rect.y + 1, window.rect.w - 2, window.title_h - 1};
    // The last column inside the bar, since hline includes both its ends.
    const int right = bar.x + bar.w - 1;
    const TintColors& tint = title_tint(window.tint);
    if (window.active)
        vgradient(renderer, bar, tint.top, tint.bottom);
    else
        vgradient(renderer, bar, tint.idle_top, tint.idle_bottom);
    if (window.dragging) {
        // Darkens the gradient already drawn by about a quarter, 64 of 255, so it has to follow
        // it.
        fill(renderer, bar, kPalette.shadow_dark, kDragShade);
        bevel(renderer, bar, Bevel::Sunken);
    } else {
        hline(renderer, bar.x, right, bar.y, kPalette.light);
    }
    hline(renderer, bar.x, right, bar.y + bar.h, window.active ? tint.edge : kPalette.shadow);
}

int button_width(const WindowChrome& window)
{
    return window.button_w > 0 ? window.button_w : scaled(28, window.scale);
}

/// The square that a button's sign is drawn in.
struct Sign {
    int x = 0;  ///< Of its centre.
    int y = 0;
    int reach = 0;

    int left() const { return x - reach; }
    int right() const { return x + reach; }
    int top() const { return y - reach; }
    int bottom() const { return y + reach; }
    // Counts the centre as well as both arms: a reach of 4 gives 9 pixels, matching the inclusive
    // left() and right().
    int side() const { return 2 * reach + 1; }
};

/// Draws the face of the button whose zone begins at `left`.
Sign draw_title_face(SDL_Renderer* renderer, const WindowChrome& window, int left, bool hot)
{
    SDL_Rect face{left, window.rect.y, button_width(window), window.title_h};
    if (!window.fill_buttons) {
        // At scale 1 a title height of 24 gives a square of 18, placed 5 in from the left of a
        // zone of 28 and 3 from its top. A title height of 40 would give 34, which is held to 20.
        const int side = std::clamp(window.title_h - scaled(6, window.scale), scaled(12, window.scale),
                                    scaled(20, window.scale));
        face = {face.x + (face.w - side) / 2, face.y + (face.h - side) / 2, side, side};
    }
    draw_button_face(renderer, face, false, hot);
    // The sign reaches at least 2 pixels, so that it keeps a shape at small scales.
    return {face.x + face.w / 2, face.y + face.h / 2, std::max(scaled(4, window.scale), 2)};
}

void draw_close_button(SDL_Renderer* renderer, const WindowChrome& window)
{
    const Sign sign = draw_title_face(renderer, window, window.rect.x, window.close_hot);
    line(renderer, sign.left(), sign.top(), sign.right(), sign.bottom(), kPalette.text);
    line(renderer, sign.left(), sign.bottom(), sign.right(), sign.top(), kPalette.text);
}

void draw_maximize_button(SDL_Renderer* renderer, const WindowChrome& window)
{
    const int left = window.rect.x + window.rect.w - button_width(window);
    const Sign sign = draw_title_face(renderer, window, left, window.max_hot);
    if (window.maximized) {
        // Two overlapping squares stand for a maximized window. With a side of 9 each is 7 wide,
        // and their offset of 2 makes the pair fill the same 9 by 9.
        const int side = sign.side() - 2;
        outline(renderer, {sign.left(), sign.top() + 2, side, side}, kPalette.text);
        outline(renderer, {sign.left() + 2, sign.top(), side, side}, kPalette.text);
    } else {
        outline(renderer, {sign.left(), sign.top(), sign.side(), sign.side()}, kPalette.text);
        // Doubles the top edge, like the title bar of a small window.
        hline(renderer, sign.left(), sign.right(), sign.top() + 1, kPalette.text);
    }
}

void draw_shade_button(SDL_Renderer* renderer, const WindowChrome& window)
{
    // The second zone from the right, whether or not there is a maximize button: for a window at x
    // 10, 300 wide, with zones of 28, it begins at 254.
    const int left = window.rect.x + window.rect.w - 2 * button_width(window);
    const Sign sign = draw_title_face(renderer, window, left, window.shade_enabled && window.shade_hot);
    const Rgb color = window.shade_enabled ? kPalette.text : kPalette.face_dark;
    const int thickness = std::max(scaled(2, window.scale), 2);
    // A shaded window shows a thick bar at the top with two thin lines beneath; otherwise a single
    // bar is centred on the sign.
    const int bar_top = window.shaded ? sign.top() : sign.y - thickness / 2;
    fill(renderer, {sign.left(), bar_top, sign.side(), thickness}, color);
    if (window.shaded)
        for (const int y : {sign.y, sign.bottom()})
            fill(renderer, {sign.left(), y, sign.side(), 1}, color);
}

void draw_resize_grip(SDL_Renderer* renderer, const SDL_Rect& rect)
{
    const int x = rect.x + rect.w - 3;
    const int y = rect.y + rect.h - 3;
    // Three diagonals rise to the right, each a light line with a shadow one pixel up and left of
    // it. At reach 0 the light line is a single pixel.
    for (const int reach : {0, 4, 8}) {
        line(renderer, x - reach - 1, y, x, y - reach - 1, kPalette.shadow);
        line(renderer, x - reach, y, x, y - reach, kPalette.light);
    }
}

}  // namespace

void draw_window_shadow(SDL_Renderer* renderer, const WindowChrome& window)
{
    if (window.shadow)
        drop_shadow(renderer, window.rect, kShadowDepth);
}

void draw_window_chrome(SDL_Renderer* renderer, const WindowChrome& window)
{
    // The face fills the whole rectangle, so a window's content must be drawn after this call. A
    // caller that also calls draw_window_shadow itself would lay the shadow down twice.
    draw_window_shadow(renderer, window);
    fill(renderer, window.rect, kPalette.face);
    draw_title_bar(renderer, window);
    // Comes before the buttons, whose zones start at the window's own top edge: a face that fills
    // its zone covers the frame there.
    outline(renderer, window.rect, kPalette.frame);
    if (window.has_close)
        draw_close_button(renderer, window);
    if (window.has_max)
        draw_maximize_button(renderer, window);
    if (window.has_shade)
        draw_shade_button(renderer, window);
    if (window.has_grip)
        draw_resize_grip(renderer, window.rect);
}

}  // namespace quorvel::theme
