/*
 * Turns a collection's children into tiles and reads its summary as the display mode it asks for.
 * A direct image child becomes a tile that is its own image, a figure is searched for its caption
 * and first image, and children of other kinds give no tile. Sorting comes last, on the finished
 * tiles, so document order is simply the order of collection.
 */
#include "layout/collection_view.h"

#include <algorithm>
#include <string_view>

#include "document/text_queries.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

CollectionItem figure_item(const Document& doc, const NodeView& figure)
{
    CollectionItem item{.node = figure.id};
    for (NodeId id : figure.children) {
        const NodeView child = doc.get(id);
        if (child.kind == NodeKind::Caption) {
            item.label = plain_text(child);
        } else if (child.kind == NodeKind::Image && item.image == kNoNode) {
            item.image = id;
            item.src = child.src().str();
            // Alternative text only fills an empty label, while a caption overwrites it, so a
            // caption with text wins whether it stands before or after the image.
            if (item.label.empty())
                item.label = child.alt().str();
        }
    }
    return item;
}

std::string_view file_name(const CollectionItem& item)
{
    return after_last(after_last(item.src, '/'), '\\');
}

}  // namespace

CollectionView default_collection_view(const NodeView& collection)
{
    if (equals_ci(collection.summary(), "list"))
        return {.mode = CollectionMode::List};
    if (equals_ci(collection.summary(), "full"))
        return {.mode = CollectionMode::Full};
    return {};
}

std::vector<CollectionItem> collection_items(const Document& doc, NodeId collection, CollectionSort sort)
{
    std::vector<CollectionItem> items;
    for (NodeId id : doc.get(collection).children) {
        const NodeView child = doc.get(id);
        if (child.kind == NodeKind::Image)
            items.push_back({id, id, child.src(), child.alt()});
        else if (child.kind == NodeKind::Figure)
            items.push_back(figure_item(doc, child));
    }
    // Descending order swaps the operands instead of reversing the result, so names that compare
    // equal keep their document order both ways.
    if (sort == CollectionSort::Name)
        std::ranges::stable_sort(items, less_ci, file_name);
    else if (sort == CollectionSort::NameDescending)
        std::ranges::stable_sort(
            items, [](auto a, auto b) { return less_ci(b, a); }, file_name);
    return items;
}

}  // namespace quorvel
