/*
 * Reduces a lane of overlapping marks to few rectangles: `lane_coats` counts the marks over each
 * pixel and joins equal neighbours, and `paint_lane` lays the colour over each stretch that many
 * times.
 */
#include "app/drawing/diff_lane.h"

#include <algorithm>
#include <cstddef>

#include "app/drawing/lane_painting.h"
#include "app/drawing/overlay_canvas.h"

namespace quorvel::app {

std::vector<LaneCoats> lane_coats(std::span<const int> starts, int size)
{
    std::vector<LaneCoats> stretches;
    if (starts.empty() || size <= 0)
        return stretches;
    const auto [lowest, highest] = std::ranges::minmax(starts);
    // How many marks begin and end at each pixel from the first, then how many cover it.
    std::vector<int> change(static_cast<std::size_t>(highest - lowest + size + 1));
    // Starts 10 and 12 with size 4 lead to 10 to 12 covered once, 12 to 14 twice and 14 to 16
    // once.
    for (const int start : starts) {
        ++change[static_cast<std::size_t>(start - lowest)];
        --change[static_cast<std::size_t>(start - lowest + size)];
    }
    int covering = 0;
    for (std::size_t pixel = 0; pixel + 1 < change.size(); ++pixel) {
        covering += change[pixel];
        const int coats = std::min(covering, kMostLaneCoats);
        const int at = lowest + static_cast<int>(pixel);
        // Only a stretch that ends right here grows, so equal ones with a gap between them stay
        // apart.
        if (!stretches.empty() && stretches.back().coats == coats &&
            stretches.back().start + stretches.back().size == at)
            ++stretches.back().size;
        else if (coats > 0)
            stretches.push_back({at, 1, coats});
    }
    return stretches;
}

void paint_lane(SDL_Renderer* sdl, std::span<const LaneCoats> stretches, Rgba color,
                const std::function<Rect(int start, int size)>& place)
{
    for (const LaneCoats& stretch : stretches) {
        const Rect rect = place(stretch.start, stretch.size);
        for (int coat = 0; coat < stretch.coats; ++coat)
            paint(sdl, rect, color);
    }
}

}  // namespace quorvel::app
