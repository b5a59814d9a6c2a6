#pragma once

#include <vector>

#include "document/document.h"
#include "document/gallery_items.h"
#include "hypertext/locator.h"

namespace quorvel::app {

struct App;

/// Makes a view show the gallery that a locator names. `refresh` is for one that it already shows.
void apply_gallery_locator(App& app, int view, Locator locator, bool refresh);

/// The pictures under a block, in the order in which they are shown.
std::vector<GalleryItem> page_gallery_items(App& app, const Document& doc, NodeId node);

}  // namespace quorvel::app
