#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"

namespace quorvel {

/// One picture of a page's gallery.
struct GalleryItem {
    std::string url;  ///< What the gallery opens; no two items of a page share it.
    std::string src;  ///< What the page shows.
    std::string caption;
    NodeId node = kNoNode;  ///< Where it was found.

    bool operator==(const GalleryItem&) const = default;
};

/// The pictures that a block shows, links to or names in its text; `kNoNode` is the whole document.
std::vector<GalleryItem> gallery_items(const Document& doc, NodeId root);

/// The index of the first item found in a node, or with an address; -1 for none.
int gallery_index_of(std::span<const GalleryItem> items, NodeId node);
int gallery_index_of(std::span<const GalleryItem> items, std::string_view address);

/// Between an index and the number, counted from 1, that a locator carries. -1 for a number out of range.
int gallery_item_index(std::string_view text, std::size_t count);
std::string gallery_item_value(int index);

/// The grid of these pictures. `image_nodes` receives the node of each.
Document gallery_document(std::span<const GalleryItem> items, std::string_view title,
                          std::vector<NodeId>* image_nodes = nullptr);

/// Whether the address names a picture that can be fetched.
bool is_image_address(std::string_view address);

/// A page that shows just that picture.
Document image_url_document(std::string_view address);

}  // namespace quorvel
