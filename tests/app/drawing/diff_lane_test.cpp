/*
 * Checks that marks painted one at a time and the merged stretches from `lane_coats` leave
 * identical pixels, and that merging keeps the number of rectangles small. `lane_pixels` paints
 * the same lane either way on a software canvas; the test compares the two results for each list
 * of starts, then adds up the coats. The random lists come from a fixed seed, so a failure
 * repeats.
 */
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/drawing/diff_lane.h"
#include "app/drawing/lane_painting.h"
#include "app/drawing/overlay_canvas.h"
#include "support/software_canvas.h"

namespace quorvel::app {
namespace {

// Alpha 210 lets the colour below show through, so a pixel depends on how many marks cover it; an
// opaque mark would hide a wrong count of coats.
constexpr Rgba kMark{189, 100, 25, 210};
constexpr int kMarkSize = 2;
constexpr int kLength = 240;

/// A lane across every shade of three colours, each mark painted across it at its start; or, if `coats`
/// are given, the stretches that they name, each as often as they say.
std::vector<Rgba> lane_pixels(const std::vector<int>& starts, const std::vector<LaneCoats>* coats)
{
    // One column for each of 256 shades in three colours. The extra rows leave room for a mark
    // that starts on the last pixel: a start of 239 covers rows 239 and 240.
    test::SoftwareCanvas canvas(256 * 3, kLength + kMarkSize);
    for (int x = 0; x < canvas.width(); ++x) {
        const auto shade = static_cast<std::uint8_t>(x % 256);
        const Rgba under = x < 256   ? Rgba{shade, shade, shade}
                           : x < 512 ? Rgba{shade, 0, 255}
                                     : Rgba{0, shade, 90};
        paint(canvas.renderer(), {x, 0, 1, canvas.height()}, under);
    }
    if (coats) {
        paint_lane(canvas.renderer(), *coats, kMark, [&](int start, int size) {
            return Rect{0, start, canvas.width(), size};
        });
    } else {
        for (const int start : starts)
            paint(canvas.renderer(), {0, start, canvas.width(), kMarkSize}, kMark);
    }
    std::vector<Rgba> pixels;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            pixels.push_back(canvas.pixel(x, y));
    return pixels;
}

TEST(DiffLane, PaintsThousandsOfMarksInAFewStretchesWithTheSamePixels)
{
    std::mt19937 random(87);
    const auto spread = [&](int count, int from, int to) {
        std::vector<int> starts;
        for (int mark = 0; mark < count; ++mark)
            starts.push_back(from + static_cast<int>(random() % static_cast<unsigned>(to - from)));
        return starts;
    };
    // Marks are two pixels tall, so 40 at 100 and 12 at 101 give row 100 40 coats, row 101 52 and
    // row 102 12. The others cover a repeated start at 0, the far end, and marks that touch (50
    // and 52) or overlap by one row (52 and 53).
    std::vector<int> heaped(40, 100);
    heaped.insert(heaped.end(), 12, 101);
    heaped.insert(heaped.end(), {0, 0, kLength - 1, 50, 52, 53});
    const struct {
        std::string name;
        std::vector<int> starts;
        std::size_t most_rectangles;
    } cases[] = {
        {"a few apart", {3, 90, 10, 200}, 4},
        {"heaped on a pixel and its neighbours, and at both ends", heaped, 100},
        {"thousands along the lane", spread(3'000, 0, kLength), 40},
        {"thousands in a stretch", spread(3'000, 60, 80), 40},
        {"a hundred spread out", spread(100, 0, kLength), 400},
    };
    for (const auto& c : cases) {
        const std::vector<LaneCoats> coats = lane_coats(c.starts, kMarkSize);
        EXPECT_EQ(lane_pixels(c.starts, &coats), lane_pixels(c.starts, nullptr)) << c.name;
        std::size_t rectangles = 0;
        for (const LaneCoats& stretch : coats)
            rectangles += static_cast<std::size_t>(stretch.coats);
        EXPECT_LE(rectangles, c.most_rectangles) << c.name;
    }
    EXPECT_TRUE(lane_coats({}, kMarkSize).empty());
}

}  // namespace
}  // namespace quorvel::app
