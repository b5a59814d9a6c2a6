/*
 * Keeps the sizes of the painted interface as globals, each recomputed from a constant for scale
 * 1, and shortens text to a pixel width.
 */
#include "ui/core/chrome_metrics.h"

#include <cmath>
#include <cstddef>

#include "foundation/text.h"
#include "foundation/utf8.h"
#include "typeset/fonts/font.h"

namespace quorvel {
namespace {

constexpr int kScrollbar = 14;
constexpr int kScrollbarGap = 4;
constexpr int kStatusBar = 28;
constexpr int kFloatingTitle = 28;
constexpr int kDockedTitle = 20;
constexpr int kFont = 14;
constexpr int kSmallFont = 12;
constexpr int kPadding = 12;
constexpr int kResizeBand = 6;
constexpr int kDockGutter = 8;
constexpr int kGripStrip = 14;

}  // namespace

int kSbW = kScrollbar;
int kSbLayoutGutter = kScrollbar + kScrollbarGap;
int status_bar_h = kStatusBar;
int status_bar_full_h = kStatusBar;
int help_title_h = kFloatingTitle;
int float_close_w = kFloatingTitle;
int dock_title_h = kDockedTitle;
int kUiFontPx = kFont;
int kUiSmallFontPx = kSmallFont;
int help_pad = kPadding;
int help_edge = kResizeBand;
int dock_gap = kDockGutter;
int help_grip_h = kGripStrip;

// Starts from the constants, not the current values, so repeated changes of scale gather no
// rounding error.
void set_chrome_scale(float scale)
{
    kSbW = scaled(kScrollbar, scale);
    // The parts are rounded separately, so the gap stays whole beside the bar: at 1.1 this gives
    // 15 + 4 = 19, where 18 scaled at once gives 20.
    kSbLayoutGutter = kSbW + scaled(kScrollbarGap, scale);
    // This also overwrites a 0 that status_bar_h held for a hidden status line.
    status_bar_h = status_bar_full_h = scaled(kStatusBar, scale);
    help_title_h = float_close_w = scaled(kFloatingTitle, scale);
    dock_title_h = scaled(kDockedTitle, scale);
    kUiFontPx = scaled(kFont, scale);
    kUiSmallFontPx = scaled(kSmallFont, scale);
    help_pad = scaled(kPadding, scale);
    help_edge = scaled(kResizeBand, scale);
    dock_gap = scaled(kDockGutter, scale);
    help_grip_h = scaled(kGripStrip, scale);
}

int scaled(int length, float scale)
{
    return static_cast<int>(std::lround(static_cast<float>(length) * scale));
}

std::string fit_text(const Font& font, std::string_view text, int max_w)
{
    if (max_w <= 0)
        return {};
    if (font.measure(text) <= max_w)
        return std::string(text);

    // With max_w 50, an ellipsis of 10 and characters of 12, room is 40 and three characters stay.
    int room = max_w - font.measure(kEllipsis);
    std::size_t kept = 0;
    while (kept < text.size()) {
        // Steps by whole UTF-8 characters, so that the cut never splits one.
        const std::size_t size = utf8_decode(text, kept).size;
        room -= font.measure(text.substr(kept, size));
        if (room < 0)
            break;
        kept += size;
    }
    return concat({trimmed_right(text.substr(0, kept), " "), kEllipsis});
}

}  // namespace quorvel
