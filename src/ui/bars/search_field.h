#pragma once

#include "ui/core/frame.h"
#include "ui/core/text_field.h"

struct ImRect;

namespace quorvel::chrome {

/// The field between the tile of the chosen engine and a go button.
void draw_search_field(Frame& frame, TextField& field, const ImRect& box);

}  // namespace quorvel::chrome
