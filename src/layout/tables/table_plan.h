#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "document/table_grid.h"
#include "layout/engine/pass.h"
#include "layout/row_tops.h"
#include "layout/tables/cell_widths.h"
#include "layout/tables/cells_widest_first.h"
#include "layout/tables/narrowest_widths.h"
#include "layout/tables/row_runs.h"
#include "layout/tables/sparse_columns.h"
#include "layout/tables/width_counts.h"
#include "layout/text/line_breaking.h"

namespace quorvel::flow {

enum class CellAlign : std::uint8_t { Left, Center, Right, Decimal };
enum class CellVAlign : std::uint8_t { Top, Middle, Bottom, Baseline };

/// How the plain cells of a column, those that span no other, vote on its being a column of numbers: it is
/// one when every cell that holds anything is a right-aligned number.
struct NumberVotes {
    std::uint32_t numbers = 0;
    std::uint32_t others = 0;

    bool numeric() const { return numbers > 0 && others == 0; }
};

/// What the height of a cell of such words follows from: its kind, the reach below the baseline of the fonts
/// of its last line, and its number of lines.
struct LinesOfCell {
    int level = 0;
    int descender = 0;
    std::size_t lines = 0;
    auto operator<=>(const LinesOfCell&) const = default;
};

/// The height and the first baseline of a cell.
struct CellHeight {
    double height = 0;
    double baseline = 0;
};

/// What the first cut of a table's long words is to change of what its plan knows, as its cells tell it
/// while they are measured: each cell that is to be cut and whose width cut its natural measure found beside
/// moves its column's count from its width whole to that, and the cells whose widths cut are yet to be
/// found, or whose widths found are not to be taken as they are, are listed, while they are few.
struct CutMoves {
    /// For each column, one cell added at each width cut and one taken away at its width whole, of the cells
    /// that span only that column.
    ColumnWidthCounts counts{};
    /// Indices into `TablePlan::cells`, in their order.
    std::vector<std::uint32_t> unsure{};
    /// The widest word left whole, and whether every cell wider is looked at, or only those that lead their
    /// columns' cells widest first and those that span several columns.
    double longest = 0;
    bool all_looked_at = false;
    /// Too many were unsure, or the cells were not told: the first cut reads every cell that may be cut.
    bool lost = true;
};

/// What a plan knows of its columns beyond their widths, so that an edit in a few cells can be planned
/// again without measuring the others.
struct ColumnFacts {
    /// For each column, how many of the cells that span only it have each natural width.
    ColumnWidthCounts natural_widths{};
    /// The same for the narrowest widths, once the natural ones have not fitted: then `narrowest_known`. A
    /// cell that cannot break a line is as narrow as it is by nature; where any other is, `narrowest` has
    /// the width of each with every word whole, by its index into `TablePlan::cells`.
    ColumnWidthCounts narrowest_widths{};
    NarrowestWidths narrowest{};
    bool narrowest_known = false;
    /// Until then, the cells that may break a line, while they are few, as indices into `TablePlan::cells`:
    /// those whose narrowest widths are to be measured. Where they are many, every cell is looked at.
    std::vector<std::uint32_t> breakable{};
    bool many_breakable = false;
    /// Until then, for each cell in the order of `TablePlan::cells`, its narrowest width with every word
    /// whole as its natural measure tells it, where that is one line of its own text alone; below 0 where
    /// it is to be measured.
    NarrowestWidths narrowest_told{};
    /// The same for the narrowest widths with the words longer than ten ems cut, once even the narrowest with
    /// every word whole have not fitted: then `cut_known`. A cell whose words are all shorter is as narrow
    /// cut as whole; only the others keep their width cut in `cut`, by their index into `TablePlan::cells`.
    ColumnWidthCounts cut_widths{};
    CellWidths cut{};
    bool cut_known = false;
    /// Before then, those widths as the natural measures found them beside, of the cells that hold a word
    /// longer than ten ems, where the measures could: the cells of a table of long identifiers are many.
    /// The first cut takes them over as `cut`, and from then on this holds those of the cells measured since.
    CellWidths cut_beside{};
    /// Also before then, how those move the counts of the widths whole, and which cells the first cut is to
    /// look at, so that it reads no other.
    CutMoves cut_moves{};
    std::vector<double> number_widths{};  ///< For each column, the room that its decimal numbers need.
    std::vector<NumberVotes> votes{};
    /// The cells that span several columns, as indices into `TablePlan::cells`, those that span fewest
    /// first.
    std::vector<std::size_t> spanning{};
    /// For each column, the cells that span only it, by their natural widths, widest first, those alike in
    /// any order: where a column's width changes, only those wider than it was or is can wrap, or have
    /// wrapped, and of those only the ones whose lines it breaks otherwise are measured again.
    SparseColumns<CellsWidestFirst> widest_first{};
    /// Where in a column's list of `widest_first` edits may have put cells alike out of the order of their
    /// cells, in which a fresh plan keeps them: the entries from `first` up to `end`, which hold every place
    /// that such an edit changed. Elsewhere a cell is found among those alike by halving. For the columns
    /// edited alone, in their order.
    struct AlikeMoved {
        std::uint32_t col = 0;
        std::uint32_t first = 0;
        std::uint32_t end = 0;
    };
    std::vector<AlikeMoved> alike_moved{};
    /// For each column, of each stretch of `kRoomsStretch` entries of `widest_first` in turn, the rooms that
    /// all of them hold: the greatest of their least rooms and the least of those beyond. A letter that moves
    /// a column a little passes over the stretches that hold its new room, which are most, and reads the
    /// entries of the others alone. A stretch whose entries may have changed since holds none until it is
    /// read again, and a column whose list is not as long as its stretches are many holds none at all. A
    /// fresh plan gives them to its long columns as it reads their entries.
    SparseColumns<std::vector<KeptRooms>> stretch_rooms{};
    static constexpr std::size_t kRoomsStretch = 16;
    /// The rooms in which the lines of the cells that span several columns break as they do in their
    /// measures, by their index into `TablePlan::cells`; those of the others are kept in `widest_first`.
    std::unordered_map<std::uint32_t, KeptRooms> spanning_breaks{};
    /// The words of the cells whose heights come from measures in their rooms, where their numbers of lines
    /// tell their heights, each with that number and the level of its node, which makes it a header cell or
    /// not: where a change of the room breaks the lines of such a cell otherwise, only one that gains or
    /// loses a line is measured again. They are kept by each cell's index into `TablePlan::cells`.
    KeptWords words{};
    /// The heights of such cells, as measured, by what they follow from; in a table, few.
    std::map<LinesOfCell, CellHeight> heights{};
    bool squeezed = false;    ///< The natural widths did not fit.
    std::size_t wrapped = 0;  ///< The cells measured again at a width below their natural one.
    /// For each column, where it is not empty, the least of the rooms it had while a change gave the
    /// heights of its cells first to the rows that a view may show: a cell wider than that by more than half
    /// a pixel may not have the height that the column's room gives it now, which its kept rooms tell, and
    /// most of them do. Infinite where every cell has it.
    std::vector<double> unsettled_above{};
};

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

    bool all() const { return first == 0 && end == std::numeric_limits<std::size_t>::max(); }
};

/// All that is decided about a table before it has a place.
struct TablePlan {
    /// What the plan keeps of each cell, which in a long table are many: the cell's first row and column are
    /// those of its first slot in `grid` (`slot`), the node is the one that covers it, and what only some
    /// cells have is kept beside them.
    struct Cell {
        std::uint16_t rowspan = 1;
        std::uint16_t colspan : 10 = 1;
        CellAlign halign : 2 = CellAlign::Left;
        CellVAlign valign : 2 = CellVAlign::Top;
        bool unbreakable : 1 = false;  ///< Its content has no place to break a line.
        float width = 0;               ///< Natural, in a column as wide as the table may be.
        float height = 0;              ///< At the final width.
    };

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
    std::uint64_t widths_stamp = 0;  ///< Another whenever `widths` change.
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
