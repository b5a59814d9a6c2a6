#pragma once

#include "ui/core/frame.h"

namespace quorvel::chrome {

/// The dialog that asks whether to download a file, and where to.
void download_prompt(Frame& frame);

}  // namespace quorvel::chrome
