#pragma once

#include <span>
#include <vector>

namespace quorvel {

/// A rectangle in window pixels.
struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    int right() const { return x + w; }
    int bottom() const { return y + h; }
    bool contains(int px, int py) const { return px >= x && px < right() && py >= y && py < bottom(); }

    /// The rectangle with so much added on each side.
    Rect grown(int dx, int dy) const { return {x - dx, y - dy, w + 2 * dx, h + 2 * dy}; }
    bool operator==(const Rect&) const = default;
};

/// The parts of a rectangle that none of the others cover, which must not overlap one another.
std::vector<Rect> uncovered(const Rect& whole, std::span<const Rect> covers);

}  // namespace quorvel
