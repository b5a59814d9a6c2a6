/*
 * Formats a playback speed and steps through `kMediaSpeeds`, whose ascending order both binary
 * searches rely on.
 */
#include "audio/media_speed.h"

#include <algorithm>
#include <iterator>

#include <fmt/format.h>

namespace quorvel {

std::string media_speed_label(int percent)
{
    return fmt::format("{}×", std::max(percent, 1) / 100.0);
}

int media_speed_step(int percent, int direction)
{
    // From 120, a step up gives 125 and a step down gives 110.
    if (direction > 0) {
        const auto faster = std::ranges::upper_bound(kMediaSpeeds, percent);
        return faster == kMediaSpeeds.end() ? percent : *faster;
    }
    const auto not_slower = std::ranges::lower_bound(kMediaSpeeds, percent);
    return not_slower == kMediaSpeeds.begin() ? percent : *std::prev(not_slower);
}

}  // namespace quorvel
