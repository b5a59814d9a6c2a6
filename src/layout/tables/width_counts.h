#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "layout/tables/sparse_columns.h"

namespace quorvel::flow {

/// A width of a cell that spans only the column `col`.
struct CountedWidth {
    std::uint32_t col = 0;
    double width = 0;
};

/// For each column of a table, how many of the cells that span only that column have each width. Only a
/// column in which such a cell has been counted holds counts.
class ColumnWidthCounts {
public:
    ColumnWidthCounts() = default;
    explicit ColumnWidthCounts(std::size_t columns) { counts_.assign(columns); }

    /// Adds `by` cells of `width` to the column `col`, which may take them away again.
    void count(std::size_t col, double width, int by);

    /// Adds `by` cells of each of the widths, which may take them away again; many of a column are counted in
    /// the order of their widths, a step each, rather than each found by halving.
    void count_all(std::vector<CountedWidth> widths, int by);

    /// The widest width counted in the column; none where it holds no cell.
    std::optional<double> widest(std::size_t col) const;

private:
    SparseColumns<std::map<double, std::uint32_t>> counts_{};
};

}  // namespace quorvel::flow
