#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace quorvel::flow {

/// The narrowest widths, with every word whole, of the cells of a table that may break a line, by their
/// number among its cells. Most cells of a long table cannot, and have none: while such cells are few, each
/// is kept beside its number, and only where they are many is there one for every cell.
class NarrowestWidths {
public:
    /// For a table of `cells` cells, of which `many` may break a line; then each starts at its width in
    /// `from`, where given, and as it was told there.
    void expect(std::size_t cells, bool many, NarrowestWidths from);
    void expect(std::size_t cells, bool many);

    /// The width kept for `cell`; 0 for none.
    double of(std::size_t cell) const;

    void keep(std::size_t cell, double width);

    /// Gives the next cell, of one for every cell, the width that its natural measure told: below 0 where
    /// that is to be measured, as `CellMeasure::narrowest` tells it. So they are read while a table's cells
    /// are, in the room a width kept takes.
    void tell(double width);
    void reserve_told(std::size_t cells) { units_.reserve(cells); }
    /// The cells told of.
    std::size_t told() const { return every_.empty() ? units_.size() : every_.size(); }

private:
    /// The width in 64ths of a pixel, the unit of the fonts' advances, where it is a whole number of them
    /// below `kToMeasure`, or `kToMeasure` for the width of a cell to be measured; `kNoUnits` for any other.
    static std::uint16_t units_of(float width);
    static constexpr std::uint16_t kNoUnits = 0xFFFF;
    static constexpr std::uint16_t kToMeasure = 0xFFFE;
    static constexpr float kToMeasureWidth = -1;
    static constexpr float kUnit = 1.0f / 64;
    static float width_of(std::uint16_t units)
    {
        return units == kToMeasure ? kToMeasureWidth : static_cast<float>(units) * kUnit;
    }

    /// From here on every width is kept as a float.
    void keep_floats();

    // To a float's precision, as the natural widths are: a long table pays half as much for each.
    std::unordered_map<std::uint32_t, float> few_;
    /// For every cell, while each width kept is a whole number of units: half a float's bytes.
    std::vector<std::uint16_t> units_;
    /// For every cell, once one width kept is not.
    std::vector<float> every_;
    bool for_every_cell_ = false;  ///< Many are kept, in `units_` or `every_`.
};

}  // namespace quorvel::flow
