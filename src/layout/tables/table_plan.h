#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "document/table_grid.h"
#include "layout/engine/pass.h"

namespace quorvel::flow {

enum class CellAlign : std::uint8_t { Left, Center, Right, Decimal };
enum class CellVAlign : std::uint8_t { Top, Middle, Bottom, Baseline };

/// All that is decided about a table before it has a place.
struct TablePlan {
    struct Cell : GridCell {
        CellAlign halign = CellAlign::Left;
        CellVAlign valign = CellVAlign::Top;
        CellMeasure content{};  ///< The natural width, and the height at the final width.
    };

    TableGrid grid;  ///< Without its cells, which `cells` holds with what the plan adds to each.
    std::vector<Cell> cells{};
    std::vector<float> widths{};
    std::vector<float> decimal_right{};  ///< For each column, the most that follows a decimal point.
    std::vector<bool> header_rows{};
    /// The first row with a plain cell in every column. Its cells hold the column weights.
    std::optional<std::size_t> weight_row{};
    float pad_x = 0;
    float pad_y = 0;
    float total_width = 0;
};

/// Decides the alignments and column widths of a table that may be `width` wide.
TablePlan plan_table(Pass& pass, const Node& table, float width);

/// Lays out the cells of a planned table, its rules and its column handles.
float place_table(Pass& pass, const Node& table, const TablePlan& plan, float x, float y);

/// The share of a row's width that a cell asks for.
float column_weight(const Node& cell);

/// Enlarges neighbouring columns or rows equally, until together they have the size needed.
void grow_to_hold(std::span<float> sizes, float needed);

/// The cells that span several columns, or several rows, those that span fewest first.
std::vector<const TablePlan::Cell*> spanning_cells(const TablePlan& plan, std::uint32_t GridCell::*span);

}  // namespace quorvel::flow
