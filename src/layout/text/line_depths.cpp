#include "layout/text/line_depths.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace quorvel::flow {
namespace {

/// Bits of a double's significand, its leading one counted.
constexpr int kSignificandBits = std::numeric_limits<double>::digits;
constexpr std::int64_t kUnitsInBinade = std::int64_t{1} << kSignificandBits;

/// Adds the pitch once a line, for inputs that the steps below do not cover.
double add_one_by_one(double depth, double pitch, std::size_t count)
{
    for (; count > 0; --count)
        depth += pitch;
    return depth;
}

}  // namespace

double depth_after_lines(double depth, double pitch, std::size_t count)
{
    if (!std::isfinite(depth) || !std::isfinite(pitch) || !(pitch > 0) || depth < 0)
        return add_one_by_one(depth, pitch, count);
    // While the depth stays below the next power of two, every sum of it and the pitch is rounded to the same
    // multiple of the depth's last bit, as the depth is a multiple of it: the sums are one whole number of
    // those bits apart, unless the pitch lies just halfway between two, where rounding to even alternates.
    // The sum that reaches past the power of two is rounded to bits twice as wide, and is made as it is.
    while (count > 0) {
        if (depth < std::numeric_limits<double>::min()) {
            depth += pitch;
            --count;
            continue;
        }
        int exponent = 0;
        std::frexp(depth, &exponent);
        const double limit = std::ldexp(1.0, exponent);
        const double unit = std::ldexp(1.0, exponent - kSignificandBits);
        const double units = pitch / unit;
        if (!(units < static_cast<double>(kUnitsInBinade))) {
            depth += pitch;
            --count;
            continue;
        }
        const double whole = std::round(units);
        const double fraction = units - whole;
        if (std::abs(fraction) == 0.5) {
            for (; count > 0 && depth < limit; --count)
                depth += pitch;
            continue;
        }
        // Below half a bit, every sum rounds back to the depth.
        if (whole == 0)
            return depth;
        const auto step = static_cast<std::int64_t>(whole);
        const auto at = static_cast<std::int64_t>(depth / unit);
        // A sum that reaches the power of two within half a bit is rounded to it, on either side.
        const auto fitting = static_cast<std::uint64_t>((kUnitsInBinade - at) / step);
        const std::uint64_t steps = std::min<std::uint64_t>(fitting, count);
        if (steps > 0) {
            depth = static_cast<double>(at + static_cast<std::int64_t>(steps) * step) * unit;
            count -= steps;
        }
        if (count > 0) {
            depth += pitch;
            --count;
        }
    }
    return depth;
}

}  // namespace quorvel::flow
