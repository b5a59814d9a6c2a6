#pragma once

#include <string>

#include "document/node.h"

namespace quorvel {

/// One picture of a page's gallery.
struct GalleryItem {
    std::string url;  ///< What the gallery opens; no two items of a page share it.
    std::string src;  ///< What the page shows.
    std::string caption;
    NodeId node = kNoNode;  ///< Where it was found.
};

}  // namespace quorvel
