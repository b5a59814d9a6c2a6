/*
 * Cuts a rectangle into horizontal bands at the top and bottom edges of its covers, then sweeps
 * each band from left to right and emits the gaps.
 */
#include "foundation/rect.h"

#include <algorithm>
#include <utility>

namespace quorvel {

std::vector<Rect> uncovered(const Rect& whole, std::span<const Rect> covers)
{
    std::vector<int> edges = {whole.y, whole.bottom()};
    for (const Rect& cover : covers)
        for (const int y : {cover.y, cover.bottom()})
            if (y > whole.y && y < whole.bottom())
                edges.push_back(y);
    // Sorted edges without repeats give bands of positive height. A whole from 0 to 10 with a
    // cover from y 3 to 8 has edges 0, 3, 8 and 10, hence three bands.
    std::ranges::sort(edges);
    const auto [repeated, end] = std::ranges::unique(edges);
    edges.erase(repeated, end);

    std::vector<Rect> parts;
    for (std::size_t band = 0; band + 1 < edges.size(); ++band) {
        const int top = edges[band];
        const int height = edges[band + 1] - top;
        std::vector<std::pair<int, int>> spans;
        // No cover begins or ends inside a band, so one that reaches its top line spans its full
        // height.
        for (const Rect& cover : covers)
            if (cover.y <= top && cover.bottom() > top)
                spans.emplace_back(std::max(cover.x, whole.x), std::min(cover.right(), whole.right()));
        std::ranges::sort(spans);
        int x = whole.x;
        for (const auto& [left, right] : spans) {
            if (left > x)
                parts.push_back({x, top, left - x, height});
            x = std::max(x, right);
        }
        if (x < whole.right())
            parts.push_back({x, top, whole.right() - x, height});
    }
    return parts;
}

}  // namespace quorvel
