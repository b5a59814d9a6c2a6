#pragma once

#include "ui/core/frame.h"

namespace quorvel::chrome {

/// The page, mode and zoom controls above each page viewer. All choose `UiCommand::SheetCommand`.
void draw_sheet_bars(Frame& frame);

}  // namespace quorvel::chrome
