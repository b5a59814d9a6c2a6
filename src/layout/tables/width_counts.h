#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>

#include "layout/tables/sparse_columns.h"

namespace quorvel::flow {

/// For each column of a table, how many of the cells that span only that column have each width. Only a
/// column in which such a cell has been counted holds counts.
class ColumnWidthCounts {
public:
    ColumnWidthCounts() = default;
    explicit ColumnWidthCounts(std::size_t columns) { counts_.assign(columns); }

    /// Adds `by` cells of `width` to the column `col`, which may take them away again.
    void count(std::size_t col, double width, int by);

    /// The widest width counted in the column; none where it holds no cell.
    std::optional<double> widest(std::size_t col) const;

private:
    SparseColumns<std::map<double, std::uint32_t>> counts_{};
};

}  // namespace quorvel::flow
