#pragma once

#include "ui/core/frame.h"

struct ImRect;

namespace quorvel {
struct UiTab;
}

namespace quorvel::chrome {

enum class TabLook { Plain, Hovered, Current };

/// Paints the shape of a tab, in the colours of what it holds.
void draw_tab_face(const Frame& frame, const UiTab& tab, const ImRect& rect, TabLook look);

}  // namespace quorvel::chrome
