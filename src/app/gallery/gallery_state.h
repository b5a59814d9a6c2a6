#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/shell/ids.h"
#include "document/gallery_items.h"
#include "layout/collection_view.h"
#include "typeset/sdl_handles.h"

namespace quorvel::app {

/// The gallery of a view. It counts only while the view shows the gallery page made for `buffer`.
struct GalleryView {
    BufferId buffer = kNoBuffer;
    std::vector<GalleryItem> items;
    std::vector<NodeId> cells;  ///< The node of each item in the gallery page.
    int current = -1;           ///< The item shown alone; -1 while the grid is shown.
    float zoom = 0;             ///< 0 fits the picture to the view.
    float pan_x = 0;            ///< From the centre of the picture area, in window pixels.
    float pan_y = 0;
    bool dragging = false;
    int drag_x = 0;
    int drag_y = 0;
};

struct CollectionState {
    CollectionViews collection_views;
    NodeId collection_target = kNoNode;  ///< The collection under the last right click.
    /// The soft light at the top, left and right edges of a picture, made when first needed.
    std::array<TextureHandle, 3> gallery_glow;
};

}  // namespace quorvel::app
