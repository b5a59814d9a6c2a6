#pragma once

#include <string>

#include "document/node.h"

namespace quorvel {

/// The ":::" line that opens a block, with its attributes; empty for the kinds that have no such line.
std::string opening_line(NodeView node);

/// The ":::heading" line of a heading block that holds a level, which no heading line can where the
/// heading titles a ":::section" block; 0 is none.
std::string heading_block_line(NodeView heading, int level);

/// Whether the scale or weight is above `least` and far enough from 1 to be worth writing.
bool is_notable_scale(float scale, double least);

}  // namespace quorvel
