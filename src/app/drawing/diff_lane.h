#pragma once

#include <span>
#include <vector>

namespace quorvel::app {

/// A stretch of a compare lane that the same number of changed blocks' marks cover.
struct LaneCoats {
    int start = 0;
    int size = 0;
    int coats = 0;  ///< How often the mark's colour is laid over it.

    bool operator==(const LaneCoats&) const = default;
};

/// The most coats that a stretch is given. A mark's colour is so nearly opaque that a few coats take any
/// pixel beneath to where one more leaves it as it is, so that marks heaped on one another past this
/// look as these do.
inline constexpr int kMostLaneCoats = 6;

/// Marks `size` pixels long that begin at `starts`, in any order, as the stretches that the same number
/// of them cover, in order, each given at most `kMostLaneCoats` coats: painted so, a lane of thousands of
/// marks takes a few rectangles, and shows the pixels that painting each mark would.
std::vector<LaneCoats> lane_coats(std::span<const int> starts, int size);

}  // namespace quorvel::app
