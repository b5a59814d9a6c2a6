#pragma once

#include "ui/core/frame.h"

namespace quorvel::chrome {

struct ScreenKeyboard {
    bool shift = false;
};

/// The keys along the bottom of the window that type into the focused document.
void screen_keyboard(Frame& frame, ScreenKeyboard& keyboard);

}  // namespace quorvel::chrome
