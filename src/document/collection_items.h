#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "document/document.h"

// The messages and articles of a feed, listing or thread, known by keys that hold from one fetch to the next.

namespace quorvel {

struct ItemKey {
    /// "id:" and the item's label; "link:" and its first link if the label is missing or only a serial such
    /// as "e12"; "text:" and its opening text for a serial without a link.
    std::string key;
    NodeId node = kNoNode;

    bool operator==(const ItemKey&) const = default;
};

/// The first items that have a key, in node order and each key once: `limit` of them, but at least one.
std::vector<ItemKey> collection_item_keys(const Document& doc, std::size_t limit);

/// The items of `new_doc` that `old_doc` lacks. None when they share no item: they are then unrelated.
std::vector<NodeId> fresh_items(const Document& old_doc, const Document& new_doc);

}  // namespace quorvel
