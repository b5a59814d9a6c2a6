#pragma once

#include "ui/core/frame.h"

namespace quorvel::chrome {

/// Fills the open menu with what can be done at the place in a page that was clicked.
void page_context_items(Frame& frame);

}  // namespace quorvel::chrome
