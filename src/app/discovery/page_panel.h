#pragma once

#include "document/document.h"

namespace quorvel::app {

struct App;

/// How many regions of a document are navigation.
int page_nav_regions(const Document& doc);

/// Whether the panel has something to show for the focused page.
bool page_has_navigation(App& app);

}  // namespace quorvel::app
