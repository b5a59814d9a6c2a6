#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "document/table_grid.h"
#include "layout/tables/cell_measurement.h"
#include "layout/tables/cell_reading.h"
#include "layout/tables/cell_widths.h"
#include "layout/tables/cells_widest_first.h"
#include "layout/tables/narrowest_widths.h"
#include "layout/tables/planned_cell.h"
#include "layout/tables/sparse_columns.h"
#include "layout/tables/width_counts.h"
#include "layout/text/kept_words.h"

// What a table's plan knows of its columns beyond their widths, and the small records it keeps of them.

namespace quorvel::flow {

struct TablePlan;
struct RowsToSettle;
struct KeptOfCell;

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
/// again without measuring the others. It alone writes what it keeps; the planner, the choice of the widths
/// and the tests ask it.
///
/// What must agree with the plan's cells after every edit, and who brings it back:
/// - the counts of the natural widths, by column, of the cells that span one column alone; and, once known,
///   of their narrowest widths whole and cut, with those widths of each cell that may break a line or cut a
///   word: `forget_cell` before a cell's new measure, `note_cell` after it;
/// - until the narrowest widths are known, the cells that may break a line and the narrowest width that each
///   one's natural measure told; until the first cut, the widths cut found beside the natural measures and
///   the moves they make to the counts: `note_cell`, and `forget_cut_move`/`note_cut_move` around a cell that
///   spans several columns measured again at its natural width;
/// - the votes of the plain cells on their columns' being of numbers: `move_vote`; an edit in a column of
///   numbers, or one that makes it one, plans the table afresh, and with it its numbers' rooms; the cells
///   that span several columns stay as listed until then;
/// - each column's cells widest first, those alike in the order of their cells except where an edit moved
///   them, with the rooms in which each one's lines break as in the measure of its height, and the rooms
///   that each stretch of sixteen entries holds, or none until read again: `note_cell`, and `rewrap` and
///   `measure_wrapped` as they measure cells again in their rooms;
/// - the words of the cells whose numbers of lines tell their heights, and those heights: the same;
/// - the number of cells wider than their room, and the least room that each column had while rows were
///   left out to be settled later: `forget_cell`, `wrap_if_needed`, `measure_wrapped` and `rewrap`.
///
/// Each operation is given the plan whose facts these are, for its cells. The lists are kept by column,
/// each only for the columns that a cell spans alone, rather than in a record for each column: a table of a
/// million columns spanned by a few cells keeps next to nothing for them.
class ColumnFacts {
public:
    /// How many entries of a column's cells widest first each stretch of the rooms they all hold covers.
    static constexpr std::size_t kRoomsStretch = 16;

    // What the widths are chosen from, and what the plan and its tests read of the facts.

    /// The counts of the natural widths, and of the narrowest and cut ones as far as they are known.
    const ColumnWidthCounts& natural_counts() const { return natural_widths; }
    const ColumnWidthCounts& narrowest_counts() const { return narrowest_widths; }
    const ColumnWidthCounts& cut_counts() const { return cut_widths; }
    /// Whether the narrowest widths with every word whole, or with long words cut, have been counted.
    bool knows_narrowest() const { return forms >= Forms::NarrowestKnown; }
    bool knows_cut() const { return forms == Forms::CutKnown; }
    /// The room that the decimal numbers of a column need.
    double number_room(std::size_t col) const { return number_widths[col]; }
    /// Whether the plain cells of a column vote it one of numbers.
    bool numeric(std::size_t col) const { return votes[col].numeric(); }
    /// The cells that span several columns, as indices into `TablePlan::cells`, those that span fewest first.
    std::span<const std::size_t> spanning_cells() const { return spanning; }
    /// The cells that span only that column, widest first; none where no cell spans it alone.
    const CellsWidestFirst* entries(std::size_t col) const { return widest_first.find(col); }
    /// Whether the natural widths did not fit at the last widths chosen.
    bool natural_ones_squeezed() const { return squeezed; }
    /// How many cells are measured at a width below their natural one.
    std::size_t wrapped_cells() const { return wrapped; }
    /// Whether a change left rows whose heights may not yet follow from their columns' rooms.
    bool has_rows_left_out() const;

    // While a fresh plan reads its cells, a row at a time and in their order. Each is given the plan whose
    // facts these are, where it needs its cells.

    /// Makes room for what the cells of that grid will tell.
    void begin_reading(const TableGridBuilder& grid);
    /// Makes room, as the first row is read, for as many cells in each column as a table whose first row is
    /// of plain cells, as most are, most likely holds in every row, rather than growing each list to it by
    /// doubling.
    void expect(const TableGridBuilder& grid, std::span<const GridCell> first_row);
    /// Notes what the natural measure of the cell `index`, placed at `place` and of that `level`, taken in
    /// `room`, tells of it, with its vote on its column's being one of numbers.
    void note_read_cell(std::uint32_t index, const GridCell& place, int level, const CellMeasure& measure,
                        double room, NumberVote vote);
    /// Forgets every cell read: the grid begins again from its first row.
    void forget_read();
    /// Once every cell is read: puts each column's cells widest first, counts their natural widths and lists
    /// the cells that span several columns.
    void finish_reading(const TablePlan& plan);
    /// Keeps, for each column, the room that its decimal numbers need.
    void keep_number_widths(std::vector<double> widths);
    /// Notes, as the widths are chosen, whether the natural ones did not fit.
    void note_widths(bool did_not_fit);

    // After an edit, around every new measure of a cell: every count and list that names the cell agrees
    // again with its measures once `note_cell` is given the new one.

    /// Moves a cell's vote on its column's being one of numbers; answers whether the column is one now.
    bool move_vote(std::uint32_t col, NumberVote from, NumberVote to);
    /// Takes a cell out of every count and list that its measures put it in.
    void forget_cell(TablePlan& plan, const PlannedCell& cell);
    /// Gives a cell its new natural `measure`, and puts it back into those counts and lists, measuring its
    /// narrowest and cut forms where the plan knows them.
    void note_cell(Pass& pass, TablePlan& plan, PlannedCell& cell, const CellMeasure& measure,
                   AlikeCells& alike);

    // Once the widths are chosen, and again whenever they change: the cells that wrap, or wrapped, measured
    // again in their rooms.

    /// Measures again the cells whose columns' widths have changed from `before` and that wrap now, or
    /// wrapped then and so lost their natural heights. The `edited` cells were measured afresh at their
    /// natural width, and the count of wrapped cells has left them out. Only the cells wider than their room
    /// was or is are looked at, the widest first in each column, so that a long table whose columns change
    /// costs the cells that wrap; and of those, only the ones whose lines the change breaks otherwise are
    /// read. Of the cells that span a single column and were not edited, only those in `rows` are measured,
    /// with those that an earlier change left out there; the facts note where the others may be. Answers the
    /// rows of the cells measured.
    std::vector<std::uint32_t> rewrap(Pass& pass, TablePlan& plan, std::span<const double> before,
                                      std::span<PlannedCell* const> edited, double natural_room,
                                      AlikeCells& alike, RowsToSettle rows);
    /// Measures, once a fresh plan has chosen its widths, the cells that wrap in their columns, in each
    /// column those wider than its room, and the cells that span several, where their words do not tell
    /// their heights; the others give their words up.
    void measure_wrapped(Pass& pass, TablePlan& plan, AlikeCells& alike);
    /// Measures a cell again at its room where it wraps there, and counts it among those that wrap. Answers
    /// whether it was measured.
    bool wrap_if_needed(Pass& pass, TablePlan& plan, PlannedCell& cell, AlikeCells& alike);

    // The narrowest and cut forms of the cells. Each is given the plan whose facts these are, for its cells.

    /// The counts of the narrowest widths with every word whole, measured the first time they are asked for.
    /// Only the cells that may break a line are measured: the others count as narrow as they are by nature.
    const ColumnWidthCounts& narrowest_counts(Pass& pass, TablePlan& plan, AlikeCells& alike);
    /// The same with the words longer than ten ems cut, the natural widths measured in columns
    /// `natural_room` wide.
    const ColumnWidthCounts& cut_counts(Pass& pass, TablePlan& plan, double natural_room, AlikeCells& alike);

    /// The width of a cell with every word whole, once known. A number keeps its natural width, which its
    /// column is made to hold.
    double narrowest_whole(const TablePlan& plan, const PlannedCell& cell) const;
    /// The width of a cell with its words longer than ten ems cut, once known.
    double narrowest_cut(const TablePlan& plan, const PlannedCell& cell) const;
    /// Measures a cell's narrowest width. A number keeps its natural width, and so does a cell that cannot
    /// break a line where no word is cut.
    static double narrowest_of(Pass& pass, const TablePlan& plan, const PlannedCell& cell, WordCuts cuts,
                               AlikeCells& alike);

    /// Notes, once the cells are read, how the first cut is to move each (`cut_moves`), so that it reads none
    /// of those that told it. The natural widths were measured in columns `natural_room` wide.
    void note_cut_moves(const Pass& pass, TablePlan& plan, double natural_room);

private:
    // The natural widths' count, beside the reading and the edits that change it, in `column_facts.cpp`.

    /// Counts, `by` +1 or -1, a cell that spans one column among its column's natural widths.
    void count_natural_width(const TablePlan& plan, const PlannedCell& cell, int by);

    // The narrowest and cut forms of the cells and the first cut's moves, in `column_forms.cpp`.

    /// Counts, `by` +1 or -1, a cell that spans one column among its column's narrowest widths whole or
    /// its narrowest widths cut.
    void count_narrowest_width(const TablePlan& plan, const PlannedCell& cell, int by);
    void count_cut_width(const TablePlan& plan, const PlannedCell& cell, int by);
    /// Measures the narrowest width of a cell that may break a line. Where its natural measure told it, that
    /// is its width: `told`, below 0 where it did not.
    void measure_narrowest(Pass& pass, const TablePlan& plan, const PlannedCell& cell, AlikeCells& alike,
                           float told = -1);
    /// Measures the width of a cell with its long words cut, and keeps it where it is not its width whole.
    void measure_cut(Pass& pass, const TablePlan& plan, const PlannedCell& cell, AlikeCells& alike);
    /// Before a cell's measures change, takes back what it noted for the first cut; after, notes it again.
    void forget_cut_move(TablePlan& plan, const PlannedCell& cell);
    void note_cut_move(TablePlan& plan, const PlannedCell& cell);
    /// Measures and counts the narrowest widths, or those cut, the first time they are asked for.
    void note_narrowest_widths(Pass& pass, TablePlan& plan, AlikeCells& alike);
    void note_cut_widths(Pass& pass, TablePlan& plan, double natural_room, AlikeCells& alike);
    /// The width of a cell with its long words cut, where it is not its width whole, `whole`; `beside` is the
    /// one its natural measure found, where it did.
    static std::optional<double> cut_width(Pass& pass, const TablePlan& plan, const PlannedCell& cell,
                                           AlikeCells& alike, double whole, const double* beside);
    /// Gives `each` the cells that may hold a word longer than one left whole, `longest`, in their order,
    /// each with its narrowest width whole. That is wider than each of its words, so where it is no wider
    /// than such a word, no word of it is cut, and it is as narrow cut as whole: most cells of a long table
    /// are.
    template <typename Each>
    void each_that_may_cut(const TablePlan& plan, double longest, double natural_room, Each&& each) const;
    /// The cells that the first cut moves from their widths whole to their widths cut, by column.
    struct CutCells;
    /// Moves the counts of the cells cut from their widths whole to their widths cut.
    void count_cut_widths(const TablePlan& plan, CutCells moved);
    /// The width of a cell with every word whole, as the plan knows it, or will once the narrowest widths
    /// are wanted, from what its natural measure told; none where it is yet to be measured.
    std::optional<double> whole_known(const TablePlan& plan, const PlannedCell& cell) const;
    /// The first cut as the cells told it while they were measured: the widths cut that their natural
    /// measures found become theirs, the counts of the widths whole move as those cells noted, and only the
    /// cells listed as unsure are looked at, as `each_that_may_cut` would offer each.
    void take_cut_moves(Pass& pass, const TablePlan& plan, AlikeCells& alike);
    /// Notes how the first cut is to move a cell whose natural measure found `cut` beside, listing it among
    /// the unsure in the order of their numbers where it is to be looked at; answers false where the unsure
    /// became too many, and none are noted any more.
    bool note_cut_move_beside(const TablePlan& plan, const PlannedCell& cell, const double* cut);

    // Each column's entries widest first, kept in order as the cells' natural widths change, with the rooms
    // in which each one's lines break as they do and the words of those that wrap, in `column_entries.cpp`.

    /// Lists a cell that may break a line, read in the order of the plan's cells; or, after an edit, lists
    /// it or takes it off the list as it `may_break`.
    void list_breakable(std::size_t index);
    void note_breakable(std::size_t index, bool may_break);
    /// Notes that the entries of a column within `moved` may no longer stand in the order of their cells
    /// among those alike; the same where an entry was put in at `place` among the entries `alike` of its
    /// width, which moved every entry after it on by one.
    void note_alike_moved(std::uint32_t col, CellsWidestFirst::Range moved);
    void note_entry_put_in(std::uint32_t col, std::size_t place, CellsWidestFirst::Range alike);
    /// Whether the cells alike within `alike` still stand in the order of their cells.
    bool alike_in_order(std::uint32_t col, CellsWidestFirst::Range alike) const;
    /// The entry of a cell among the entries alike of its column; none where it is none of them.
    WidthOfCell* find_among_alike(std::uint32_t col, CellsWidestFirst& column, CellsWidestFirst::Range alike,
                                  std::uint32_t cell) const;
    /// Gives a cell another natural width, keeping its column's cells widest first.
    void set_natural_width(const TablePlan& plan, PlannedCell& cell, float width);
    /// Where the plan keeps what it knows of a cell's lines: beside the cell's natural width among its
    /// column's, or apart for a cell that spans several columns. What is kept is given to be changed: the
    /// stretch of its entry holds no room.
    KeptOfCell kept_of(const TablePlan& plan, const PlannedCell& cell);
    /// Keeps the words of a cell of that level (or of the node it sets) measured in a room, with the number
    /// of lines of the height it has there, and that height for the cells like it of as many lines.
    void keep_words(int level, const CellMeasure& measure, double room, std::uint32_t cell);
    void keep_words(Pass& pass, const TablePlan& plan, const PlannedCell& cell, const CellMeasure& measure,
                    double room);
    /// Keeps a cell's natural measure. Its decimal point, if it has one, stays as it was: a cell aligned on
    /// it is only measured again as it was, or planned afresh.
    void take_measure(TablePlan& plan, PlannedCell& cell, const CellMeasure& measure);

    // The cells measured again when their columns' rooms change, in `column_rewrap.cpp`.

    /// What measuring a cell again in its room changed of it.
    enum class Remeasured : std::uint8_t;
    /// Whether the words of a cell, kept by its number, tell what it needs in `room`, where its lines break
    /// otherwise than its rooms tell: the height it has, or one that a cell like it of as many lines was
    /// measured to. Then the cell takes it, and the rooms of its lines there.
    std::optional<Remeasured> height_from_words(TablePlan& plan, PlannedCell& cell, double room,
                                                KeptRooms& kept, std::uint32_t index);
    /// Measures again, in its `room`, a cell that wraps there, unless its lines break there as in the measure
    /// that its height comes from, whose rooms `kept` holds; and keeps the rooms of the new measure there,
    /// and its words.
    Remeasured measure_at_room(Pass& pass, TablePlan& plan, PlannedCell& cell, AlikeCells& alike,
                               KeptOfCell kept, double room);
    /// The same for a cell that is wider by nature than its room, which is then counted among those that
    /// wrap. Answers whether its height or baseline may have changed.
    bool wrap_if_needed(Pass& pass, TablePlan& plan, PlannedCell& cell, AlikeCells& alike, KeptOfCell kept);
    /// Measures again a cell that spans several columns and is not among those edited, whose room has
    /// changed from `room_before`, where its lines break otherwise. Answers whether it was.
    bool rewrap_spanning_cell(Pass& pass, TablePlan& plan, PlannedCell& cell, double room_before,
                              double natural_room, AlikeCells& alike);
    /// The pass of `rewrap` over the columns that moved and the cells that span several.
    class ColumnRewrap;

    // What is kept, and agrees with the cells as said above.

    /// How far the narrower forms of the cells are known: each is measured once the one before has not
    /// fitted, the narrowest with every word whole once the natural widths have not, and those cut once
    /// even the narrowest whole have not.
    enum class Forms : std::uint8_t { Natural, NarrowestKnown, CutKnown };
    Forms forms = Forms::Natural;
    /// For each column, how many of the cells that span only it have each natural width.
    ColumnWidthCounts natural_widths{};
    /// The same for the narrowest widths, once the natural ones have not fitted: then `NarrowestKnown`. A
    /// cell that cannot break a line is as narrow as it is by nature; where any other is, `narrowest` has
    /// the width of each with every word whole, by its index into `TablePlan::cells`.
    ColumnWidthCounts narrowest_widths{};
    NarrowestWidths narrowest{};
    /// Until then, the cells that may break a line, while they are few, as indices into `TablePlan::cells`:
    /// those whose narrowest widths are to be measured. Where they are many, every cell is looked at.
    std::vector<std::uint32_t> breakable{};
    bool many_breakable = false;
    /// Until then, for each cell in the order of `TablePlan::cells`, its narrowest width with every word
    /// whole as its natural measure tells it, where that is one line of its own text alone; below 0 where
    /// it is to be measured.
    NarrowestWidths narrowest_told{};
    /// The same for the narrowest widths with the words longer than ten ems cut, once even the narrowest with
    /// every word whole have not fitted: then `CutKnown`. A cell whose words are all shorter is as narrow
    /// cut as whole; only the others keep their width cut in `cut`, by their index into `TablePlan::cells`.
    ColumnWidthCounts cut_widths{};
    CellWidths cut{};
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

}  // namespace quorvel::flow
