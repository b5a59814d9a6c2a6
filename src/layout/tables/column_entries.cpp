#include "layout/tables/column_entries.h"

#include <algorithm>
#include <optional>
#include <span>

#include "layout/tables/column_cells.h"
#include "layout/tables/sizes.h"

// The entries of each column's cells widest first, kept in order as the cells' natural widths change, with
// the rooms in which each one's lines break as they do and the words of those that wrap.

namespace quorvel::flow {

using Cell = TablePlan::Cell;

namespace {

/// Beyond so many cells that may break a line, finding their narrowest widths looks at every cell.
constexpr std::size_t kMostBreakableListed = 4096;

/// Lists, or takes off the list, a cell that was measured again.
void note_breakable(ColumnFacts& facts, std::size_t index, bool breakable)
{
    const auto listed = std::ranges::find(facts.breakable, index);
    if (!breakable && listed != facts.breakable.end())
        facts.breakable.erase(listed);
    if (breakable && listed == facts.breakable.end())
        list_breakable(facts, index);
}

/// Notes that the entries of a column within `moved` may no longer stand in the order of their cells among
/// those alike.
void note_alike_moved(ColumnFacts& facts, std::uint32_t col, EntryRange moved)
{
    std::vector<ColumnFacts::AlikeMoved>& all = facts.alike_moved;
    const auto at = std::ranges::lower_bound(all, col, {}, &ColumnFacts::AlikeMoved::col);
    if (at == all.end() || at->col != col) {
        all.insert(at, {col, static_cast<std::uint32_t>(moved.first), static_cast<std::uint32_t>(moved.end)});
        return;
    }
    at->first = std::min(at->first, static_cast<std::uint32_t>(moved.first));
    at->end = std::max(at->end, static_cast<std::uint32_t>(moved.end));
}

/// The same where an entry was put in at `place` among the entries `alike` of its width, which moved every
/// entry after it on by one, in their order.
void note_entry_put_in(ColumnFacts& facts, std::uint32_t col, std::size_t place, EntryRange alike)
{
    for (ColumnFacts::AlikeMoved& moved : facts.alike_moved) {
        if (moved.col == col && moved.end > place)
            ++moved.end;
    }
    note_alike_moved(facts, col, alike);
}

}  // namespace

void forget_stretches(std::vector<KeptRooms>& stretches, std::size_t first, std::size_t last)
{
    const std::size_t end = std::min(last / ColumnFacts::kRoomsStretch + 1, stretches.size());
    for (std::size_t stretch = first / ColumnFacts::kRoomsStretch; stretch < end; ++stretch)
        stretches[stretch] = {};
}

bool alike_in_order(const ColumnFacts& facts, std::uint32_t col, EntryRange alike)
{
    const auto at = std::ranges::lower_bound(facts.alike_moved, col, {}, &ColumnFacts::AlikeMoved::col);
    return at == facts.alike_moved.end() || at->col != col || alike.end <= at->first ||
           at->end <= alike.first;
}

WidthOfCell* find_among_alike(const ColumnFacts& facts, std::uint32_t col, CellsWidestFirst& column,
                              EntryRange alike, std::uint32_t cell)
{
    const std::span<WidthOfCell> among = column.entries().subspan(alike.first, alike.size());
    const auto at = alike_in_order(facts, col, alike)
                        ? std::ranges::lower_bound(among, cell, {}, &WidthOfCell::cell)
                        : std::ranges::find(among, cell, &WidthOfCell::cell);
    return at != among.end() && at->cell == cell ? &*at : nullptr;
}

namespace {

/// Gives a cell another natural width, keeping its column's cells widest first.
void set_natural_width(TablePlan& plan, Cell& cell, float width)
{
    if (cell.width == width)
        return;
    if (cell.colspan == 1 && !plan.facts.widest_first.empty()) {
        CellsWidestFirst& column = plan.facts.widest_first.make(plan.col(cell));
        std::vector<KeptRooms>& stretches = plan.facts.stretch_rooms.make(plan.col(cell));
        const auto index = static_cast<std::uint32_t>(plan.index(cell));
        const std::uint32_t col = plan.col(cell);
        if (WidthOfCell* const was =
                find_among_alike(plan.facts, col, column, column.alike(cell.width), index)) {
            const auto from = static_cast<std::size_t>(was - column.entries().data());
            const std::size_t to = column.move(from, width);
            column.entries()[to] = {index, {}};
            forget_stretches(stretches, std::min(from, to), std::max(from, to));
            // It changed places only with entries between where it stood and where it stands.
            note_alike_moved(plan.facts, col, {std::min(from, to), std::max(from, to) + 1});
        } else {
            // Every entry after it moves on by one.
            const std::size_t place = column.insert({index, {}}, width);
            note_entry_put_in(plan.facts, col, place, column.alike(width));
            stretches.clear();
        }
    }
    cell.width = width;
}

}  // namespace

double room_in(std::span<const double> widths, const TablePlan& plan, const Cell& cell)
{
    return sum(widths.subspan(plan.col(cell), cell.colspan)) - 2 * plan.pad_x;
}

double room_of(const TablePlan& plan, const Cell& cell)
{
    return room_in(plan.widths, plan, cell);
}

KeptOfCell kept_of(TablePlan& plan, const Cell& cell)
{
    const auto index = static_cast<std::uint32_t>(plan.index(cell));
    if (cell.colspan == 1 && !plan.facts.widest_first.empty()) {
        CellsWidestFirst& column = plan.facts.widest_first.make(plan.col(cell));
        if (WidthOfCell* const entry =
                find_among_alike(plan.facts, plan.col(cell), column, column.alike(cell.width), index)) {
            // What is kept of it is given to be changed.
            const auto at = static_cast<std::size_t>(entry - column.entries().data());
            forget_stretches(plan.facts.stretch_rooms.make(plan.col(cell)), at, at);
            return {entry->kept, index};
        }
    }
    return {plan.facts.spanning_breaks[index], index};
}

namespace {

/// Keeps the words of a cell of that level measured in a room, with the number of lines of the height it has
/// there, and that height for the cells like it of as many lines. A cell set a character a line keeps only
/// its rooms, which tell that while its column stays as narrow: a table of thousands of columns keeps no
/// words of its cells.
void keep_words(ColumnFacts& facts, int level, const CellMeasure& measure, double room, std::uint32_t cell)
{
    const std::optional<LineWords::Broken> broken =
        measure.words ? measure.words->break_at(room) : std::nullopt;
    if (!broken || broken->by_characters) {
        facts.words.drop(cell);
        if (!broken)
            return;
    } else {
        facts.words.keep(cell, *measure.words, broken->lines, level, broken->descender);
    }
    facts.heights.try_emplace({level, broken->descender, broken->lines},
                              CellHeight{measure.height, measure.baseline});
}

}  // namespace

void keep_words(Pass& pass, TablePlan& plan, const Cell& cell, const CellMeasure& measure, double room)
{
    keep_words(plan.facts, pass.doc.get(plan.node(cell)).level, measure, room,
               static_cast<std::uint32_t>(plan.index(cell)));
}

void list_breakable(ColumnFacts& facts, std::size_t index)
{
    if (facts.many_breakable)
        return;
    if (facts.breakable.size() == kMostBreakableListed) {
        facts.many_breakable = true;
        facts.breakable = {};
        return;
    }
    facts.breakable.push_back(static_cast<std::uint32_t>(index));
}

KeptRooms kept_rooms_of(const CellMeasure& measure)
{
    return measure.text_alone ? KeptRooms::within(measure.breaks) : KeptRooms{};
}

bool wraps(const TablePlan& plan, const Cell& cell)
{
    return cell.width > room_of(plan, cell) + kHalfPixel;
}

void take_measure(TablePlan& plan, Cell& cell, const CellMeasure& measure)
{
    // Given up while its entry is found by the width that it leaves.
    plan.facts.words.drop(kept_of(plan, cell).cell);
    if (!plan.facts.narrowest_known && cell.unbreakable != measure.unbreakable)
        note_breakable(plan.facts, plan.index(cell), !measure.unbreakable);
    cell.unbreakable = measure.unbreakable;
    const auto index = static_cast<std::uint32_t>(plan.index(cell));
    if (measure.cut_width)
        plan.facts.cut_beside.assign(index, *measure.cut_width);
    else
        plan.facts.cut_beside.erase(index);
    if (NarrowestWidths& told = plan.facts.narrowest_told; plan.index(cell) < told.told())
        told.keep(plan.index(cell), measure.narrowest);
    set_natural_width(plan, cell, measure.width);
    cell.height = measure.height;
    plan.keep_baseline(cell, measure.baseline);
    kept_of(plan, cell).rooms = kept_rooms_of(measure);
}

void keep_natural_words(ColumnFacts& facts, std::uint32_t cell, int level, const CellMeasure& measure,
                        double room)
{
    keep_words(facts, level, measure, room, cell);
}

}  // namespace quorvel::flow
