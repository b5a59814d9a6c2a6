#pragma once

#include <array>
#include <string>

namespace quorvel {

/// The usual speeds, in percent.
inline constexpr std::array kMediaSpeeds = {50, 75, 90, 100, 110, 125, 150, 175, 200, 250, 300};

/// A speed in percent as a factor, such as "1.25×".
std::string media_speed_label(int percent);

/// The next of the usual speeds in a direction; the same one when there is none.
int media_speed_step(int percent, int direction);

}  // namespace quorvel
