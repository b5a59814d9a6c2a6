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

/// A table with its row and column spans resolved into a rectangle.
struct TableGrid {
    std::vector<NodeId> rows;     ///< The table's row nodes, in order.
    std::vector<GridCell> cells;  ///< Row by row, from left to right.
    /// Row after row, `columns` to each: the cell that covers a slot, or `kNoNode`.
    std::vector<NodeId> slots;
    std::uint32_t columns = 0;

    NodeId slot(std::size_t row, std::size_t col) const { return slots[row * columns + col]; }
    std::span<const NodeId> row_slots(std::size_t row) const
    {
        return std::span(slots).subspan(row * columns, columns);
    }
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
