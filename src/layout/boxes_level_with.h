#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>

#include "layout/layout_result.h"

namespace quorvel {

/// The first box of `layout`, in its order, that reaches into the rows from `top` down to `bottom` (an edge
/// that meets them will do) and that `matches`; none for none. A stretch of boxes that reaches none of the
/// rows is passed over unread, and so are the boxes of a run that lie wholly above or below them, so that a
/// point in a long flow or a long table costs the boxes beside it.
template <typename Matches>
std::optional<LayoutBox> find_box_level_with(const LayoutResult& layout, double top, double bottom,
                                             Matches matches)
{
    using Boxes = LayoutBoxes::iterator;
    const LayoutBoxes& boxes = layout.boxes;
    const std::size_t count = boxes.size();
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
    const std::span<const BoxRun> runs = boxes.runs();
    std::size_t run = 0;  // The runs before it end at or before the box looked at.
    for (std::size_t from = 0; (from = boxes.next_that_may_reach(from, count, top, bottom)) < count;) {
        run += static_cast<std::size_t>(
            std::ranges::partition_point(runs.subspan(run),
                                         [&](const BoxRun& each) { return each.end <= from; }) -
            runs.subspan(run).begin());
        const bool in_run = run < runs.size() && runs[run].first <= from && runs[run].end <= count;
        if (in_run) {
            // The boxes of a run follow one another down the page.
            const Boxes first = std::ranges::lower_bound(at(from), at(runs[run].end), top, {},
                                                         [](const LayoutBox& box) { return box.y + box.h; });
            const Boxes end = std::ranges::upper_bound(first, at(runs[run].end), bottom, {}, &LayoutBox::y);
            if (const std::optional<LayoutBox> found = find_in(first, end))
                return found;
            from = runs[run].end;
            continue;
        }
        // Those between the runs are kept whole, and are read where they lie.
        std::size_t to = boxes.end_of_stretch(from);
        if (run < runs.size() && runs[run].first > from)
            to = std::min<std::size_t>(to, runs[run].first);
        const std::span<const LayoutBoxes::Kept> whole = boxes.whole(from, to);
        if (const auto found = std::ranges::find_if(whole, level_with, &LayoutBoxes::Kept::box);
            found != whole.end())
            return found->box();
        if (const std::optional<LayoutBox> found = find_in(at(from + whole.size()), at(to)))
            return found;
        from = to;
    }
    return std::nullopt;
}

}  // namespace quorvel
