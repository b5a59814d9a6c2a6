#pragma once

#include "ui/core/frame.h"

namespace quorvel::chrome {

/// The panel that tells about what is under the pointer.
void context_panel(Frame& frame);

}  // namespace quorvel::chrome
