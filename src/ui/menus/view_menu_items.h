#pragma once

#include "ui/core/frame.h"

// Entries for how a page is set, which several menus share. Each draws into the menu that is open.
namespace quorvel::chrome {

void fill_line_spacing_items(Frame& frame);
void fill_margins_items(Frame& frame);
void fill_measure_items(Frame& frame);

/// The submenus "Style sheet", "Colours" and "Fonts". The sheet under the pointer is previewed.
void fill_style_menus(Frame& frame);

}  // namespace quorvel::chrome
