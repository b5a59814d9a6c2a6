#pragma once

#include <optional>
#include <string>
#include <utility>

#include "ui/core/ui_command.h"

namespace quorvel {

/// All that one frame of the chrome has to tell the application.
struct UiFrameResult {
    UiCommand command = UiCommand::None;
    std::string arg{};
    float top_height = 0;       ///< Of the menu bar and the tool bars; the panes begin below.
    float keyboard_height = 0;  ///< Of the on-screen keyboard; 0 while it is hidden.
    bool dock_drag = false;     ///< A tab is being dragged out of the tab strip.
    int hover_block = -1;       ///< The entry of `UiState::context_blocks` under the pointer, if any.
    int focus_view = -1;        ///< The view to focus before the command runs, if any.
    /// Something that the chrome shows is still being worked out, a slice a frame, and the next frame should
    /// come soon.
    bool settling = false;

    /// The command that would apply the style under the pointer, and that style's name.
    std::optional<std::pair<UiCommand, std::string>> style_preview{};
};

}  // namespace quorvel
