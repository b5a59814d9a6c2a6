#pragma once

#include <string>
#include <string_view>

#include "document/document.h"
#include "document/node.h"

namespace quorvel {

/// One picture of a page's gallery.
struct GalleryItem {
    std::string url;  ///< What the gallery opens; no two items of a page share it.
    std::string src;  ///< What the page shows.
    std::string caption;
    NodeId node = kNoNode;  ///< Where it was found.
};

/// Whether the address names a picture that can be fetched.
bool is_image_address(std::string_view address);

/// A page that shows just that picture.
Document image_url_document(std::string_view address);

}  // namespace quorvel
