#pragma once

#include "ui/core/frame.h"

namespace quorvel::chrome {

/// The editing buttons and menus above each view that has them.
void draw_edit_bars(Frame& frame);

}  // namespace quorvel::chrome
