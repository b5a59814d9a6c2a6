#include "layout/tables/narrowest_widths.h"

#include <utility>

namespace quorvel::flow {

void NarrowestWidths::expect(std::size_t cells, bool many, std::vector<float> from)
{
    few_ = {};
    every_ = {};
    for_every_cell_ = many;
    if (!many)
        return;
    every_ = std::move(from);
    every_.resize(cells, 0);
}

double NarrowestWidths::of(std::size_t cell) const
{
    if (for_every_cell_)
        return cell < every_.size() ? every_[cell] : 0;
    const auto found = few_.find(static_cast<std::uint32_t>(cell));
    return found == few_.end() ? 0 : found->second;
}

void NarrowestWidths::keep(std::size_t cell, double width)
{
    if (!for_every_cell_)
        few_[static_cast<std::uint32_t>(cell)] = static_cast<float>(width);
    else if (cell < every_.size())
        every_[cell] = static_cast<float>(width);
}

}  // namespace quorvel::flow
