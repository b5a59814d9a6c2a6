#pragma once

#include "ui/core/frame.h"

namespace quorvel::chrome {

/// The panel of the Gemini servers whose certificates have been seen.
void certificates_panel(Frame& frame);

}  // namespace quorvel::chrome
