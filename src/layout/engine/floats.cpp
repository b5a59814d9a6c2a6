/*
 * Keeps the floats in the order they were added and works out the room they leave for text and for
 * further floats. Each entry carries the lowest bottom up to itself, a value that never falls
 * along the list, so queries can skip the leading floats by binary search. Floats are dropped from
 * the back only, which keeps those running values true.
 */
#include "layout/engine/floats.h"

#include <algorithm>

namespace quorvel::flow {

void Floats::add(FloatSide side, Column column, double top, double bottom, double gap)
{
    FloatBox box{top, bottom, column.x, column.right(), side};
    if (side == FloatSide::Right)
        box.left -= gap;
    else
        box.right += gap;
    floats_.push_back({box, std::max(bottom, this->bottom())});
}

std::span<const Floats::Entry> Floats::reaching_below(double y) const
{
    // Later entries may still end at or above `y`: with bottoms 50 and 20, a search from 30
    // returns both, so callers test each box again.
    return {std::ranges::upper_bound(floats_, y, {}, &Entry::lowest_so_far), floats_.end()};
}

bool Floats::any_below(double y, Column column) const
{
    return std::ranges::any_of(reaching_below(y),
                               [&](const FloatBox& box) { return y < box.bottom && box.overlaps(column); });
}

Column Floats::band(Column column, double top, double bottom) const
{
    // Each float is tested against the column as already narrowed: 0 to 100 becomes 30 to 100
    // after a left float ending at 30, then 30 to 80 after a right one starting at 80.
    for (const FloatBox& box : reaching_below(top)) {
        if (!box.meets(top, bottom) || !box.overlaps(column))
            continue;
        if (box.side == FloatSide::Right)
            column.width = box.left - column.x;
        else
            column = {box.right, column.right() - box.right};
    }
    return {column.x, std::max(column.width, 0.0)};
}

std::optional<double> Floats::first_end(Column column, double top, double bottom) const
{
    std::optional<double> end;
    for (const FloatBox& box : reaching_below(top)) {
        if (box.meets(top, bottom) && box.overlaps(column))
            end = std::min(end.value_or(box.bottom), box.bottom);
    }
    return end;
}

double Floats::clear(Column column, double y) const
{
    // A double that had to start below another begins where that one ends, so one step is not enough.
    for (const FloatBox& box : reaching_below(y)) {
        if (box.top <= y + kHalfPixel && box.overlaps(column))
            y = std::max(y, box.bottom);
    }
    return y;
}

double Floats::free_top(Column column, double y) const
{
    const auto covers = [&](const FloatBox& box) {
        return box.top <= y && y < box.bottom && box.overlaps(column);
    };
    for (;;) {
        const auto candidates = reaching_below(y);
        const auto obstacle = std::ranges::find_if(candidates, covers);
        if (obstacle == candidates.end())
            return y;
        // `covers` requires `y < box.bottom`, so `y` rises on each round and the loop ends.
        y = obstacle->bottom;
    }
}

double Floats::contain(std::size_t mark, double y)
{
    for (; floats_.size() > mark; floats_.pop_back())
        y = std::max(y, floats_.back().bottom);
    return y;
}

FloatSide side_named(std::string_view word)
{
    if (word == "left")
        return FloatSide::Left;
    return word == "right" ? FloatSide::Right : FloatSide::None;
}

Column float_column(Column column, FloatSide side, double width)
{
    return {side == FloatSide::Right ? column.right() - width : column.x, width};
}

}  // namespace quorvel::flow
