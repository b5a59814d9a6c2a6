#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "layout/tables/sparse_columns.h"

namespace quorvel::flow {

/// A width of a cell that spans only the column `col`.
struct CountedWidth {
    std::uint32_t col = 0;
    double width = 0;
};

/// How many cells of one column have each width. The first two widths stand in the record itself, as a
/// column of a wide table most often holds its head and one cell; a column of more keeps them all in a list.
class WidthTally {
public:
    WidthTally() = default;
    WidthTally(const WidthTally& other);
    WidthTally& operator=(const WidthTally& other);
    WidthTally(WidthTally&&) noexcept = default;
    WidthTally& operator=(WidthTally&&) noexcept = default;
    ~WidthTally() = default;

    /// Adds `by` cells of `width`, which may take them away again.
    void count(double width, int by);

    /// The same for each of many widths in their order, narrowest first, read beside the list in one pass.
    void count_in_order(std::span<const CountedWidth> widths, int by);

    /// The widest width counted; none where no cell is.
    std::optional<double> widest() const;

    /// Adds the cells of each width that `other` counts, where some of those may be taken away.
    void add(const WidthTally& other);

private:
    struct Entry {
        double width = 0;
        std::uint32_t cells = 0;
    };

    void count_in_list(double width, int by);

    // Narrower first; a place of no cells holds none, and the second is used only beside the first.
    double near_widths_[2]{};
    std::uint32_t near_cells_[2]{};
    /// Every width, narrowest first, once there are more than two; a pointer, for most columns have none.
    std::unique_ptr<std::vector<Entry>> list_{};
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
    /// the order of their widths, a step each, rather than each found by halving and put in its place.
    void count_all(std::vector<CountedWidth> widths, int by);

    /// Takes away every width counted in the column.
    void forget(std::size_t col);

    /// Adds, column by column, what `other` counts, which may take cells away: counts of cells that move
    /// from one width to another, as many taken away from the one as added to the other, move them all at a
    /// step for each width.
    void add(const ColumnWidthCounts& other);

    /// The widest width counted in the column; none where it holds no cell.
    std::optional<double> widest(std::size_t col) const;

private:
    SparseColumns<WidthTally> counts_{};
};

}  // namespace quorvel::flow
