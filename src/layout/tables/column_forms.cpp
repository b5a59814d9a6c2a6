#include <algorithm>
#include <cassert>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "layout/tables/cell_measurement.h"
#include "layout/tables/column_facts.h"
#include "layout/tables/number_marks.h"
#include "layout/tables/table_plan.h"

// The narrowest and cut forms of a table's cells, and the counts of their widths by column, which the
// choice of the widths asks for once the natural widths do not fit. Each operation is given the plan whose
// facts these are, for its cells; the helpers here read the facts through it.

namespace quorvel::flow {

using Cell = TablePlan::Cell;

void ColumnFacts::count_narrowest_width(const TablePlan& plan, const Cell& cell, int by)
{
    if (cell.colspan == 1)
        narrowest_widths.count(plan.col(cell), narrowest_whole(plan, cell), by);
}

void ColumnFacts::count_cut_width(const TablePlan& plan, const Cell& cell, int by)
{
    if (cell.colspan == 1)
        cut_widths.count(plan.col(cell), narrowest_cut(plan, cell), by);
}

void ColumnFacts::measure_narrowest(Pass& pass, const TablePlan& plan, const Cell& cell, AlikeCells& alike,
                                    float told)
{
    const std::size_t index = plan.index(cell);
    if (told >= 0 && cell.halign != CellAlign::Decimal) {
        narrowest.keep(index, told);
        return;
    }
    narrowest.keep(index, narrowest_of(pass, plan, cell, WordCuts::None, alike));
}

double ColumnFacts::narrowest_whole(const TablePlan& plan, const Cell& cell) const
{
    return cell.unbreakable || cell.halign == CellAlign::Decimal ? cell.width
                                                                 : narrowest.of(plan.index(cell));
}

double ColumnFacts::narrowest_of(Pass& pass, const TablePlan& plan, const Cell& cell, WordCuts cuts,
                                 AlikeCells& alike)
{
    if (cell.halign == CellAlign::Decimal || (cell.unbreakable && cuts == WordCuts::None))
        return cell.width;
    return narrowest_width(pass, plan.node(cell), cuts, alike);
}

double ColumnFacts::narrowest_cut(const TablePlan& plan, const Cell& cell) const
{
    const double* const found = cut.find(static_cast<std::uint32_t>(plan.index(cell)));
    return found ? *found : narrowest_whole(plan, cell);
}

std::optional<double> ColumnFacts::cut_width(Pass& pass, const TablePlan& plan, const Cell& cell,
                                             AlikeCells& alike, double whole, const double* beside)
{
    const double cut = beside ? *beside : narrowest_of(pass, plan, cell, WordCuts::LongOnes, alike);
    return cut == whole ? std::nullopt : std::optional(cut);
}

// In a column at least twice as wide as the longest word left whole, one widens its cell by nature past that
// too, whole or cut across lines, so only the cells that lead their columns' widest first may hold one.
template <typename Each>
void ColumnFacts::each_that_may_cut(const TablePlan& plan, double longest, double natural_room,
                                    Each&& each) const
{
    const ColumnFacts& facts = *this;
    const auto offer = [&](const TablePlan::Cell& cell) {
        if (const double whole = facts.narrowest_whole(plan, cell); whole > longest)
            each(cell, whole);
    };
    if (natural_room < 2 * longest || facts.widest_first.size() != plan.grid.columns) {
        for (const TablePlan::Cell& cell : plan.cells)
            offer(cell);
        return;
    }
    // Nor may any cell of a column whose cells' narrowest widths whole are all no wider than such a word.
    NumberMarks cells(plan.cells.size());
    for (const CellsWidestFirst& column : facts.widest_first.lists()) {
        if (column.empty())
            continue;
        const std::optional<double> narrowest =
            facts.narrowest_widths.widest(plan.col(plan.cells[column.entries().front().cell]));
        if (facts.knows_narrowest() && (!narrowest || *narrowest <= longest))
            continue;
        for (const WidthOfCell& entry : column.entries().first(column.wider_than(longest)))
            cells.mark(entry.cell);
    }
    for (const std::size_t index : facts.spanning)
        cells.mark(static_cast<std::uint32_t>(index));
    cells.each([&](std::uint32_t index) { offer(plan.cells[index]); });
}

/// The cells that a table's first cut moves from their widths whole to their widths cut, as they are found in
/// their order: those that span one column, by column, with their widths cut.
struct ColumnFacts::CutCells {
    explicit CutCells(const TablePlan& plan) : moving(plan.grid.columns), cells(plan.cells.size()) {}

    void note(std::uint32_t index, std::uint32_t col, double width)
    {
        ++moving[col];
        cells.mark(index);
        coming.push_back({col, width});
    }

    std::vector<std::uint32_t> moving;
    NumberMarks cells;
    std::vector<CountedWidth> coming{};
};

// A column of which more than half the cells move, as one of identifiers does, is counted afresh from its
// cells, which sorts its widths once rather than those that leave and those that come each apart.
void ColumnFacts::count_cut_widths(const TablePlan& plan, CutCells moved)
{
    ColumnFacts& facts = *this;
    std::vector<CountedWidth>& coming = moved.coming;
    std::vector<bool> afresh(plan.grid.columns);
    bool all_afresh = true;
    for (std::size_t col = 0; col < moved.moving.size(); ++col) {
        if (moved.moving[col] == 0)
            continue;
        const CellsWidestFirst* column = facts.widest_first.find(col);
        if (!column || column->size() >= 2 * std::size_t{moved.moving[col]}) {
            all_afresh = false;
            continue;
        }
        afresh[col] = true;
        facts.cut_widths.forget(col);
        for (const WidthOfCell& entry : column->entries()) {
            if (!moved.cells.marked(entry.cell))
                coming.push_back(
                    {static_cast<std::uint32_t>(col), facts.narrowest_whole(plan, plan.cells[entry.cell])});
        }
    }
    if (!all_afresh) {
        std::vector<CountedWidth> leaving;
        leaving.reserve(facts.cut.size());
        facts.cut.each([&](std::uint32_t index, double) {
            const TablePlan::Cell& cell = plan.cells[index];
            if (cell.colspan == 1 && !afresh[plan.col(cell)])
                leaving.push_back({plan.col(cell), facts.narrowest_whole(plan, cell)});
        });
        facts.cut_widths.count_all(std::move(leaving), -1);
    }
    facts.cut_widths.count_all(std::move(coming), 1);
}

namespace {

/// Beyond so many cells unsure of their widths cut, the first cut reads every cell that may be cut.
constexpr std::size_t kMostUnsureOfCut = 4096;

}  // namespace

std::optional<double> ColumnFacts::whole_known(const TablePlan& plan, const Cell& cell) const
{
    if (cell.unbreakable || cell.halign == CellAlign::Decimal)
        return cell.width;
    const ColumnFacts& facts = *this;
    const std::size_t index = plan.index(cell);
    if (facts.knows_narrowest())
        return facts.narrowest.of(index);
    if (index < facts.narrowest_told.told()) {
        if (const double told = facts.narrowest_told.of(index); told >= 0)
            return told;
    }
    return std::nullopt;
}

namespace {

/// Whether the first cut looks at a cell of width `whole`, as `each_that_may_cut` offers the cells.
bool looked_at_to_cut(const CutMoves& moves, const Cell& cell, double whole)
{
    return whole > moves.longest && (moves.all_looked_at || cell.colspan > 1 || cell.width > moves.longest);
}

/// What the first cut is to do with a cell: nothing, take its width cut that its natural measure found
/// beside, or look at it.
enum class CutMove : std::uint8_t { None, Beside, LookAt };

CutMove cut_move_of(const CutMoves& moves, const Cell& cell, std::optional<double> whole,
                    const double* beside)
{
    if (!whole)
        return CutMove::LookAt;
    if (!looked_at_to_cut(moves, cell, *whole))
        return beside ? CutMove::LookAt : CutMove::None;
    return beside && *beside != *whole ? CutMove::Beside : CutMove::LookAt;
}

/// Counts a cell's move from its width whole to its width cut, where it spans one column.
void count_cut_move(CutMoves& moves, const TablePlan& plan, const Cell& cell, double whole, double cut,
                    int by)
{
    if (cell.colspan != 1)
        return;
    moves.counts.count(plan.col(cell), cut, by);
    moves.counts.count(plan.col(cell), whole, -by);
}

/// Where the cells unsure of their widths cut are too many to list.
void lose_cut_moves(CutMoves& moves)
{
    moves = CutMoves{};
}

}  // namespace

void ColumnFacts::take_cut_moves(Pass& pass, const TablePlan& plan, AlikeCells& alike)
{
    ColumnFacts& facts = *this;
    const CutMoves moves = std::exchange(facts.cut_moves, {});
    facts.cut_widths = facts.narrowest_widths;
    facts.cut_widths.add(moves.counts);
    facts.cut = std::exchange(facts.cut_beside, {});
    facts.cut.rewrite(moves.unsure, [&](std::uint32_t index, const double* beside) -> std::optional<double> {
        const TablePlan::Cell& cell = plan.cells[index];
        const double whole = facts.narrowest_whole(plan, cell);
        if (!looked_at_to_cut(moves, cell, whole))
            return std::nullopt;
        const std::optional<double> cut = cut_width(pass, plan, cell, alike, whole, beside);
        if (cut && cell.colspan == 1) {
            facts.cut_widths.count(plan.col(cell), whole, -1);
            facts.cut_widths.count(plan.col(cell), *cut, 1);
        }
        return cut;
    });
    facts.forms = Forms::CutKnown;
}

bool ColumnFacts::note_cut_move_beside(const TablePlan& plan, const Cell& cell, const double* cut)
{
    CutMoves& moves = cut_moves;
    const std::optional<double> whole = whole_known(plan, cell);
    switch (cut_move_of(moves, cell, whole, cut)) {
    case CutMove::None: break;
    case CutMove::Beside: count_cut_move(moves, plan, cell, *whole, *cut, 1); break;
    case CutMove::LookAt: {
        if (moves.unsure.size() == kMostUnsureOfCut) {
            lose_cut_moves(moves);
            return false;
        }
        const auto index = static_cast<std::uint32_t>(plan.index(cell));
        moves.unsure.insert(std::ranges::lower_bound(moves.unsure, index), index);
        break;
    }
    }
    return true;
}

void ColumnFacts::note_cut_moves(const Pass& pass, TablePlan& plan, double natural_room)
{
    CutMoves& moves = cut_moves;
    moves = CutMoves{
        .counts = ColumnWidthCounts(plan.grid.columns), .longest = longest_uncut_word(pass), .lost = false};
    moves.all_looked_at = natural_room < 2 * moves.longest || widest_first.size() != plan.grid.columns;
    CellWidths::InOrder beside(cut_beside);
    for (const Cell& cell : plan.cells) {
        if (!note_cut_move_beside(plan, cell, beside.find(static_cast<std::uint32_t>(plan.index(cell)))))
            return;
    }
}

void ColumnFacts::forget_cut_move(TablePlan& plan, const Cell& cell)
{
    CutMoves& moves = cut_moves;
    if (moves.lost || knows_cut())
        return;
    const auto index = static_cast<std::uint32_t>(plan.index(cell));
    // A cell listed was counted nowhere; one that was not stands as it was noted, as its width whole, once
    // known, and its width beside stay until it is measured again.
    if (const auto listed = std::ranges::lower_bound(moves.unsure, index);
        listed != moves.unsure.end() && *listed == index) {
        moves.unsure.erase(listed);
        return;
    }
    const double* const beside = cut_beside.find(index);
    const std::optional<double> whole = whole_known(plan, cell);
    if (cut_move_of(moves, cell, whole, beside) == CutMove::Beside)
        count_cut_move(moves, plan, cell, *whole, *beside, -1);
}

void ColumnFacts::note_cut_move(TablePlan& plan, const Cell& cell)
{
    if (cut_moves.lost || knows_cut())
        return;
    note_cut_move_beside(plan, cell, cut_beside.find(static_cast<std::uint32_t>(plan.index(cell))));
}

void ColumnFacts::measure_cut(Pass& pass, const TablePlan& plan, const Cell& cell, AlikeCells& alike)
{
    const auto index = static_cast<std::uint32_t>(plan.index(cell));
    const double whole = narrowest_whole(plan, cell);
    const std::optional<double> width =
        whole > longest_uncut_word(pass) ? cut_width(pass, plan, cell, alike, whole, cut_beside.find(index))
                                         : std::nullopt;
    if (width)
        cut.assign(index, *width);
    else
        cut.erase(index);
}

void ColumnFacts::note_cut_widths(Pass& pass, TablePlan& plan, double natural_room, AlikeCells& alike)
{
    ColumnFacts& facts = *this;
    if (!facts.cut_moves.lost) {
        take_cut_moves(pass, plan, alike);
        return;
    }
    // The counts start from the widths whole, which most cells keep cut; only the others move. In a long
    // table of identifiers those are most: they are read in their order, as the widths found beside their
    // natural measures are kept, and the moves are noted as they are found and counted all together.
    facts.cut_widths = facts.narrowest_widths;
    facts.cut = {};
    // Most cells found their widths cut beside their natural measures, where any did.
    facts.cut.reserve(facts.cut_beside.size());
    CutCells moved(plan);
    moved.coming.reserve(facts.cut_beside.size());
    CellWidths::InOrder beside(facts.cut_beside);
    each_that_may_cut(
        plan, longest_uncut_word(pass), natural_room, [&](const TablePlan::Cell& cell, double whole) {
            const auto index = static_cast<std::uint32_t>(plan.index(cell));
            const std::optional<double> cut = cut_width(pass, plan, cell, alike, whole, beside.find(index));
            if (!cut)
                return;
            facts.cut.append(index, *cut);
            if (cell.colspan == 1)
                moved.note(index, plan.col(cell), *cut);
        });
    facts.cut.fit();
    count_cut_widths(plan, std::move(moved));
    facts.forms = Forms::CutKnown;
    facts.cut_moves = {};
}

void ColumnFacts::note_narrowest_widths(Pass& pass, TablePlan& plan, AlikeCells& alike)
{
    ColumnFacts& facts = *this;
    // Where every cell is to have one, the widths that the natural measures told become theirs, and each is
    // read there before it is kept.
    const bool many = facts.many_breakable;
    NarrowestWidths told = std::exchange(facts.narrowest_told, {});
    facts.narrowest.expect(plan.cells.size(), many, many ? std::exchange(told, {}) : NarrowestWidths{});
    const auto told_of = [&](std::size_t index) {
        if (many)
            return static_cast<float>(facts.narrowest.of(index));
        return index < told.told() ? static_cast<float>(told.of(index)) : -1.0f;
    };
    // The counts start from the natural widths, which the cells that cannot break a line keep.
    facts.narrowest_widths = facts.natural_widths;
    const auto narrow = [&](const TablePlan::Cell& cell) {
        if (cell.colspan == 1)
            facts.narrowest_widths.count(plan.col(cell), cell.width, -1);
        measure_narrowest(pass, plan, cell, alike, told_of(plan.index(cell)));
        count_narrowest_width(plan, cell, 1);
    };
    if (facts.many_breakable) {
        for (const TablePlan::Cell& cell : plan.cells) {
            if (!cell.unbreakable)
                narrow(cell);
        }
    } else {
        for (const std::uint32_t index : facts.breakable)
            narrow(plan.cells[index]);
    }
    facts.breakable = {};
    facts.many_breakable = false;
    facts.forms = Forms::NarrowestKnown;
}

const ColumnWidthCounts& ColumnFacts::narrowest_counts(Pass& pass, TablePlan& plan, AlikeCells& alike)
{
    assert(&plan.facts == this);
    if (!knows_narrowest())
        note_narrowest_widths(pass, plan, alike);
    return narrowest_widths;
}

const ColumnWidthCounts& ColumnFacts::cut_counts(Pass& pass, TablePlan& plan, double natural_room,
                                                 AlikeCells& alike)
{
    assert(&plan.facts == this);
    // The widths cut start from the narrowest whole, which the choice of the widths asked for first.
    assert(knows_narrowest());
    if (!knows_cut())
        note_cut_widths(pass, plan, natural_room, alike);
    return cut_widths;
}

}  // namespace quorvel::flow
