/*
 * Puts a gallery page into a view from a locator whose cuts name a block, then the Gallery word,
 * then perhaps an item. The pictures under the block are collected in display order and made into
 * a derived document, and the view then either keeps its place on a refresh or starts afresh.
 */
#include "app/gallery/gallery_locator.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "app/hypertext/apply_locator.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/views/placement.h"
#include "layout/collection_view.h"

namespace quorvel::app {
namespace {

int item_named_by(const Selector& selector, const GalleryView& gallery)
{
    return selector.kind == SelectorKind::Item ? gallery_item_index(selector.value, gallery.items.size())
                                               : -1;
}

}  // namespace

void apply_gallery_locator(App& app, int view, Locator locator, bool refresh)
{
    Pane& pane = view_pane(app, view);
    const Document& doc = buf(app, pane.buffer).doc;
    const auto word = std::ranges::find(locator.cuts, SelectorKind::Gallery, &Selector::kind);
    // Without a Gallery word, find returns the end, so all cuts name the block and the grid is
    // shown.
    Locator shown{.cuts = {locator.cuts.begin(), word}};
    const NodeId block = resolve_for_view(app, pane, shown).cut;
    shown.cuts.push_back({SelectorKind::Gallery});

    // The old state is kept aside because a refresh may need its zoom and pan.
    const GalleryView old = std::exchange(pane.gallery, {});
    GalleryView& gallery = pane.gallery;
    gallery.buffer = pane.buffer;
    gallery.items = page_gallery_items(app, doc, block);
    if (locator.cuts.end() - word > 1) {
        const Selector& item = *std::next(word);
        gallery.current = item_named_by(item, gallery);
        if (gallery.current >= 0)
            shown.cuts.push_back({SelectorKind::Item, gallery_item_value(gallery.current)});
        else
            flash_status(app, "No such image: " + item.value);
    }
    // The point matters only to the grid, where it names the picture to scroll to.
    const int pointed = locator.point && gallery.current < 0 ? item_named_by(*locator.point, gallery) : -1;
    if (pointed >= 0)
        shown.point = locator.point;

    const std::string title = doc.meta.title.empty() ? "Images" : "Images: " + doc.meta.title;
    show_derived_document(app, pane, gallery_document(gallery.items, title, &gallery.cells),
                          std::move(shown));
    if (refresh && old.buffer == pane.buffer) {
        // Zoom and pan carry over only for the same item number. A drag does not carry over, so a
        // refresh ends it.
        if (old.current == gallery.current) {
            gallery.zoom = old.zoom;
            gallery.pan_x = old.pan_x;
            gallery.pan_y = old.pan_y;
        }
        return;
    }
    restart_view(app, pane);
    // The cells were filled by gallery_document above, one for each item.
    if (pointed >= 0)
        scroll_place_to_top(app, pane, {gallery.cells[static_cast<std::size_t>(pointed)]});
}

std::vector<GalleryItem> page_gallery_items(App& app, const Document& doc, NodeId node)
{
    const std::vector<GalleryItem> items = gallery_items(doc, node);
    const auto chosen = app.collection_views.find(node);
    if (doc.get(node).kind != NodeKind::Collection || chosen == app.collection_views.end() ||
        chosen->second.sort == CollectionSort::Document)
        return items;

    std::vector<GalleryItem> sorted;
    for (const CollectionItem& tile : collection_items(doc, node, chosen->second.sort))
        if (const int index = gallery_index_of(items, tile.image); index >= 0)
            sorted.push_back(items[static_cast<std::size_t>(index)]);
    // Pictures that no sorted tile names follow in document order: items a, b, c, d with tiles c,
    // a give c, a, b, d.
    for (const GalleryItem& item : items)
        if (gallery_index_of(sorted, item.url) < 0)
            sorted.push_back(item);
    return sorted;
}

}  // namespace quorvel::app
