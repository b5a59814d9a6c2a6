#include "layout/tables/width_counts.h"

namespace quorvel::flow {

void ColumnWidthCounts::count(std::size_t col, double width, int by)
{
    if (col >= counts_.size())
        return;
    std::map<double, std::uint32_t>& counts = counts_.make(col);
    if ((counts[width] += by) == 0)
        counts.erase(width);
}

std::optional<double> ColumnWidthCounts::widest(std::size_t col) const
{
    const std::map<double, std::uint32_t>* counts = counts_.find(col);
    if (counts == nullptr || counts->empty())
        return std::nullopt;
    return counts->rbegin()->first;
}

}  // namespace quorvel::flow
