#pragma once

#include <functional>
#include <string_view>

#include "ui/core/frame.h"
#include "ui/core/imgui_scopes.h"

namespace quorvel {
struct UiViewBar;
}

// What the bars above a view's document have in common.
namespace quorvel::chrome {

// Design sizes in a service bar or a sheet bar.
inline constexpr float kStripButtonHeight = 22;
inline constexpr float kStripRowPitch = 26;

/// Left and right of a bar's content, in pixels.
inline constexpr float kViewBarMargin = 6;

struct ViewBarLook {
    std::string_view kind;  ///< Tells the bars of one view apart.
    Rgba background;
    Rgba border;
    float border_height = 1;
};

/// Puts a bar's window on its rectangle and fills it. A command chosen in it is for the bar's view.
void draw_view_bar(Frame& frame, const UiViewBar& bar, const ViewBarLook& look,
                   const std::function<void()>& content);

/// Makes buttons low and flat, lit in a tint.
void push_strip_style(StyleScope& style, const Frame& frame, Rgba tint);

/// Moves to the start of a row of such buttons.
void begin_strip_row(const Frame& frame, int row, float border_height);

struct StripButton {
    const char* label = "";
    std::string_view tooltip{};
    bool enabled = true;
    Rgba fill{};
};

/// True when it is clicked. The next item follows on its line.
bool strip_button(const Frame& frame, const StripButton& button);

/// A short upright line between two groups of buttons this high.
void group_separator(float height, float spacing = -1);

}  // namespace quorvel::chrome
