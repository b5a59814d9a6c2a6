/*
 * Works out where the parts of a title bar lie, and draws window frames, titles, title buttons and
 * client scrollbars. The zones build on one another, from the bar to close, maximize, shade and
 * the labelled button, so a change to one moves those after it. `title_part_at` reads the same
 * rectangles for the pointer. `chrome_of` gathers a window's state for the frame, its shadow and
 * the `FrameLook` by which two drawings are compared. Docked windows differ from floating ones in
 * bar height, fonts and button shape, and have no grip or shadow.
 */
#include "app/windows/window_frame.h"

#include <algorithm>

#include "app/drawing/overlay_canvas.h"
#include "app/drawing/split_chrome.h"
#include "app/shell/app.h"
#include "app/windows/dock_geometry.h"
#include "app/windows/dock_layout.h"
#include "app/windows/window_pointer.h"
#include "app/windows/window_stack.h"
#include "ui/core/chrome_metrics.h"
#include "ui/core/theme_drawing.h"

namespace quorvel::app {
namespace {

using enum theme::Tint;

/// In the order of `WindowKind`. Windows that belong together share a hue.
constexpr theme::Tint kWindowTint[] = {Mint,  Blue,   Teal,   Green, Blue,   Sand, Blue,   Lavender, Lavender,
                                       Pink,  Orange, Violet, Lime,  Teal,   Sand, Violet, Violet,   Orange,
                                       Slate, Slate,  Slate,  Green, Violet, Mint, Red,    Red,      Yellow};
// `chrome_of` indexes the table by the kind's value without a bounds check. The assertion catches
// a wrong count but not a wrong order, so a kind inserted in the middle needs its tint at the same
// place.
static_assert(std::size(kWindowTint) == kToolWindowCount + 1);

struct TitleButton {
    WindowKind kind;
    std::string_view label;
    int slop;  ///< How far beside it a press still counts.
};

// `title_part_at` measures these labels to find the button, so each has to match the text that is
// drawn. `outline_focus_rect` repeats "Focus" and has to change with it.
constexpr TitleButton kTitleButtons[] = {
    {WindowKind::Outline, "Focus", 2},
    {WindowKind::Sitemap, "Page", 2},
    {WindowKind::History, "This Tab", 2},
    {WindowKind::VerticalTabs, "+", 0},
};

constexpr int kFrameInset = 4;
constexpr int kTitleEndGap = 8;
constexpr int kButtonPadding = 8;
constexpr int kDockedButtonPadding = 6;

bool floats(const FloatWindow& window)
{
    return window.dock == Dock::Floating;
}

// Both the measuring in `title_button_rect` and the drawing in `draw_title_button` go through
// here, which keeps a label as wide as its button expects.
const Font& button_font(const App& app, const FloatWindow& window)
{
    return !floats(window) && app.ui_small_font.loaded() ? app.ui_small_font : app.ui_font;
}

// A docked window tries the small bold font, then the small one, and falls through to the fonts of
// a floating window if neither is loaded.
const Font& title_font(const App& app, const FloatWindow& window)
{
    if (!floats(window))
        for (const Font* small : {&app.ui_small_bold_font, &app.ui_small_font})
            if (small->loaded())
                return *small;
    return app.ui_bold_font.loaded() ? app.ui_bold_font : app.ui_font;
}

bool under_pointer(const App& app, const Rect& rect)
{
    return rect.contains(static_cast<int>(app.pointer_x), static_cast<int>(app.pointer_y));
}

// The hover flags also need `active`, so no button lights up in a window that is drawn as
// inactive.
theme::WindowChrome chrome_of(const App& app, const FloatWindow& window, bool active)
{
    return {.rect = sdl_rect(window.geom),
            .title_h = title_bar_rect(window).h,
            .button_w = title_close_zone(window).w,
            .fill_buttons = !floats(window),
            .active = active,
            .dragging = window.moving,
            .tint = kWindowTint[static_cast<std::size_t>(window.kind)],
            .has_close = true,
            .has_grip = floats(window),
            .has_max = true,
            .maximized = window.dock == Dock::Fill,
            .has_shade = true,
            .shade_enabled = is_side_dock(window.dock),
            .shaded = rolled_up(window),
            .close_hot = active && under_pointer(app, title_close_zone(window)),
            .max_hot = active && under_pointer(app, title_max_zone(window)),
            .shade_hot = active && under_pointer(app, title_shade_zone(window)),
            .scale = app.ui_scale,
            .shadow = floats(window)};
}

/// Where a window's title is written.
Rect title_line(const FloatWindow& window, int reserve)
{
    Rect line = title_bar_rect(window);
    line.x = title_close_zone(window).right() + kFrameInset;
    // With the close button ending at 20, the shade button at 260 and a reserve of 50, the line
    // starts at 24 and is 178 wide. The width is not clamped, so a large reserve in a narrow bar
    // makes it negative.
    line.w = title_shade_zone(window).x - reserve - kTitleEndGap - line.x;
    return line;
}

theme::Hot client_scrollbar_hot(App& app, const FloatWindow& window, const Rect& track)
{
    // Tested first, so the thumb keeps its drag look when the pointer strays off the track.
    if (window.thumb_drag)
        return theme::Hot::Drag;
    if (under_pointer(app, track) && canvas_hover(app, &window))
        return theme::Hot::Hover;
    return theme::Hot::Idle;
}

Rect client_well(const FloatWindow& window)
{
    const Rect& rect = window.geom;
    // The well ends where the grip's height begins, in docked windows too. For a window from 100
    // to 400 with a title 24 high and a grip of 10, it starts at 128 and is 262 high.
    const int top = title_bar_rect(window).bottom() + kFrameInset;
    return {rect.x + kFrameInset, top, rect.w - 2 * kFrameInset, rect.bottom() - help_grip_h - top};
}

void draw_client_well(App& app, const FloatWindow& window)
{
    const SDL_Rect well = sdl_rect(client_well(window));
    theme::fill(app.sdl_renderer, well, theme::palette().paper);
    // Drawn after the fill, which covers the same rectangle and would hide it.
    theme::bevel(app.sdl_renderer, well, theme::Bevel::Sunken);
}

}  // namespace

Rect client_paper(const FloatWindow& window)
{
    // The bevel takes the well's outermost pixel on every side.
    return client_well(window).grown(-1, -1);
}

Rect title_bar_rect(const FloatWindow& window)
{
    return {window.geom.x, window.geom.y, window.geom.w, floats(window) ? help_title_h : dock_title_h};
}

Rect title_close_zone(const FloatWindow& window)
{
    Rect zone = title_bar_rect(window);
    // In a docked window the zone is a square as high as the bar. The maximize and shade zones
    // copy this width.
    zone.w = floats(window) ? float_close_w : dock_title_h;
    return zone;
}

Rect title_max_zone(const FloatWindow& window)
{
    Rect zone = title_close_zone(window);
    // For a window from 100 to 400 with zones 20 wide, close takes 100 to 120, shade 360 to 380
    // and maximize 380 to 400.
    zone.x = window.geom.right() - zone.w;
    return zone;
}

Rect title_shade_zone(const FloatWindow& window)
{
    Rect zone = title_max_zone(window);
    zone.x -= zone.w;
    return zone;
}

Rect title_button_rect(App& app, const FloatWindow& window, std::string_view label)
{
    const Rect shade = title_shade_zone(window);
    const int padding = floats(window) ? kButtonPadding : kDockedButtonPadding;
    const int width = button_font(app, window).measure(label) + 2 * padding;
    // A docked button fills the bar's height and touches the shade zone. A floating one keeps a
    // gap and is inset: with an inset of 8 in a bar 28 high, it starts 4 down and is 20 high.
    if (!floats(window))
        return {shade.x - width, shade.y, width, shade.h};
    const int inset = scaled(kButtonPadding, app.ui_scale);
    return {shade.x - kFrameInset - width, shade.y + inset / 2, width, shade.h - inset};
}

Rect outline_focus_rect(App& app, const FloatWindow& window)
{
    return title_button_rect(app, window, "Focus");
}

// Looks at x alone, so the caller must already know that the point is in the title bar. Maximize
// is tested before shade, which lets each test check only a left side.
TitlePart title_part_at(App& app, const FloatWindow& window, int x)
{
    if (x < title_close_zone(window).right())
        return TitlePart::Close;
    if (x >= title_max_zone(window).x)
        return TitlePart::Maximize;
    if (x >= title_shade_zone(window).x)
        return TitlePart::Shade;

    const auto button = std::ranges::find(kTitleButtons, window.kind, &TitleButton::kind);
    // A rolled-up window of vertical tabs treats its button as plain bar, so a press there moves
    // the window instead of opening a tab.
    if (button == std::end(kTitleButtons) || (window.kind == WindowKind::VerticalTabs && rolled_up(window)))
        return TitlePart::Bar;
    // The slop widens the zone sideways only: a button from 200 to 256 with a slop of 2 answers
    // from 198 to 258. Passing the zone's own y leaves the decision to x.
    const Rect zone = title_button_rect(app, window, button->label).grown(button->slop, 0);
    return zone.contains(x, zone.y) ? TitlePart::Button : TitlePart::Bar;
}

void grow_floating(App& app, FloatWindow& window, int min_w, int min_h)
{
    const Rect& rect = window.geom;
    // Docked windows are left alone. A floating one keeps its corner and never shrinks: 200 by 300
    // with a minimum of 250 by 100 becomes 250 by 300.
    if (floats(window))
        set_window_rect(app, window, {rect.x, rect.y, std::max(rect.w, min_w), std::max(rect.h, min_h)});
}

void draw_text_in(App& app, const Rect& line, const Font& font, std::string_view text, Rgba color)
{
    // For a line at 10 that is 24 high, a font height of 16 and an ascender of 12 put the baseline
    // at 10 + 4 + 12 = 26.
    const int baseline = line.y + (line.h - font.height()) / 2 + font.ascender();
    app.renderer.draw_text(font, static_cast<float>(line.x), static_cast<float>(baseline),
                           fit_text(font, text, line.w), color);
}

bool draw_floating_frame(App& app, const FloatWindow& window, const std::string& title, bool active,
                         int reserve)
{
    const theme::WindowChrome chrome = chrome_of(app, window, active);
    theme::draw_window_chrome(app.sdl_renderer, chrome);
    // A rolled-up window gets no well, and the false result tells the caller that there is no
    // client to paint.
    if (!chrome.shaded)
        draw_client_well(app, window);

    const Rect line = title_line(window, reserve);
    draw_text_in(app, line, title_font(app, window), title,
                 active ? theme::title_tint(chrome.tint).text : theme::palette().text_dim);
    return !chrome.shaded;
}

FrameLook frame_look(App& app, const FloatWindow& window, const std::string& title, bool active, int reserve,
                     float max_scroll)
{
    const theme::WindowChrome chrome = chrome_of(app, window, active);
    const Font& font = title_font(app, window);
    // State that alters the drawing but is not recorded here would let an outdated picture pass as
    // current. The title is stored as cut to fit, so a change in its hidden part makes no
    // difference. Face and size stand beside the font's address because a font changed in place
    // keeps that address.
    FrameLook look{.geom = window.geom,
                   .dock = window.dock,
                   .title_bar = title_bar_rect(window),
                   .close_zone = title_close_zone(window),
                   .title = fit_text(font, title, title_line(window, reserve).w),
                   .reserve = reserve,
                   .active = active,
                   .moving = window.moving,
                   .shaded = chrome.shaded,
                   .close_hot = chrome.close_hot,
                   .max_hot = chrome.max_hot,
                   .shade_hot = chrome.shade_hot,
                   .scale = app.ui_scale,
                   .font = &font,
                   .face = font.face(),
                   .font_size = font.size()};
    // The same limit as in `draw_client_scrollbar`, so that a thumb is recorded just when one is
    // drawn. Otherwise both rectangles stay empty.
    if (max_scroll > 1) {
        look.track = client_scrollbar_rect(app, window);
        // Recorded in whole pixels instead of as a scroll offset, so scrolling too little to move
        // the thumb leaves the frame's look unchanged.
        const SDL_Rect thumb = theme::vscroll_thumb(sdl_rect(look.track), {window.scroll, max_scroll,
                                                                           static_cast<float>(look.track.h)})
                                   .rect;
        look.thumb = {thumb.x, thumb.y, thumb.w, thumb.h};
        look.scrollbar_hot = static_cast<int>(client_scrollbar_hot(app, window, look.track));
    }
    return look;
}

void draw_floating_shadow(App& app, const FloatWindow& window)
{
    theme::draw_window_shadow(app.sdl_renderer, chrome_of(app, window, false));
}

void draw_title_button(App& app, const FloatWindow& window, const Rect& rect, std::string_view label,
                       bool pressed)
{
    theme::draw_button_face(app.sdl_renderer, sdl_rect(rect), pressed, false);
    const Font& font = button_font(app, window);
    const int width = font.measure(label);
    // A pressed label moves one pixel right and down. One 40 wide on a button from 200 to 256
    // starts at 208, or at 209 when pressed.
    const int sunk = pressed ? 1 : 0;
    draw_text_in(app, {rect.x + (rect.w - width) / 2 + sunk, rect.y + sunk, width, rect.h}, font, label,
                 pressed ? theme::palette().accent_dark : theme::palette().text);
}

void draw_client_scrollbar(App& app, const FloatWindow& window, float max_scroll)
{
    if (max_scroll <= 1)
        return;
    const Rect track = client_scrollbar_rect(app, window);
    theme::draw_vscrollbar(app.sdl_renderer, sdl_rect(track),
                           {window.scroll, max_scroll, static_cast<float>(track.h)},
                           client_scrollbar_hot(app, window, track));
}

}  // namespace quorvel::app
