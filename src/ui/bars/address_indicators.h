#pragma once

#include <imgui.h>

#include "ui/core/frame.h"
#include "ui/core/settings_fields.h"

// The small buttons at the end of the address bar, one for each thing that the page offers.
namespace quorvel::chrome {

float address_indicators_width(const Frame& frame);

/// Draws them in a row that begins at `corner`, on the top edge of the bar.
void draw_address_indicators(Frame& frame, LanguagesField& languages, ImVec2 corner);

}  // namespace quorvel::chrome
