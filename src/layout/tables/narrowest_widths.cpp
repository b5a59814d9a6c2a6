#include "layout/tables/narrowest_widths.h"

#include <utility>

namespace quorvel::flow {

std::uint16_t NarrowestWidths::units_of(float width)
{
    // Only a width that the units give back exactly, so that a width read is always the one kept.
    if (!(width >= 0) || width >= kNoUnits * kUnit)
        return kNoUnits;
    const auto units = static_cast<std::uint16_t>(width * 64);
    return static_cast<float>(units) * kUnit == width ? units : kNoUnits;
}

void NarrowestWidths::keep_floats()
{
    every_.resize(units_.size());
    for (std::size_t cell = 0; cell < units_.size(); ++cell)
        every_[cell] = static_cast<float>(units_[cell]) * kUnit;
    units_ = {};
}

void NarrowestWidths::expect(std::size_t cells, bool many, std::vector<float> from)
{
    few_ = {};
    units_ = {};
    every_ = {};
    for_every_cell_ = many;
    if (!many)
        return;
    from.resize(cells, 0);
    units_.resize(cells);
    for (std::size_t cell = 0; cell < cells; ++cell) {
        const std::uint16_t units = units_of(from[cell]);
        if (units == kNoUnits) {
            // One that the units cannot hold: every width stays a float.
            units_ = {};
            every_ = std::move(from);
            return;
        }
        units_[cell] = units;
    }
}

double NarrowestWidths::of(std::size_t cell) const
{
    if (for_every_cell_) {
        if (!every_.empty())
            return cell < every_.size() ? every_[cell] : 0;
        return cell < units_.size() ? static_cast<float>(units_[cell]) * kUnit : 0;
    }
    const auto found = few_.find(static_cast<std::uint32_t>(cell));
    return found == few_.end() ? 0 : found->second;
}

void NarrowestWidths::keep(std::size_t cell, double width)
{
    const auto kept = static_cast<float>(width);
    if (!for_every_cell_) {
        few_[static_cast<std::uint32_t>(cell)] = kept;
        return;
    }
    if (every_.empty() && cell < units_.size()) {
        if (const std::uint16_t units = units_of(kept); units != kNoUnits) {
            units_[cell] = units;
            return;
        }
        keep_floats();
    }
    if (cell < every_.size())
        every_[cell] = kept;
}

}  // namespace quorvel::flow
