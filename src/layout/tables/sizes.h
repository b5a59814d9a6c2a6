#pragma once

#include <algorithm>
#include <numeric>
#include <span>
#include <vector>

// Sums and shares of the sizes of a table's columns or rows.

namespace quorvel::flow {

inline double sum(std::span<const double> values)
{
    return std::accumulate(values.begin(), values.end(), 0.0);
}

/// Scales the widths to sum to `total`, evenly where they sum to nothing.
inline void scale_to(std::vector<double>& widths, double total)
{
    const double before = sum(widths);
    for (double& width : widths)
        width = before > 0 ? width * total / before : total / widths.size();
}

/// Enlarges neighbouring columns or rows equally, until together they have the size needed.
inline void grow_to_hold(std::span<double> sizes, double needed)
{
    const double shortfall = std::max(needed - sum(sizes), 0.0);
    for (double& size : sizes)
        size += shortfall / sizes.size();
}

}  // namespace quorvel::flow
