#include "layout/tables/table_plan.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>

namespace quorvel::flow {

using Cell = TablePlan::Cell;

// A plan keeps a cell's column span in 10 bits and its row span in 16.
static_assert(kMaxColspan < 1u << 10);
static_assert(kMaxRowspan <= std::numeric_limits<std::uint16_t>::max());
static_assert(sizeof(Cell) == 12);

TableMeasures measures_of(const TablePlan& plan)
{
    const bool any_decimal_point =
        std::ranges::any_of(plan.decimal_right, [](double right) { return right != 0; });
    return {.cells = plan.cells,
            .widths = plan.widths,
            .cell_baselines = plan.cell_baselines,
            .decimals = plan.decimals,
            .decimal_right =
                any_decimal_point ? std::span<const double>(plan.decimal_right) : std::span<const double>()};
}

const DecimalPart* TablePlan::decimal(const Cell& cell) const
{
    if (cell.halign != CellAlign::Decimal)
        return nullptr;
    const std::size_t at = index(cell);
    const auto part = std::ranges::lower_bound(decimals, at, {}, &DecimalPart::cell);
    return part != decimals.end() && part->cell == at ? &*part : nullptr;
}

std::vector<Cell>::const_iterator TablePlan::first_at_or_below(std::size_t row) const
{
    return first_from_slot(row * grid.columns);
}

std::vector<Cell>::const_iterator TablePlan::first_from_slot(std::size_t slot) const
{
    // Each cell takes a slot of its own at least, so the one sought is at most as far in as its slot, and in
    // a table with a cell in every slot, as most are, just there.
    const std::size_t guess = std::min(slot, cells.size());
    if (cell_slots.empty())
        return cells.begin() + static_cast<std::ptrdiff_t>(guess);
    const auto first = cell_slots.begin();
    const auto end = first + static_cast<std::ptrdiff_t>(guess);
    if ((guess == cells.size() || *end >= slot) && (guess == 0 || *(end - 1) < slot))
        return cells.begin() + static_cast<std::ptrdiff_t>(guess);
    return cells.begin() + (std::lower_bound(first, end, slot) - first);
}

}  // namespace quorvel::flow
