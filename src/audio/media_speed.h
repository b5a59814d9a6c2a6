#pragma once

#include <string>

namespace quorvel {

/// A speed in percent as a factor, such as "1.25×".
std::string media_speed_label(int percent);

/// The next of the usual speeds in a direction; the same one when there is none.
int media_speed_step(int percent, int direction);

}  // namespace quorvel
