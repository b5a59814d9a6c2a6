#pragma once

#include <string>
#include <string_view>

// The pixel sizes of what the application paints itself. They start at scale 1, follow `set_chrome_scale`,
// and belong to the main thread.
namespace quorvel {

class Font;

extern int kSbW;               ///< The width of every scrollbar.
extern int kSbLayoutGutter;    ///< Kept free for the scrollbar at the right of a layout.
extern int status_bar_h;       ///< Reserved for the status line in this frame; 0 while it is hidden.
extern int status_bar_full_h;  ///< The status line's height when it shows.
extern int help_title_h;       ///< The title bar of a floating window.
extern int float_close_w;      ///< Each button in that title bar.
extern int dock_title_h;       ///< The title bar of a docked window, and its square buttons.
extern int kUiFontPx;
extern int kUiSmallFontPx;
extern int help_pad;     ///< Around the contents of a window.
extern int help_edge;    ///< The band along a floating window's edges that resizes it.
extern int dock_gap;     ///< The gutter between docked windows.
extern int help_grip_h;  ///< The strip below a floating window's client area.

void set_chrome_scale(float scale);

/// A length times a scale, to the nearest pixel.
int scaled(int length, float scale);

/// The text if it fits in `max_w` pixels, else its beginning and "…"; empty when there is no room at all.
std::string fit_text(const Font& font, std::string_view text, int max_w);

}  // namespace quorvel
