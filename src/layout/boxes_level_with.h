#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

#include "layout/layout_result.h"

namespace quorvel {

/// The first box of `layout`, in its order, that reaches into the rows from `top` down to `bottom` (an edge
/// that meets them will do) and that `matches`; null for none. The boxes of a run that lie wholly above or
/// below them are passed over unread, so that a point in a long table costs the rows beside it.
template <typename Matches>
const LayoutBox* find_box_level_with(const LayoutResult& layout, float top, float bottom, Matches matches)
{
    const std::span<const LayoutBox> boxes = layout.boxes;
    std::size_t next = 0;
    const auto find_in = [&](std::span<const LayoutBox> some) -> const LayoutBox* {
        for (const LayoutBox& box : some)
            if (box.y <= bottom && top <= box.y + box.h && matches(box))
                return &box;
        return nullptr;
    };
    for (const BoxRun& run : layout.box_runs) {
        if (run.first < next || run.first > run.end || run.end > boxes.size())
            continue;
        if (const LayoutBox* found = find_in(boxes.subspan(next, run.first - next)))
            return found;
        const std::span<const LayoutBox> rows = boxes.subspan(run.first, run.end - run.first);
        const auto first =
            std::ranges::lower_bound(rows, top, {}, [](const LayoutBox& box) { return box.y + box.h; });
        const auto end = std::ranges::upper_bound(first, rows.end(), bottom, {}, &LayoutBox::y);
        if (const LayoutBox* found = find_in({first, end}))
            return found;
        next = run.end;
    }
    return find_in(boxes.subspan(next));
}

}  // namespace quorvel
