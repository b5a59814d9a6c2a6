#pragma once

#include <cstdint>
#include <vector>

#include "foundation/rect.h"

namespace quorvel::app {

enum class TileAxis : std::uint8_t { Columns, Rows };

/// A leaf that shows a view, or a split between two other nodes.
struct TileNode {
    int view = -1;  ///< Negative for a split.
    int first = -1;
    int second = -1;
    TileAxis axis = TileAxis::Columns;
    float ratio = 0.5f;  ///< The first child's share of what the gutter leaves.
};

struct TilePlace {
    int view = 0;
    Rect rect;
};

struct TileDivider {
    int node = 0;
    TileAxis axis = TileAxis::Columns;
    Rect rect;
};

/// The rectangles of a tree, in its order.
struct TileGeometry {
    std::vector<TilePlace> tiles;
    std::vector<TileDivider> dividers;
};

struct TileTree {
    std::vector<TileNode> nodes;  ///< The root comes first.

    /// Appends the rectangles of a subtree that fills `area`. Their sizes may be 0.
    void calculate(int node, Rect area, int gutter, TileGeometry& out) const;
};

}  // namespace quorvel::app
