#pragma once

#include <optional>
#include <span>
#include <vector>

#include "app/windows/float_window.h"

namespace quorvel::app {

constexpr bool is_column(Dock dock)
{
    return dock == Dock::Left || dock == Dock::Right;
}

constexpr bool is_band(Dock dock)
{
    return dock == Dock::Top || dock == Dock::Bottom;
}

constexpr bool is_side_dock(Dock dock)
{
    return is_column(dock) || is_band(dock);
}

inline constexpr Dock kSideDocks[] = {Dock::Left, Dock::Right, Dock::Top, Dock::Bottom};

/// The least size of a dock at scale 1; it grows with the chrome, as the text in the dock does.
inline constexpr int kMinColumnWidth = 160;
inline constexpr int kMinBandHeight = 80;

/// The edges of a window, as bits; a corner has two.
inline constexpr unsigned kEdgeRight = 1;
inline constexpr unsigned kEdgeBottom = 2;
inline constexpr unsigned kEdgeLeft = 4;
inline constexpr unsigned kEdgeTop = 8;

/// The side dock across the centre from another.
Dock opposite_dock(Dock dock);

/// The edge of a side dock that faces the centre.
unsigned inner_edge(Dock dock);

/// The strip `gap` wide that lies beyond that edge of a rectangle in the dock.
Rect inner_gutter(Dock dock, const Rect& rect, int gap);

/// What a dock asks for, and what it must share the room with.
struct DockDemand {
    int wanted = 0;
    int minimum = 0;
    int room = 0;
    std::optional<int> opposite{};  ///< What the dock across from it wants of the same room.
};

/// The size that it gets: two docks that do not fit shrink in proportion, but never below the minimum.
int fitted_dock_size(const DockDemand& demand);

struct DockShare {
    float share = 1;
    bool shaded = false;
};

/// Divides `total` among the windows of a dock, and gives the boundaries from 0 on. A shaded one takes
/// `shaded_size`, if there is that much.
std::vector<int> dock_slices_shaded(std::span<const DockShare> shares, int total, int shaded_size);

}  // namespace quorvel::app
