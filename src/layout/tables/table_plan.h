#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "document/table_grid.h"
#include "layout/engine/pass.h"
#include "layout/row_tops.h"
#include "layout/tables/cell_reading.h"
#include "layout/tables/column_facts.h"
#include "layout/tables/planned_cell.h"
#include "layout/tables/row_runs.h"

namespace quorvel::flow {

/// The heights of a planned table's rows, which follow from the measures of its cells.
struct TableRows {
    std::vector<double> heights{};
    /// Where each row begins below the first, and last where the rows end: their running sum, which a
    /// layout places from without adding up every row. An edit that changes some heights makes another,
    /// which sums again only around them, so that the layouts placed from this one keep it.
    std::shared_ptr<const RowTops> tops = std::make_shared<const RowTops>();
    /// Of the cells in each row that share theirs; none where no cell is set on its baseline.
    std::vector<double> baselines{};
    std::uint32_t most_spanned = 1;  ///< The most rows that one cell spans.
    /// Another whenever a row's top or height has changed: the rows of one version, placed at one place,
    /// have the same boxes.
    std::uint64_t version = 0;
    /// The ids of the rows, as the grid lists them, shared with the layouts placed from them.
    std::shared_ptr<const std::vector<NodeId>> nodes = std::make_shared<const std::vector<NodeId>>();
    bool ascending = false;  ///< The ids rise down the list.
    std::uint64_t list = 0;  ///< Another for each list of rows.
};

/// The place of a number's decimal point in a cell of a column of numbers.
struct DecimalPart {
    std::uint32_t cell = 0;  ///< An index into `TablePlan::cells`.
    double anchor = 0;
    double right_part = 0;
};

/// The rows of a table whose cells are to take the heights that their columns' rooms now give them, from
/// `first` up to `end`: all of them, or those a view may show, while the others keep the heights of the rooms
/// their columns had, until a later layout reaches them or settles all.
struct RowsToSettle {
    std::size_t first = 0;
    std::size_t end = std::numeric_limits<std::size_t>::max();
    /// How far below the top of the rows the band reaches at the most, and how tall it is, where only the
    /// rows a view may show are settled: a cell many bands tall that, with its lines a little longer or
    /// shorter, still runs on below the band, keeps its height until the rows settle, as its row's end is
    /// not seen. From the row the view holds on, where it holds one, as the band moves with that row.
    double band_reach = std::numeric_limits<double>::infinity();
    double band_height = std::numeric_limits<double>::infinity();
    std::size_t held_row = 0;

    bool all() const { return first == 0 && end == std::numeric_limits<std::size_t>::max(); }
};

/// All that is decided about a table before it has a place.
struct TablePlan {
    using Cell = PlannedCell;

    std::vector<NodeId> captions{};
    /// Without its cells, which `cells` holds with what the plan adds to each, nor its rows, which `rows`
    /// holds.
    TableGrid grid;
    std::vector<Cell> cells{};
    /// The first slot of each cell among the grid's, row after row (its first row times the columns, plus
    /// its first column), in the order of `cells`; none where each cell's is its number among them, as in a
    /// table of a plain cell in every slot, as most are.
    std::vector<std::uint32_t> cell_slots{};
    /// Of the cells aligned on the decimal point, in the order of `cells`; a cell with none is set right.
    std::vector<DecimalPart> decimals{};
    /// The first baseline of each cell at its final width, in the order of `cells`, where any cell is set on
    /// it; else none, as no other reads its own.
    std::vector<float> cell_baselines{};
    std::vector<double> widths{};
    /// For each column, the share of the table's width in per cent that its first cell to give one asks
    /// for, 0 where none does; empty where no cell gives one, as in most tables.
    std::vector<int> given_widths{};
    std::vector<double> decimal_right{};  ///< For each column, the most that follows a decimal point.
    std::vector<bool> header_rows{};
    /// The first row with a plain cell in every column. Its cells hold the column weights.
    std::optional<std::size_t> weight_row{};
    double pad_x = 0;
    double pad_y = 0;
    double total_width = 0;
    ColumnFacts facts{};
    TableRows rows{};

    /// The ids of the rows, in order.
    std::span<const NodeId> row_ids() const { return *rows.nodes; }

    // Each of these is asked of a cell of `cells`.
    std::size_t index(const Cell& cell) const { return static_cast<std::size_t>(&cell - cells.data()); }
    std::uint32_t slot(std::size_t index) const
    {
        return cell_slots.empty() ? static_cast<std::uint32_t>(index) : cell_slots[index];
    }
    std::uint32_t slot(const Cell& cell) const { return slot(index(cell)); }
    std::uint32_t row(const Cell& cell) const { return slot(cell) / grid.columns; }
    std::uint32_t col(const Cell& cell) const { return slot(cell) % grid.columns; }
    NodeId node(const Cell& cell) const { return grid.slots[slot(cell)]; }
    /// The first of the cells whose first slot is `slot` or after it.
    std::vector<Cell>::const_iterator first_from_slot(std::size_t slot) const;
    GridCell place(const Cell& cell) const
    {
        return {node(cell), row(cell), col(cell), cell.rowspan, cell.colspan};
    }
    /// The first of the cells that begin in `row` or below it.
    std::vector<Cell>::const_iterator first_at_or_below(std::size_t row) const;
    /// The decimal point of a cell aligned on it; null for any other.
    const DecimalPart* decimal(const Cell& cell) const;
    /// The first baseline of a cell at its final width, where any cell is set on its baseline.
    double baseline(const Cell& cell) const
    {
        return cell_baselines.empty() ? 0 : cell_baselines[index(cell)];
    }
    void keep_baseline(const Cell& cell, double baseline)
    {
        if (!cell_baselines.empty())
            cell_baselines[index(cell)] = baseline;
    }
};

/// What a plan found by measuring the cells of its table, which the document does not tell at once: all that
/// is needed to make the same plan again without measuring a cell.
struct TableMeasures {
    std::span<const TablePlan::Cell> cells{};
    std::span<const double> widths{};
    std::span<const float> cell_baselines{};
    std::span<const DecimalPart> decimals{};
    std::span<const double> decimal_right{};  ///< Empty where no column holds decimal points.
};

/// Those of a plan, which share its room.
TableMeasures measures_of(const TablePlan& plan);

}  // namespace quorvel::flow
