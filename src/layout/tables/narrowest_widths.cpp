/*
 * Keeps widths by cell number in one of three stores: a map while few cells have one, otherwise a
 * list of 16-bit units, or a list of floats from the first width that units cannot give back
 * exactly. An empty `every_` marks the list as still in units, so reading and writing test it to
 * choose between the two.
 */
#include "layout/tables/narrowest_widths.h"

#include <utility>

namespace quorvel::flow {

std::uint16_t NarrowestWidths::units_of(float width)
{
    // Only a width that the units give back exactly, so that a width read is always the one kept.
    if (width == kToMeasureWidth)
        return kToMeasure;
    // Negated so that NaN is turned away too; the upper bound keeps 65534 and 65535 free as
    // markers.
    if (!(width >= 0) || width >= kToMeasure * kUnit)
        return kNoUnits;
    // 10.5 becomes 672 units and reads back as 10.5; 0.1 becomes 6 units, reads back as 0.09375
    // and is refused.
    const auto units = static_cast<std::uint16_t>(width * 64);
    return static_cast<float>(units) * kUnit == width ? units : kNoUnits;
}

void NarrowestWidths::keep_floats()
{
    every_.resize(units_.size());
    for (std::size_t cell = 0; cell < units_.size(); ++cell)
        every_[cell] = width_of(units_[cell]);
    units_ = {};
}

void NarrowestWidths::expect(std::size_t cells, bool many, NarrowestWidths from)
{
    few_ = {};
    units_ = {};
    every_ = {};
    for_every_cell_ = many;
    if (!many)
        return;
    // Those told of none start at 0.
    if (from.every_.empty()) {
        // A `from` that kept few has both lists empty: its widths are not carried over, and every
        // cell starts at 0.
        units_ = std::move(from.units_);
        units_.resize(cells, 0);
    } else {
        every_ = std::move(from.every_);
        every_.resize(cells, 0);
    }
}

void NarrowestWidths::expect(std::size_t cells, bool many)
{
    expect(cells, many, NarrowestWidths{});
}

void NarrowestWidths::tell(double width)
{
    for_every_cell_ = true;
    const auto told = static_cast<float>(width);
    if (every_.empty()) {
        if (const std::uint16_t units = units_of(told); units != kNoUnits) {
            units_.push_back(units);
            return;
        }
        // Those told before become floats as well, since a cell's number must stay its place in a
        // single list.
        keep_floats();
    }
    every_.push_back(told);
}

double NarrowestWidths::of(std::size_t cell) const
{
    if (for_every_cell_) {
        if (!every_.empty())
            return cell < every_.size() ? every_[cell] : 0;
        return cell < units_.size() ? width_of(units_[cell]) : 0;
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
    // A cell past the end of the list is passed over; the list does not grow here.
    if (cell < every_.size())
        every_[cell] = kept;
}

}  // namespace quorvel::flow
