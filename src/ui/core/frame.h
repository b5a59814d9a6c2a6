#pragma once

#include <cmath>
#include <string_view>

#include "ui/core/ui_command.h"

namespace quorvel {
struct UiFrameResult;
struct UiState;
}  // namespace quorvel

namespace quorvel::chrome {

class IconSet;
class KeptBookmarkTree;

/// The modifiers at the last press of Enter, which may be up again by the time a field reports it.
struct EnterModifiers {
    bool shift = false;
    bool ctrl = false;
};

/// What every bar, menu and panel is given for one frame.
struct Frame {
    const UiState& state;
    UiFrameResult& result;
    const IconSet& icons;
    float scale = 1;
    EnterModifiers enter{};
    KeptBookmarkTree* bookmark_tree = nullptr;  ///< The bookmarks' tree that the menus keep between frames.

    /// A design length at the UI scale.
    float px(float length) const { return length * scale; }
    float whole_px(float length) const { return std::round(px(length)); }

    /// Whether this frame already has its command.
    bool chosen() const;

    /// Makes this the frame's command, in place of any earlier one.
    void choose(UiCommand command, std::string_view arg = {});

    /// Makes this the frame's command unless it has one.
    void offer(UiCommand command, std::string_view arg = {});
};

}  // namespace quorvel::chrome
