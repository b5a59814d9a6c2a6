#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>

#include "layout/layout_result.h"

namespace quorvel {

/// The first box of `layout`, in its order, that reaches into the rows from `top` down to `bottom` (an edge
/// that meets them will do) and that `matches`; none for none. The boxes of a run that lie wholly above or
/// below them are passed over unread, so that a point in a long table costs the rows beside it.
template <typename Matches>
std::optional<LayoutBox> find_box_level_with(const LayoutResult& layout, float top, float bottom,
                                             Matches matches)
{
    using Boxes = LayoutBoxes::iterator;
    const LayoutBoxes& boxes = layout.boxes;
    const auto level_with = [&](const LayoutBox& box) {
        return box.y <= bottom && top <= box.y + box.h && matches(box);
    };
    const auto find_in = [&](Boxes from, Boxes to) -> std::optional<LayoutBox> {
        for (; from != to; ++from)
            if (const LayoutBox box = *from; level_with(box))
                return box;
        return std::nullopt;
    };
    const auto at = [&](std::size_t index) { return boxes.begin() + static_cast<std::ptrdiff_t>(index); };
    // Those between the runs are kept whole, and are read where they lie.
    const auto find_between = [&](std::size_t from, std::size_t to) -> std::optional<LayoutBox> {
        const std::span<const LayoutBox> whole = boxes.whole(from, to);
        if (const auto found = std::ranges::find_if(whole, level_with); found != whole.end())
            return *found;
        return find_in(at(from + whole.size()), at(to));
    };
    std::size_t next = 0;
    for (const BoxRun& run : boxes.runs()) {
        if (run.first < next || run.first > run.end || run.end > boxes.size())
            continue;
        if (const std::optional<LayoutBox> found = find_between(next, run.first))
            return found;
        const Boxes first = std::ranges::lower_bound(at(run.first), at(run.end), top, {},
                                                     [](const LayoutBox& box) { return box.y + box.h; });
        const Boxes end = std::ranges::upper_bound(first, at(run.end), bottom, {}, &LayoutBox::y);
        if (const std::optional<LayoutBox> found = find_in(first, end))
            return found;
        next = run.end;
    }
    return find_between(next, boxes.size());
}

}  // namespace quorvel
