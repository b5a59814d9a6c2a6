/*
 * Connects the picture collections of a page with the gallery. A click goes through
 * click_collection_card to open_card, which follows the card's link or has show_in_gallery look
 * for the picture among the page's gallery items. A right click leaves its collection in
 * app.collection_target, which current_collection prefers to the one around the caret, and
 * collection_command acts on the result. The layout's images carry the nodes of their card and
 * collection, so these functions need a layout that belongs to the view's document.
 */
#include "app/gallery/collection_blocks.h"

#include <algorithm>
#include <ranges>
#include <utility>
#include <vector>

#include "app/gallery/gallery_locator.h"
#include "app/gallery/gallery_view.h"
#include "app/hypertext/view_address.h"
#include "app/navigation/link_resolution.h"
#include "app/navigation/open_address.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/document_loading.h"
#include "app/shell/status_message.h"
#include "app/views/pane.h"
#include "app/views/scrolling.h"
#include "app/views/view_places.h"
#include "app/views/view_slots.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "hypertext/block_selectors.h"

namespace quorvel::app {
namespace {

/// How deep a walk towards the root may go before the tree is taken to be broken.
constexpr int kMaxDepth = 100'000;

// The edges belong to the image, so a point where two images touch lies in both; callers try them
// in layout order.
bool holds(const PositionedImage& image, float x, double y)
{
    return x >= image.x && x <= image.x + image.w && y >= image.y && y <= image.y + image.h;
}

/// The nearest collection at or above a node, or none.
NodeId enclosing_collection(const Document& doc, NodeId node)
{
    for (int depth = 0; node != kNoNode && depth < kMaxDepth; ++depth) {
        // The id may have been remembered from another page, so it is looked up before it is read.
        if (!doc.has(node))
            return kNoNode;
        const NodeView here = doc.get(node);
        if (here.kind == NodeKind::Collection)
            return node;
        node = here.parent;
    }
    return kNoNode;
}

// The selectors that stand before the gallery one: cuts of A, Gallery, B give A alone. Without a
// gallery selector all of them are returned.
std::vector<Selector> gallery_scope(const Pane& pane)
{
    const auto& cuts = pane.locator.cuts;
    const auto gallery = std::ranges::find(cuts, SelectorKind::Gallery, &Selector::kind);
    return {cuts.begin(), gallery};
}

bool show_in_gallery(App& app, int view, NodeId scope, NodeId item_node, const std::string& address)
{
    const Document& doc = doc_of(app, app.panes[view]);
    const std::vector<GalleryItem> entries = page_gallery_items(app, doc, scope);
    // The node is tried first because it tells apart two cards with the same picture, which an
    // address cannot. The address serves when there is no node or it is not among the entries.
    int index = item_node != kNoNode ? gallery_index_of(entries, item_node) : -1;
    if (index < 0 && !address.empty())
        index = gallery_index_of(entries, std::string_view(address));
    if (index < 0)
        return false;
    // Left empty when there is no scope, which makes the gallery that of the whole page.
    std::vector<Selector> cuts;
    if (scope != kNoNode)
        cuts.push_back(node_selector(doc, scope, &app.panes[view].anchors));
    open_gallery_item(app, view, std::move(cuts), index);
    return true;
}

// Links with an empty address are passed over. The result points into the node's spans and must
// not be used once the document changes.
const InlineSpan* first_link(NodeView node)
{
    const auto link = std::ranges::find_if(node.spans, [](const InlineSpan& span) {
        return span.kind == InlineKind::Link && !span.href().view().empty();
    });
    return link == node.spans.end() ? nullptr : &*link;
}

/// Follows a card's link as any link of the view's page is followed, so that relative ones start beside it.
void follow_card_link(App& app, int view, const std::string& href)
{
    const LinkTarget target = resolve_link(app, view, href);
    switch (target.kind) {
    case LinkKind::None: break;
    case LinkKind::Anchor: {
        Pane& pane = app.panes[view];
        // Both ends of the selection are the same, so the jump leaves a caret and no selected
        // text.
        pane.sel = {target.caret, target.caret};
        scroll_caret_into_view(app, pane);
        break;
    }
    // The fragment comes separately from the address here and is joined on again, so that the
    // place in the page is not lost.
    case LinkKind::Local: navigate_to_url(app, target.address + target.fragment); break;
    case LinkKind::Remote:
    case LinkKind::External: navigate_to_url(app, target.address); break;
    }
}

// A link to a picture opens the gallery and any other link is followed; a card without a link
// needs a thumbnail to open. False leaves the click to the caller.
bool open_card(App& app, int view, const PositionedImage& image)
{
    const Document& doc = doc_of(app, app.panes[view]);
    const NodeView card = doc.get(image.node);
    if (const InlineSpan* link = first_link(card)) {
        // Held as a string of its own, since following it may replace the document that the link
        // lies in.
        const std::string href = link->href().str();
        if (is_image_url(href) && may_be_image(href))
            return show_in_gallery(app, view, image.owner, image.node, card.src().str());
        follow_card_link(app, view, href);
        return true;
    }
    if (image.thumb > 0)
        return show_in_gallery(app, view, image.owner, image.node, card.src().str());
    return false;
}

// A word changes one of the three settings and leaves the others: "large" sets the tile size but
// neither mode nor order. The comma makes the answer true whatever value was assigned.
bool apply_word(CollectionView& settings, const std::string& word)
{
    static constexpr std::pair<std::string_view, CollectionMode> kModes[] = {
        {"grid", CollectionMode::Grid}, {"list", CollectionMode::List}, {"full", CollectionMode::Full}};
    static constexpr std::pair<std::string_view, float> kSizes[] = {
        {"small", kSmallTile}, {"medium", kMediumTile}, {"large", kLargeTile}};
    static constexpr std::pair<std::string_view, CollectionSort> kSorts[] = {
        {"sort-doc", CollectionSort::Document},
        {"sort-name", CollectionSort::Name},
        {"sort-name-desc", CollectionSort::NameDescending}};
    for (const auto& [name, mode] : kModes)
        if (word == name)
            return settings.mode = mode, true;
    for (const auto& [name, size] : kSizes)
        if (word == name)
            return settings.thumb_size = size, true;
    for (const auto& [name, sort] : kSorts)
        if (word == name)
            return settings.sort = sort, true;
    return false;
}

void view_collection(App& app, NodeId collection)
{
    Pane& pane = focused_pane(app);
    // Inside a gallery the collection passed in is not used: the first picture opens in the
    // gallery's own scope.
    if (const GalleryView* gallery = pane_gallery(pane)) {
        if (gallery->items.empty())
            flash_status(app, "No images");
        else
            open_gallery_item(app, app.focus, gallery_scope(pane), 0);
        return;
    }
    const Document& doc = doc_of(app, pane);
    if (page_gallery_items(app, doc, collection).empty()) {
        flash_status(app, "Collection has no images");
        return;
    }
    open_gallery_item(app, app.focus, {node_selector(doc, collection, &pane.anchors)}, 0);
}

}  // namespace

NodeId current_collection(App& app)
{
    const Pane& pane = focused_pane(app);
    const Document& doc = doc_of(app, pane);
    // Getting the same node back proves that it exists in this document and is a collection. A
    // target left from another page usually fails this, and the caret decides.
    if (app.collection_target != kNoNode &&
        enclosing_collection(doc, app.collection_target) == app.collection_target)
        return app.collection_target;
    return enclosing_collection(doc, pane.sel.active.node);
}

void note_collection_target(App& app, int view, float x, float y)
{
    // Cleared first, so that a click beside all collections does not leave the previous target in
    // force.
    app.collection_target = kNoNode;
    const Pane& pane = app.panes[view];
    for (const PositionedImage& image : pane.layout.images) {
        // Images are placed from the top of the page, the point from the top of the view: y 40
        // with 600 scrolled away is tested as 640.
        if (image.owner != kNoNode && holds(image, x, y + pane.scroll_y)) {
            app.collection_target = image.owner;
            return;
        }
    }
}

bool click_collection_card(App& app, int view, float x, float y)
{
    Pane& pane = app.panes[view];
    for (const PositionedImage& image : pane.layout.images) {
        if (image.in_link || !holds(image, x, y + pane.scroll_y))
            continue;
        if (const GalleryView* gallery = pane_gallery(pane)) {
            const auto cell = std::ranges::find(gallery->cells, image.node);
            if (cell == gallery->cells.end())
                return false;
            // Cells and items run in the same order, so the position of the cell serves as the
            // index of the picture.
            open_gallery_item(app, view, gallery_scope(pane),
                              static_cast<int>(cell - gallery->cells.begin()));
            return true;
        }
        // open_card reads the node, so an image whose node is not in the document is skipped.
        if (!doc_of(app, pane).has(image.node))
            continue;
        if (open_card(app, view, image))
            return true;
    }
    return false;
}

bool open_link_image(App& app, int view, const std::string& address)
{
    if (!is_image_url(address) || !may_be_image(address))
        return false;
    // On a page with a base address, only links that begin with http, in either case, are taken
    // here.
    if (!link_base_url(app, view).empty() && !starts_with_ci(address, "http"))
        return false;
    if (!pane_gallery(app.panes[view]) && show_in_gallery(app, view, kNoNode, kNoNode, address))
        return true;
    // A picture that the page's gallery does not hold can still be opened by itself in this view.
    if (!is_image_address(address))
        return false;
    focus_view(app, view);
    return navigate_pane(app, view, address);
}

void collection_command(App& app, const std::string& word)
{
    const NodeId collection = current_collection(app);
    if (collection == kNoNode) {
        flash_status(app, "Not in a collection");
        return;
    }
    if (word == "view") {
        view_collection(app, collection);
        return;
    }
    const Document& doc = doc_of(app, focused_pane(app));
    // Settings made earlier are kept; the defaults are entered only for a collection that has none
    // yet.
    auto [entry, made] =
        app.collection_views.try_emplace(collection, default_collection_view(doc.get(collection)));
    if (!apply_word(entry->second, word))
        return;
    keep_views_afresh(app);
    // The settings are shared by all views, so another pane may show this collection too, and
    // heights remembered from the old layout would be wrong there as well.
    for (Pane& pane : app.panes)
        pane.height_hints.clear();
    app.relayout = true;
}

}  // namespace quorvel::app
