#pragma once

#include <string>

#include "ui/core/frame.h"

namespace quorvel::chrome {

/// Draws the row of menus at the top of the window. It opens the one titled `requested`, and clears that.
void menu_bar(Frame& frame, std::string& requested);

}  // namespace quorvel::chrome
