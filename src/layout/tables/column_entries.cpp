/*
 * Keeps each column's entries findable by width as edits change the cells. A new natural measure
 * comes in through `take_measure`, which drops the old words, updates the lists of narrow forms,
 * lets `set_natural_width` move the entry, and then stores the new rooms in it. An entry is looked
 * up by the width its cell holds, so the cell and its column's list have to change together. Each
 * move also widens `alike_moved`, which decides between halving and a plain search, and empties
 * the stretches of rooms it touched.
 */
#include "layout/tables/column_entries.h"

#include <algorithm>
#include <optional>
#include <span>

#include "layout/tables/sizes.h"
#include "layout/tables/table_plan.h"

// The entries of each column's cells widest first, kept in order as the cells' natural widths change, with
// the rooms in which each one's lines break as they do and the words of those that wrap.

namespace quorvel::flow {

using Cell = TablePlan::Cell;

namespace {

/// Beyond so many cells that may break a line, finding their narrowest widths looks at every cell.
constexpr std::size_t kMostBreakableListed = 4096;

}  // namespace

void ColumnFacts::note_breakable(std::size_t index, bool may_break)
{
    // The search keeps a cell from being listed twice. Once the list was given up as too long it
    // is empty, so nothing is erased and `list_breakable` returns at once.
    const auto listed = std::ranges::find(breakable, index);
    if (!may_break && listed != breakable.end())
        breakable.erase(listed);
    if (may_break && listed == breakable.end())
        list_breakable(index);
}

void ColumnFacts::note_alike_moved(std::uint32_t col, EntryRange moved)
{
    std::vector<AlikeMoved>& all = alike_moved;
    const auto at = std::ranges::lower_bound(all, col, {}, &AlikeMoved::col);
    if (at == all.end() || at->col != col) {
        all.insert(at, {col, static_cast<std::uint32_t>(moved.first), static_cast<std::uint32_t>(moved.end)});
        return;
    }
    // One range per column covers all its edits, so a gap between two is taken in too: 3 to 6
    // joined with 10 to 12 becomes 3 to 12. That costs a slower search there, not a wrong one.
    at->first = std::min(at->first, static_cast<std::uint32_t>(moved.first));
    at->end = std::max(at->end, static_cast<std::uint32_t>(moved.end));
}

void ColumnFacts::note_entry_put_in(std::uint32_t col, std::size_t place, EntryRange alike)
{
    for (AlikeMoved& moved : alike_moved) {
        // `first` stays even when the entry goes in before it: a range 5 to 9 with an entry put in
        // at 3 becomes 5 to 10, which still holds the old entries, now at 6 to 9.
        if (moved.col == col && moved.end > place)
            ++moved.end;
    }
    note_alike_moved(col, alike);
}

void forget_stretches(std::vector<KeptRooms>& stretches, std::size_t first, std::size_t last)
{
    // Both ends are inclusive: entries 14 to 33 empty stretches 0, 1 and 2. The bound by the size
    // makes this do nothing for a column that holds no stretches.
    const std::size_t end = std::min(last / ColumnFacts::kRoomsStretch + 1, stretches.size());
    for (std::size_t stretch = first / ColumnFacts::kRoomsStretch; stretch < end; ++stretch)
        stretches[stretch] = {};
}

bool ColumnFacts::alike_in_order(std::uint32_t col, EntryRange alike) const
{
    const auto at = std::ranges::lower_bound(alike_moved, col, {}, &AlikeMoved::col);
    // In order where the column has no range noted, or where its range and `alike` share no entry;
    // both are half open, so touching ends do not overlap.
    return at == alike_moved.end() || at->col != col || alike.end <= at->first || at->end <= alike.first;
}

WidthOfCell* ColumnFacts::find_among_alike(std::uint32_t col, CellsWidestFirst& column, EntryRange alike,
                                           std::uint32_t cell) const
{
    const std::span<WidthOfCell> among = column.entries().subspan(alike.first, alike.size());
    const auto at = alike_in_order(col, alike) ? std::ranges::lower_bound(among, cell, {}, &WidthOfCell::cell)
                                               : std::ranges::find(among, cell, &WidthOfCell::cell);
    // Halving stops at the first cell not below the one sought, which may be another cell, so the
    // number is compared before the entry is given out.
    return at != among.end() && at->cell == cell ? &*at : nullptr;
}

void ColumnFacts::set_natural_width(const TablePlan& plan, Cell& cell, float width)
{
    if (cell.width == width)
        return;
    if (cell.colspan == 1 && !widest_first.empty()) {
        CellsWidestFirst& column = widest_first.make(plan.col(cell));
        std::vector<KeptRooms>& stretches = stretch_rooms.make(plan.col(cell));
        const auto index = static_cast<std::uint32_t>(plan.index(cell));
        const std::uint32_t col = plan.col(cell);
        // Looked up by the width the cell still has, which is why `cell.width` is assigned only at
        // the end.
        if (WidthOfCell* const was = find_among_alike(col, column, column.alike(cell.width), index)) {
            const auto from = static_cast<std::size_t>(was - column.entries().data());
            const std::size_t to = column.move(from, width);
            // The rooms belonged to the old measure, so the entry starts again with none.
            column.entries()[to] = {index, {}};
            forget_stretches(stretches, std::min(from, to), std::max(from, to));
            // It changed places only with entries between where it stood and where it stands.
            note_alike_moved(col, {std::min(from, to), std::max(from, to) + 1});
        } else {
            // Every entry after it moves on by one.
            const std::size_t place = column.insert({index, {}}, width);
            note_entry_put_in(col, place, column.alike(width));
            // With every later entry shifted, the stretches no longer cover the same sixteen
            // entries, so the whole column forgets them.
            stretches.clear();
        }
    }
    cell.width = width;
}

double room_in(std::span<const double> widths, const TablePlan& plan, const Cell& cell)
{
    // The padding is taken off once at each side of the whole span, not for each column in it.
    return sum(widths.subspan(plan.col(cell), cell.colspan)) - 2 * plan.pad_x;
}

double room_of(const TablePlan& plan, const Cell& cell)
{
    return room_in(plan.widths, plan, cell);
}

// The cell's width must be the one its entry stands under. The reference points into the column's
// list, so it must be used before another width change moves the entries.
KeptOfCell ColumnFacts::kept_of(const TablePlan& plan, const Cell& cell)
{
    const auto index = static_cast<std::uint32_t>(plan.index(cell));
    if (cell.colspan == 1 && !widest_first.empty()) {
        CellsWidestFirst& column = widest_first.make(plan.col(cell));
        if (WidthOfCell* const entry =
                find_among_alike(plan.col(cell), column, column.alike(cell.width), index)) {
            // What is kept of it is given to be changed.
            const auto at = static_cast<std::size_t>(entry - column.entries().data());
            forget_stretches(stretch_rooms.make(plan.col(cell)), at, at);
            return {entry->kept, index};
        }
    }
    return {spanning_breaks[index], index};
}

// A cell set a character a line keeps only its rooms, which tell that while its column stays as narrow: a
// table of thousands of columns keeps no words of its cells.
void ColumnFacts::keep_words(int level, const CellMeasure& measure, double room, std::uint32_t cell)
{
    const std::optional<LineWords::Broken> broken =
        measure.words ? measure.words->break_at(room) : std::nullopt;
    if (!broken || broken->by_characters) {
        words.drop(cell);
        if (!broken)
            return;
    } else {
        words.keep(cell, *measure.words, broken->lines, level, broken->descender);
    }
    // The first height measured for a given level, descender and number of lines stays; later
    // cells alike do not replace it.
    heights.try_emplace({level, broken->descender, broken->lines},
                        CellHeight{measure.height, measure.baseline});
}

void ColumnFacts::keep_words(Pass& pass, const TablePlan& plan, const Cell& cell, const CellMeasure& measure,
                             double room)
{
    keep_words(pass.doc.get(plan.node(cell)).level, measure, room,
               static_cast<std::uint32_t>(plan.index(cell)));
}

void ColumnFacts::list_breakable(std::size_t index)
{
    if (many_breakable)
        return;
    // The list holds up to 4096 cells; the next one empties it and sets the flag, since a partial
    // list would leave cells out.
    if (breakable.size() == kMostBreakableListed) {
        many_breakable = true;
        breakable = {};
        return;
    }
    breakable.push_back(static_cast<std::uint32_t>(index));
}

KeptRooms kept_rooms_of(const CellMeasure& measure)
{
    return measure.text_alone ? KeptRooms::within(measure.breaks) : KeptRooms{};
}

bool wraps(const TablePlan& plan, const Cell& cell)
{
    // The tolerance keeps a cell that exceeds its room by a rounding error from counting as
    // wrapped.
    return cell.width > room_of(plan, cell) + kHalfPixel;
}

void ColumnFacts::take_measure(TablePlan& plan, Cell& cell, const CellMeasure& measure)
{
    // Given up while its entry is found by the width that it leaves.
    words.drop(kept_of(plan, cell).cell);
    // Compared before the flag is overwritten below, and only while the list is still of use: once
    // the narrowest widths are known they are kept by cell instead.
    if (!knows_narrowest() && cell.unbreakable != measure.unbreakable)
        note_breakable(plan.index(cell), !measure.unbreakable);
    cell.unbreakable = measure.unbreakable;
    const auto index = static_cast<std::uint32_t>(plan.index(cell));
    if (measure.cut_width)
        cut_beside.assign(index, *measure.cut_width);
    else
        cut_beside.erase(index);
    if (plan.index(cell) < narrowest_told.told())
        narrowest_told.keep(plan.index(cell), measure.narrowest);
    set_natural_width(plan, cell, measure.width);
    cell.height = measure.height;
    plan.keep_baseline(cell, measure.baseline);
    // Looked up afresh, because the new width may have moved the entry and left another cell's in
    // its old place.
    kept_of(plan, cell).rooms = kept_rooms_of(measure);
}

}  // namespace quorvel::flow
