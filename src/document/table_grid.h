#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "document/document.h"

namespace quorvel {

/// The most columns that one cell may span.
inline constexpr std::uint32_t kMaxColspan = 1000;

/// The most rows that one cell may span.
inline constexpr std::uint32_t kMaxRowspan = 65534;

/// The most slots, rows times columns, that a grid may have.
inline constexpr std::size_t kMaxTableSlots = std::size_t{1} << 22;

/// A cell's place in the grid, with its spans as they were granted.
struct GridCell {
    NodeId node = kNoNode;
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    std::uint32_t rowspan = 1;
    std::uint32_t colspan = 1;

    friend bool operator==(const GridCell&, const GridCell&) = default;
};

/// The cells that cover the slots of a grid, or `kNoNode`. A table whose every row has a cell in each column,
/// each of one slot and made right after the one before it, as a reader makes them, keeps none: its slots are
/// told from the first row's ids and the step between rows.
class GridSlots {
public:
    GridSlots() = default;
    /// Of `cells`, row after row, `columns` to each where they are rows.
    explicit GridSlots(std::vector<NodeId> cells, std::size_t columns = 0);
    /// Of `rows` regular rows of `columns` cells, whose first cell is `first`, and each row's first `step`
    /// after the one above it.
    static GridSlots regular(NodeId first, NodeId step, std::uint32_t columns, std::uint32_t rows);

    NodeId operator[](std::size_t slot) const
    {
        if (regular_rows_ > 0) {
            // A grid has fewer slots than 32 bits count, in which the division is quicker.
            const auto index = static_cast<std::uint32_t>(slot);
            return first_ + index / columns_ * row_step_ + index % columns_;
        }
        return cells_[slot];
    }
    std::size_t size() const
    {
        if (regular_rows_ > 0)
            return std::size_t{regular_rows_} * columns_;
        return cells_.size();
    }
    bool empty() const { return size() == 0; }
    /// The bytes of the slots kept apart from the grid.
    std::size_t allocated_bytes() const { return cells_.capacity() * sizeof(NodeId); }

    friend bool operator==(const GridSlots& a, const GridSlots& b);
    friend bool operator==(const GridSlots& slots, const std::vector<NodeId>& cells);

private:
    /// Whether `cells` are regular rows of `columns`, and if so takes them as such.
    bool take_regular_rows(const std::vector<NodeId>& cells, std::size_t columns);

    std::vector<NodeId> cells_;  ///< Only where the rows are not regular.
    /// Of regular rows, the first slot's cell.
    NodeId first_ = 0;
    /// Of regular rows, the step between the ids of one row's cells and the next row's.
    NodeId row_step_ = 0;
    std::uint32_t columns_ = 0;
    std::uint32_t regular_rows_ = 0;
};

/// A table with its row and column spans resolved into a rectangle.
struct TableGrid {
    std::vector<NodeId> rows;     ///< The table's row nodes, in order.
    std::vector<GridCell> cells;  ///< Row by row, from left to right.
    GridSlots slots;              ///< Row after row, `columns` to each.
    std::uint32_t columns = 0;

    NodeId slot(std::size_t row, std::size_t col) const { return slots[row * columns + col]; }
    /// The column in which `cell` covers `row` first, or `columns` where it covers none of it.
    std::uint32_t column_of(std::size_t row, NodeId cell) const;
};

/// Places the cells of a table. If their spans would take more than `kMaxTableSlots`, every cell gets a
/// single slot, and only a cell that finds no column even then is left out.
TableGrid build_table_grid(const Document& doc, NodeId table);

/// Places the cells of a table a row at a time, as `build_table_grid` does, for a reader of a long table
/// that looks at each row's cells while their nodes are at hand.
class TableGridBuilder {
public:
    TableGridBuilder(const Document& doc, NodeId table);
    ~TableGridBuilder();
    TableGridBuilder(const TableGridBuilder&) = delete;
    TableGridBuilder& operator=(const TableGridBuilder&) = delete;

    bool done() const;               ///< Every row is placed.
    std::size_t most_cells() const;  ///< The children of the rows, which no more cells can be.
    std::span<const NodeId> rows() const;

    /// Places the next row's cells at the end of `placed()`. False where their spans make the grid too
    /// large: the grid then starts again from the first row, with every cell in a single slot, and the
    /// cells placed before leave `placed()`.
    bool place_row();

    /// The cells placed, row by row from the left. A reader may take them; the grid keeps its slots.
    std::vector<GridCell>& placed();

    /// The grid of every row, with the cells still in `placed()`.
    TableGrid finish();

private:
    struct State;

    const Document& doc_;
    std::unique_ptr<State> state_;
};

}  // namespace quorvel
