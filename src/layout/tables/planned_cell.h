#pragma once

#include <cstdint>

#include "layout/tables/cell_reading.h"

namespace quorvel::flow {

/// What a table's plan keeps of each cell, which in a long table are many: the cell's first row and column
/// are those of its first slot in the plan's grid (`TablePlan::slot`), the node is the one that covers it,
/// and what only some cells have is kept beside them.
struct PlannedCell {
    std::uint16_t rowspan = 1;
    std::uint16_t colspan : 10 = 1;
    CellAlign halign : 2 = CellAlign::Left;
    CellVAlign valign : 2 = CellVAlign::Top;
    bool unbreakable : 1 = false;  ///< Its content has no place to break a line.
    float width = 0;               ///< Natural, in a column as wide as the table may be.
    float height = 0;              ///< At the final width.
};

}  // namespace quorvel::flow
