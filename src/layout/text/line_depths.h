#pragma once

#include <cstddef>

namespace quorvel::flow {

/// The depth below `depth` of `count` more lines `pitch` apart, as adding the pitch once for each line finds
/// it, to the last bit, but in a few steps for any count: a measure that meets the lines it broke before an
/// edit moves hundreds of thousands of lines after them, whose depths must stand where a fresh measure's do.
double depth_after_lines(double depth, double pitch, std::size_t count);

}  // namespace quorvel::flow
