#pragma once

#include <cstdint>

#include "foundation/rgba.h"

// The colours of everything that is not a document.
namespace quorvel::theme {

/// An opaque colour.
using Rgb = Rgba;

struct Palette {
    Rgb face{234, 236, 235};  ///< Panels, bars and window frames.
    Rgb face_light{250, 251, 250};
    Rgb face_dark{213, 217, 215};
    Rgb field{255, 255, 255};  ///< Behind a value bar.

    Rgb track{231, 234, 236};
    Rgb thumb_top{193, 208, 218};
    Rgb thumb_bottom{141, 166, 183};
    Rgb thumb_border{91, 115, 133};
    Rgb track_hot{214, 227, 238};
    Rgb thumb_hot_top{214, 229, 240};
    Rgb thumb_hot_bottom{156, 186, 208};
    Rgb gutter_hover{188, 215, 240};
    Rgb gutter_drag{111, 163, 212};

    Rgb paper{248, 246, 240};   ///< The client area of a tool window.
    Rgb light{255, 255, 255};   ///< The lit edge of a bevel.
    Rgb shadow{157, 165, 165};  ///< Its dark edge.
    Rgb shadow_dark{101, 111, 115};
    Rgb frame{136, 147, 150};  ///< Outlines and separators.
    Rgb text{46, 52, 54};
    Rgb text_dim{101, 109, 112};

    Rgb title_top{255, 224, 90};
    Rgb title_bottom{242, 190, 26};
    Rgb title_idle_top{238, 240, 239};
    Rgb title_idle_bottom{201, 205, 204};
    Rgb title_text{42, 36, 8};

    Rgb tab_text_other{66, 73, 76};
    Rgb tab_edit{207, 230, 196};  ///< A tab whose document takes edits.
    Rgb tab_edit_hover{234, 247, 226};
    Rgb tab_edit_selected{228, 245, 218};
    Rgb tab_edit_overline{90, 176, 60};
    Rgb tab_fresh{247, 216, 133};  ///< A tab that has not been shown yet.
    Rgb tab_fresh_hover{255, 232, 167};

    Rgb accent{78, 136, 184};
    Rgb accent_dark{52, 101, 164};
    Rgb accent_light{210, 230, 248};
    Rgb focus{25, 90, 170};
    Rgb notice{255, 250, 210};
    Rgb notice_text{58, 48, 16};
};

inline constexpr Palette kPalette;

constexpr const Palette& palette()
{
    return kPalette;
}

/// The colour `share` of the way from one colour to another, with the first one's alpha.
constexpr Rgb mix(Rgb from, Rgb to, float share)
{
    const auto channel = [share](float start, float end) {
        const float biased = start + (end - start) * share + 0.5F;
        return static_cast<std::uint8_t>(biased);
    };
    return {channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b), from.a};
}

/// The hue of a title bar.
enum class Tint : std::uint8_t {
    Yellow,
    Blue,
    Teal,
    Green,
    Lime,
    Orange,
    Sand,
    Red,
    Pink,
    Violet,
    Lavender,
    Mint,
    Slate
};

struct TintColors {
    Rgb top;
    Rgb bottom;
    Rgb edge;  ///< The line under the title bar.
    Rgb text;
    Rgb idle_top;  ///< While the window is not the active one.
    Rgb idle_bottom;
};

/// An unknown tint is yellow.
const TintColors& title_tint(Tint tint);

/// The colour of a history lane. Six colours repeat in both directions.
Rgb lane_color(int lane);

}  // namespace quorvel::theme
