#include "ui/bars/tab_layout.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace quorvel::chrome {
namespace {

/// The greatest width to which all tabs can be held so that they fit.
float width_limit(std::span<const TabMeasure> tabs, float room)
{
    std::vector<float> widths;
    for (const TabMeasure& tab : tabs) {
        widths.push_back(tab.width);
        room -= tab.gap_before;
    }
    std::ranges::sort(widths);
    for (std::size_t remaining = widths.size(); const float width : widths) {
        const float share = room / static_cast<float>(remaining--);
        if (width > share)
            return std::floor(share);
        room -= width;
    }
    return std::numeric_limits<float>::max();
}

}  // namespace

std::vector<TabSpan> lay_out_tabs(std::span<const TabMeasure> tabs, TabRoom room)
{
    const float limit = std::max(width_limit(tabs, room.width), room.narrowest_tab);
    std::vector<TabSpan> spans;
    float end = 0;
    for (const TabMeasure& tab : tabs) {
        const float left = end + tab.gap_before;
        end = left + std::min(tab.width, limit);
        spans.push_back({left, end});
    }
    return spans;
}

}  // namespace quorvel::chrome
