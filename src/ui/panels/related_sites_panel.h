#pragma once

#include "ui/core/frame.h"

namespace quorvel::chrome {

/// The panel of the web sites that are similar to the page's.
void related_sites_panel(Frame& frame);

}  // namespace quorvel::chrome
