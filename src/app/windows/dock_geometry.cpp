/*
 * Does the arithmetic of the docks: their edges and gutters, the size one gets beside its
 * opposite, and the slices its windows get. It keeps no state, so results depend on the arguments
 * alone. The edge functions expect a side dock and treat any other value as the bottom one.
 */
#include "app/windows/dock_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quorvel::app {

Dock opposite_dock(Dock dock)
{
    if (is_column(dock))
        return dock == Dock::Left ? Dock::Right : Dock::Left;
    return dock == Dock::Top ? Dock::Bottom : Dock::Top;
}

unsigned inner_edge(Dock dock)
{
    if (is_column(dock))
        return dock == Dock::Left ? kEdgeRight : kEdgeLeft;
    return dock == Dock::Top ? kEdgeBottom : kEdgeTop;
}

Rect inner_gutter(Dock dock, const Rect& rect, int gap)
{
    if (is_column(dock))
        return {dock == Dock::Left ? rect.right() : rect.x - gap, rect.y, gap, rect.h};
    return {rect.x, dock == Dock::Top ? rect.bottom() : rect.y - gap, rect.w, gap};
}

int fitted_dock_size(const DockDemand& demand)
{
    const std::int64_t own = std::max(demand.minimum, demand.wanted);
    std::int64_t room = demand.room;
    if (demand.opposite) {
        // With room for 600, a wish for 500 against 300 gives 500 * 600 / 800 = 375, and the other
        // dock gets 225. The 64-bit type keeps the product from overflowing.
        const std::int64_t both = own + std::max(demand.minimum, *demand.opposite);
        if (room < both)
            room = own * room / both;
    }
    // `own` is never below the minimum, so the bounds are in order. If the room is smaller than
    // the minimum, the minimum wins.
    return static_cast<int>(std::clamp<std::int64_t>(room, demand.minimum, own));
}

std::vector<int> dock_slices_shaded(std::span<const DockShare> shares, int total, int shaded_size)
{
    const auto weight = [](const DockShare& entry) -> double {
        // A shaded window gets a strip instead of a share. A share that is zero, negative or not
        // finite counts as 1.
        if (entry.shaded)
            return 0;
        return std::isfinite(entry.share) && entry.share > 0 ? entry.share : 1;
    };
    total = std::max(total, 0);
    const auto shaded_count = static_cast<int>(std::ranges::count_if(shares, &DockShare::shaded));
    // Strips never exceed the total: three of 25 in a length of 50 become 16 each.
    const int strip = shaded_count > 0 ? std::clamp(shaded_size, 0, total / shaded_count) : 0;
    const int rest = total - shaded_count * strip;

    double sum = 0;
    for (const DockShare& entry : shares)
        sum += weight(entry);

    // Rounding the running sum, rather than each slice, makes the slices add up exactly.
    std::vector<int> boundaries{0};
    double running = 0;
    int strips = 0;
    for (const DockShare& entry : shares) {
        running += weight(entry);
        strips += entry.shaded ? strip : 0;
        // Three equal shares of 100 give the boundaries 0, 33, 67 and 100. If all are shaded, the
        // sum is 0 and the rest stays undivided.
        const int open = sum > 0 ? static_cast<int>(std::lround(running * rest / sum)) : 0;
        boundaries.push_back(strips + std::clamp(open, 0, rest));
    }
    return boundaries;
}

}  // namespace quorvel::app
