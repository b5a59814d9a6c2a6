#pragma once

#include <cstdint>
#include <optional>

#include <imgui.h>

#include "ui/core/frame.h"

namespace quorvel::chrome {

/// A tab that the left button is holding. It outlasts the commands that the drag itself sends.
struct TabDrag {
    std::uint32_t id = 0;
    ImVec2 pointer;
    bool torn = false;  ///< It has left the strip.
};

struct TabStrip {
    float scroll = 0;
    std::optional<std::uint32_t> revealed_tab;  ///< The current tab when it was last scrolled into view.
    std::optional<TabDrag> drag;
};

/// The row of tabs under the tool bar. Adds its height to `top_height`.
void draw_tab_strip(Frame& frame, TabStrip& strip);

}  // namespace quorvel::chrome
