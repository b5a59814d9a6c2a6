#pragma once

#include <string>
#include <string_view>

#include "app/windows/float_window.h"
#include "foundation/rgba.h"
#include "typeset/fonts/font_face.h"

namespace quorvel {
class Font;
}

namespace quorvel::app {

struct App;

// Painters and pointer handlers share these rectangles, so a button is drawn where a click finds it.

Rect title_bar_rect(const FloatWindow& window);
Rect title_close_zone(const FloatWindow& window);
Rect title_max_zone(const FloatWindow& window);
Rect title_shade_zone(const FloatWindow& window);

/// Where a button with this label stands, left of the shade button.
Rect title_button_rect(App& app, const FloatWindow& window, std::string_view label);
Rect outline_focus_rect(App& app, const FloatWindow& window);

enum class TitlePart { Bar, Close, Maximize, Shade, Button };

/// What lies at a horizontal position of a window's title bar.
TitlePart title_part_at(App& app, const FloatWindow& window, int x);

/// Grows a floating window to at least this size.
void grow_floating(App& app, FloatWindow& window, int min_w, int min_h);

/// Draws as much of a text as fits a line, centred in its height.
void draw_text_in(App& app, const Rect& line, const Font& font, std::string_view text, Rgba color);

/// Draws a window's frame and title, keeping `reserve` pixels of the title bar free. False when it is rolled
/// up.
bool draw_floating_frame(App& app, const FloatWindow& window, const std::string& title, bool active,
                         int reserve);

/// The part of a window's client area that `draw_floating_frame` paints in plain paper.
Rect client_paper(const FloatWindow& window);

/// All that a floating window's frame and the scrollbar of its client are drawn from: two frames that look
/// alike draw the same pixels.
struct FrameLook {
    Rect geom;
    Dock dock = Dock::Floating;
    Rect title_bar;
    Rect close_zone;
    std::string title;  ///< As much of it as the title bar shows.
    int reserve = 0;
    bool active = false;
    bool moving = false;
    bool shaded = false;
    bool close_hot = false;
    bool max_hot = false;
    bool shade_hot = false;
    float scale = 1;
    const Font* font = nullptr;
    FontFace face;
    int font_size = 0;
    Rect track;  ///< Of the scrollbar, where the window has one.
    Rect thumb;
    int scrollbar_hot = 0;

    bool operator==(const FrameLook&) const = default;
};

FrameLook frame_look(App& app, const FloatWindow& window, const std::string& title, bool active, int reserve,
                     float max_scroll);

/// Draws the shadow that a floating window casts, which `draw_floating_frame` draws first.
void draw_floating_shadow(App& app, const FloatWindow& window);

/// `pressed` also marks a button whose mode is on.
void draw_title_button(App& app, const FloatWindow& window, const Rect& rect, std::string_view label,
                       bool pressed);

/// Draws the scrollbar of a window's client area.
void draw_client_scrollbar(App& app, const FloatWindow& window, float max_scroll);

}  // namespace quorvel::app
