/*
 * Divides an area among the leaves of a tile tree by recursion, each split cutting its area into
 * first child, gutter and second child, which together fill its length.
 */
#include "app/views/tile_tree.h"

#include <algorithm>
#include <cmath>

namespace quorvel::app {
namespace {

constexpr int kMinColumnWidth = 120;
constexpr int kMinRowHeight = 100;

int first_length(const TileNode& split, int space)
{
    // With less than two pixels the clamp below would have its bounds crossed, which is undefined.
    if (space <= 1)
        return space;
    const int comfortable = split.axis == TileAxis::Columns ? kMinColumnWidth : kMinRowHeight;
    // Of 300 columns a ratio of 0.1 gives 120, not 30; of 200, too few for two minimums, it gives
    // 20.
    const int least = space >= 2 * comfortable ? comfortable : 1;
    return std::clamp(static_cast<int>(std::lround(static_cast<float>(space) * split.ratio)), least,
                      space - least);
}

}  // namespace

void TileTree::calculate(int node, Rect area, int gutter, TileGeometry& out) const
{
    const TileNode& tile = nodes[node];
    if (tile.view >= 0) {
        out.tiles.push_back({tile.view, area});
        return;
    }
    const bool columns = tile.axis == TileAxis::Columns;
    const auto slice = [&](int offset, int size) {
        return columns ? Rect{area.x + offset, area.y, size, area.h}
                       : Rect{area.x, area.y + offset, area.w, size};
    };
    const int length = columns ? area.w : area.h;
    // The gutter shrinks before the children vanish: a length of 5 with a gutter of 8 leaves a gap
    // of 3 and a pixel each.
    const int gap = std::min(gutter, std::max(0, length - 2));
    const int space = std::max(0, length - gap);
    const int first = first_length(tile, space);

    out.dividers.push_back({node, tile.axis, slice(first, gap)});
    calculate(tile.first, slice(0, first), gutter, out);
    calculate(tile.second, slice(first + gap, space - first), gutter, out);
}

}  // namespace quorvel::app
