/*
 * Lays a collection out either as plain blocks, one below the other, or as picture tiles in a list
 * or grid. The view, taken from the request or else from the collection itself, decides which. For
 * tiles, one set of measures is worked out up front and shared, then each item gets a picture
 * centred in its room and a label beside or below it. The running y is the lowest bottom reached
 * so far, and the next row starts from it.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "document/tree_walk.h"
#include "layout/blocks/blocks.h"
#include "layout/engine/pictures.h"
#include "layout/text/composed_text.h"
#include "layout/text/paragraph.h"

namespace quorvel::flow {
namespace {

constexpr double kTileGap = 12;
constexpr double kMinThumb = 48;
constexpr double kLabelGap = 4;
constexpr double kListLabelDrop = 2;

/// The measures that all tiles of a collection share.
struct Tiling {
    bool list = false;
    // Stays 1 for a list, so that every item begins a row; it must never be 0, since the item's
    // index is divided by it.
    std::size_t columns = 1;
    double gap = 0;
    double tile_width = 0;
    Size picture{};  ///< The room for a picture.
};

// A view given in the request for this collection wins over the collection's own default; the
// request may carry no views at all.
CollectionView view_of(const Pass& pass, const NodeView& collection)
{
    const CollectionViews* views = pass.request.collection_views;
    return views && views->contains(collection.id) ? views->at(collection.id)
                                                   : default_collection_view(collection);
}

Tiling tiling_for(const Pass& pass, CollectionView view, std::size_t items, double width)
{
    const double gap = pass.scaled(kTileGap);
    if (view.mode == CollectionMode::List) {
        const double thumb = pass.scaled(std::max(view.thumb_size / 2, kMinThumb));
        return {.list = true, .gap = gap, .tile_width = width, .picture = {thumb, thumb}};
    }
    const double thumb = pass.scaled(std::max(view.thumb_size, kMinThumb));
    // n tiles need n - 1 gaps, hence the gap added to the width: at width 500, gap 12 and thumb
    // 100, 512 / 112 gives 4 columns of (500 - 36) / 4 = 116. Two items would get 2 columns of
    // 244. The floor of 1 covers a narrow column and an empty collection.
    const double columns =
        std::max(std::min(std::floor((width + gap) / (thumb + gap)), static_cast<double>(items)), 1.0);
    const double tile_width = (width - (columns - 1) * gap) / columns;
    return {.columns = static_cast<std::size_t>(columns),
            .gap = gap,
            .tile_width = tile_width,
            .picture = {tile_width, thumb}};
}

void place_tile_picture(Pass& pass, NodeId collection, const CollectionItem& item, Size room, double x,
                        double y)
{
    const int thumb = static_cast<int>(std::max(room.w, room.h));
    Size size = room;
    if (const auto own = thumbnail_size(pass, item.src, thumb)) {
        // The smaller ratio keeps the picture's proportions: 200 by 100 in a room of 116 by 100
        // becomes 116 by 58. A picture of unknown size takes the whole room.
        const double fit = std::min(room.w / own->w, room.h / own->h);
        size = {own->w * fit, own->h * fit};
    }
    const LayoutBox box{item.image, x + (room.w - size.w) / 2, y + (room.h - size.h) / 2, size.w, size.h};
    PositionedImage& image = add_picture(pass, box, item.src);
    image.thumb = thumb;
    image.owner = collection;
}

double layout_tile_label(Pass& pass, const CollectionItem& item, Column column, double y)
{
    // A caption of the item's own wins over its label; with neither, y comes back unchanged and
    // the label takes no height.
    if (const NodeId caption = first_child_of_kind(pass.doc, item.node, NodeKind::Caption);
        caption != kNoNode)
        return layout_role_text(pass, pass.doc.get(caption), BlockRole::Caption, column, y);
    if (item.image == kNoNode || item.label.empty())
        return y;
    ComposedText text(item.image);
    text.add_words(item.label, InlineKind::Em);
    return text.lay_out(pass, BlockRole::Caption, column, y);
}

double layout_tile(Pass& pass, NodeId collection, const CollectionItem& item, const Tiling& tiling, double x,
                   double top)
{
    if (item.image != kNoNode)
        place_tile_picture(pass, collection, item, tiling.picture, x, top);

    const Column tile{x, tiling.tile_width};
    const double picture_bottom = top + tiling.picture.h;
    // Keeps the centring set for grid labels from reaching what is laid out after this tile.
    const ScopeGuard guard(pass);
    double label_bottom = 0;
    if (tiling.list) {
        const Column beside = tile.indented(tiling.picture.w + tiling.gap);
        label_bottom = layout_tile_label(pass, item, wide_enough_or(beside, {beside.x, kMinTextWidth}),
                                         top + kListLabelDrop);
    } else {
        pass.scope.line_align = BlockAlign::Center;
        label_bottom = layout_tile_label(pass, item, tile, picture_bottom + pass.scaled(kLabelGap));
    }
    // A label that ends above the picture's bottom, as a short one in a list may, must not shorten
    // the tile.
    return pass.add_box(item.node, tile, top, std::max(label_bottom, picture_bottom));
}

double layout_tiles(Pass& pass, const NodeView& collection, CollectionView view, Column column, double y)
{
    // Children that are neither images nor figures go above all the tiles, wherever they stand
    // among the children.
    for (NodeId id : collection.children) {
        if (const NodeKind kind = pass.doc.get(id).kind; kind != NodeKind::Image && kind != NodeKind::Figure)
            y = layout_node(pass, id, column, y);
    }
    const std::vector<CollectionItem> items = collection_items(pass.doc, collection.id, view.sort);
    const Tiling tiling = tiling_for(pass, view, items.size(), column.width);
    double row_top = y;
    for (std::size_t index = 0; index < items.size(); ++index) {
        const std::size_t place = index % tiling.columns;
        // By now y is the bottom of the tallest tile of the row before, so rows never overlap; the
        // first row takes no gap.
        if (place == 0 && index > 0)
            row_top = y + tiling.gap;
        const double x = column.x + place * (tiling.tile_width + tiling.gap);
        y = std::max(y, layout_tile(pass, collection.id, items[index], tiling, x, row_top));
    }
    return y;
}

}  // namespace

double layout_collection(Pass& pass, const NodeView& node, Column column, double y)
{
    const CollectionView view = view_of(pass, node);
    const double top = y + pass.space_before(BlockRole::Figure);
    // Full view keeps the children's order and ignores the view's sort.
    y = view.mode == CollectionMode::Full ? layout_each(pass, node.children, column, top)
                                          : layout_tiles(pass, node, view, column, top);
    return pass.add_box(node.id, column, top, y + pass.space_after(BlockRole::Figure));
}

}  // namespace quorvel::flow
