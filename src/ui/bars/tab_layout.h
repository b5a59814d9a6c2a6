#pragma once

#include <span>
#include <vector>

namespace quorvel::chrome {

struct TabMeasure {
    float gap_before = 0;
    float width = 0;  ///< That shows its whole label.
};

/// Where a tab lies along the strip.
struct TabSpan {
    float left = 0;
    float right = 0;

    bool operator==(const TabSpan&) const = default;
};

struct TabRoom {
    float width = 0;
    float narrowest_tab = 0;
};

/// Lines tabs up from 0. To fit the room it narrows the widest first; what still does not fit runs over.
std::vector<TabSpan> lay_out_tabs(std::span<const TabMeasure> tabs, TabRoom room);

}  // namespace quorvel::chrome
