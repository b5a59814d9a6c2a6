#pragma once

#include <string>

#include "document/node.h"

namespace quorvel {

/// The ":::" line that opens a block, with its attributes; empty for the kinds that have no such line.
std::string opening_line(const Node& node);

/// Whether the scale or weight is above `least` and far enough from 1 to be worth writing.
bool is_notable_scale(float scale, double least);

}  // namespace quorvel
