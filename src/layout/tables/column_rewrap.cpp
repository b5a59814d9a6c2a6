#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include "layout/engine/caches.h"
#include "layout/tables/column_entries.h"
#include "layout/tables/number_marks.h"
#include "layout/tables/table_plan.h"

// How the cells that wrap, or wrapped, are measured again when their columns' rooms change: only those whose
// lines a change breaks otherwise, read in a quick pass over each column's kept rooms.

namespace quorvel::flow {

using Cell = TablePlan::Cell;

/// What measuring a cell again in its room changed of it.
enum class ColumnFacts::Remeasured : std::uint8_t {
    Nothing,  ///< Its lines break there as in the measure that its height comes from.
    Rooms,    ///< They break otherwise, into as many lines: it keeps its height and baseline.
    Height,   ///< It may have another height or baseline, which its row is to follow.
    /// Its measure stopped within the lines that the layout's measures may break: it keeps its height, and
    /// the next layout that settles goes on with it.
    Unfinished,
};

// The cell itself is read and written only where its number of lines changes.
std::optional<ColumnFacts::Remeasured>
ColumnFacts::height_from_words(TablePlan& plan, Cell& cell, double room, KeptRooms& kept, std::uint32_t index)
{
    KeptWords& known = words;
    if (!known.holds(index))
        return std::nullopt;
    const std::optional<LineWords::Broken> broken = known.break_at(index, room);
    if (!broken)
        return std::nullopt;
    Remeasured remeasured = Remeasured::Rooms;
    // Its height follows from its number of lines and the depth of its last, which a column's move may
    // change alone.
    if (broken->lines != known.lines(index) || broken->descender != known.depth(index)) {
        const auto height = heights.find({known.level(index), broken->descender, broken->lines});
        if (height == heights.end())
            return std::nullopt;
        cell.height = static_cast<float>(height->second.height);
        plan.keep_baseline(cell, height->second.baseline);
        known.set_lines(index, broken->lines, broken->descender);
        remeasured = Remeasured::Height;
    }
    kept = KeptRooms::within(broken->rooms);
    if (broken->by_characters)
        known.drop(index);
    return remeasured;
}

ColumnFacts::Remeasured ColumnFacts::measure_at_room(Pass& pass, TablePlan& plan, Cell& cell,
                                                     AlikeCells& alike, KeptOfCell kept, double room)
{
    if (kept.rooms.hold(room))
        return Remeasured::Nothing;
    if (const std::optional<Remeasured> from_words =
            height_from_words(plan, cell, room, kept.rooms, kept.cell)) {
        ++pass.caches.work.cells_broken_again;
        return *from_words;
    }
    const CellMeasure measure = measure_cell(pass, plan.node(cell), room, alike, Wanted::Height);
    if (MeasureBound* const bound = pass.scope.measure_bound; bound && std::exchange(bound->stopped, false))
        return Remeasured::Unfinished;
    cell.height = measure.height;
    plan.keep_baseline(cell, measure.baseline);
    kept.rooms = kept_rooms_of(measure);
    keep_words(pass, plan, cell, measure, room);
    return Remeasured::Height;
}

bool ColumnFacts::wrap_if_needed(Pass& pass, TablePlan& plan, Cell& cell, AlikeCells& alike, KeptOfCell kept)
{
    if (!wraps(plan, cell))
        return false;
    ++wrapped;
    return measure_at_room(pass, plan, cell, alike, kept, std::max(room_of(plan, cell), 1.0)) ==
           Remeasured::Height;
}

namespace {

/// What a cell that is not among those edited needs when its room changes. Its height comes from a measure
/// whose rooms it keeps, so where its lines break in the room it is to be measured in as in that one, it
/// keeps its height.
enum class Rewrap {
    Kept,     ///< Nothing.
    AtRoom,   ///< To be measured again at its room, where it wraps now.
    Natural,  ///< To be measured again at its natural width, where it wrapped only before.
};

/// Whether a cell wraps in its room before and after a change of the room.
struct Wrapping {
    bool before = false;
    bool now = false;
};

Wrapping wrapping_of(float width, double room_before, double room_now)
{
    return {width > room_before + kHalfPixel, width > room_now + kHalfPixel};
}

Rewrap rewrap_of(Wrapping wrapping, const KeptRooms& kept, double room_now, double natural_room)
{
    if (wrapping.now)
        return kept.hold(std::max(room_now, 1.0)) ? Rewrap::Kept : Rewrap::AtRoom;
    if (wrapping.before)
        return kept.hold(std::max(natural_room, 1.0)) ? Rewrap::Kept : Rewrap::Natural;
    return Rewrap::Kept;
}

}  // namespace

bool ColumnFacts::rewrap_spanning_cell(Pass& pass, TablePlan& plan, Cell& cell, double room_before,
                                       double natural_room, AlikeCells& alike)
{
    const KeptOfCell kept = kept_of(plan, cell);
    const double room_now = room_of(plan, cell);
    const Wrapping wrapping = wrapping_of(cell.width, room_before, room_now);
    wrapped -= wrapping.before;
    switch (rewrap_of(wrapping, kept.rooms, room_now, natural_room)) {
    case Rewrap::Kept: wrapped += wrapping.now; return false;
    case Rewrap::AtRoom: return wrap_if_needed(pass, plan, cell, alike, kept);
    case Rewrap::Natural:
        forget_cut_move(plan, cell);
        take_measure(plan, cell, measure_cell(pass, plan.node(cell), natural_room, alike));
        note_cut_move(plan, cell);
        return true;
    }
    return false;
}

namespace {

/// How many entries ahead of the one measured the records of the next are asked for, and their parts that
/// those records name.
constexpr std::size_t kRecordsAhead = 16;
constexpr std::size_t kPartsAhead = 8;

/// What `ahead` is to ask for of an entry: the records it names, or what those records name in turn.
enum class ReadAhead : std::uint8_t { Records, Parts };

/// The first of the entries from `from` on whose rooms do not hold `room`, as `KeptRooms::as_room` gives it.
/// Most hold it, so they are read four at a time, with no branch for each.
WidthOfCell* first_not_holding(WidthOfCell* from, WidthOfCell* end, KeptRooms::Room room)
{
    const auto holds = [room](const WidthOfCell& entry) { return entry.kept.hold_room(room); };
    for (; end - from >= 4; from += 4) {
        if (!(holds(from[0]) & holds(from[1]) & holds(from[2]) & holds(from[3])))
            break;
    }
    return std::find_if_not(from, end, holds);
}

/// The rooms that all the entries of a column's stretch hold.
KeptRooms held_by_stretch(std::span<const WidthOfCell> column, std::size_t stretch)
{
    const std::size_t first = stretch * ColumnFacts::kRoomsStretch;
    KeptRooms held{.least = 0, .beyond = KeptRooms::kNone};
    for (const WidthOfCell& entry :
         column.subspan(first, std::min(ColumnFacts::kRoomsStretch, column.size() - first))) {
        held.least = std::max(held.least, entry.kept.least);
        held.beyond = std::min(held.beyond, entry.kept.beyond);
    }
    return held;
}

/// A column's list of fewer entries than so many is given the rooms of its stretches only when a change of
/// its room first reads it, which then costs little, while a list of them for each of the many columns of a
/// wide table would raise its peak.
constexpr std::size_t kStretchesKeptFrom = 64 * ColumnFacts::kRoomsStretch;

/// The rooms that the stretches of a column's entries hold, as a pass over them would leave them.
std::vector<KeptRooms> stretches_of(std::span<const WidthOfCell> column)
{
    std::vector<KeptRooms> stretches((column.size() + ColumnFacts::kRoomsStretch - 1) /
                                     ColumnFacts::kRoomsStretch);
    for (std::size_t stretch = 0; stretch < stretches.size(); ++stretch)
        stretches[stretch] = held_by_stretch(column, stretch);
    return stretches;
}

/// The cells of a table, by their indices into `TablePlan::cells`, from `first` up to `end`.
struct CellRange {
    std::uint32_t first = 0;
    std::uint32_t end = std::numeric_limits<std::uint32_t>::max();

    bool holds(std::uint32_t cell) const { return first <= cell && cell < end; }
};

/// Gives `otherwise` each of the entries of a column from `from` to `to` whose rooms do not hold `room`, as
/// `KeptRooms::as_room` gives it, in their order, passing over the stretches of entries that all hold it.
/// `otherwise` may change the entry it is given, but no other; what the stretches read hold is found again.
/// Each entry is given to `ahead` twice some turns before `otherwise`: a column that moves may change most
/// of a long table's cells, whose records lie apart, so that reading them one after another is mostly
/// waiting for each. Only the entries of the cells in `cells` are given; answers whether it passed over
/// any other that does not hold the room.
template <typename Ahead, typename Otherwise>
bool each_not_holding(std::span<WidthOfCell> column, std::vector<KeptRooms>& stretches, std::size_t from,
                      std::size_t to, KeptRooms::Room room, CellRange cells, Ahead&& ahead,
                      Otherwise&& otherwise)
{
    bool passed_over = false;
    constexpr std::size_t kStretch = ColumnFacts::kRoomsStretch;
    if (stretches.size() != (column.size() + kStretch - 1) / kStretch)
        stretches.assign((column.size() + kStretch - 1) / kStretch, {});
    // The entries found and not yet given to `otherwise`, the first at `given`.
    std::array<WidthOfCell*, kRecordsAhead> waiting{};
    std::size_t found = 0;
    std::size_t given = 0;
    const auto give_first = [&] {
        otherwise(*waiting[given % kRecordsAhead]);
        ++given;
    };
    const auto wait = [&](WidthOfCell& entry) {
        if (found - given == kRecordsAhead)
            give_first();
        ahead(entry, ReadAhead::Records);
        waiting[found % kRecordsAhead] = &entry;
        ++found;
        if (found - given > kPartsAhead)
            ahead(*waiting[(found - 1 - kPartsAhead) % kRecordsAhead], ReadAhead::Parts);
    };
    std::vector<std::size_t> read;
    for (std::size_t stretch = from / kStretch; stretch * kStretch < to; ++stretch) {
        if (stretches[stretch].hold_room(room))
            continue;
        WidthOfCell* const end = column.data() + std::min(to, (stretch + 1) * kStretch);
        bool given_here = false;
        bool passed_here = false;
        for (WidthOfCell* at =
                 first_not_holding(column.data() + std::max(from, stretch * kStretch), end, room);
             at != end; at = first_not_holding(at + 1, end, room)) {
            const bool give = cells.holds(at->cell);
            if (give)
                wait(*at);
            given_here |= give;
            passed_here |= !give;
        }
        // A stretch of which only entries passed over do not hold the room still holds what it held.
        if (given_here || !passed_here)
            read.push_back(stretch);
        passed_over |= passed_here;
    }
    while (given < found)
        give_first();
    for (const std::size_t stretch : read)
        stretches[stretch] = held_by_stretch(column, stretch);
    return passed_over;
}

/// A column's cells to look at are read one after another where they are fewer than so many times the cells
/// of the rows to settle.
constexpr std::size_t kMoreThanInRows = 4;

/// The cells of the rows to settle.
CellRange cells_of(const TablePlan& plan, RowsToSettle rows)
{
    if (rows.all())
        return {};
    const auto index = [&](std::size_t row) {
        return static_cast<std::uint32_t>(plan.first_at_or_below(std::min(row, plan.row_ids().size())) -
                                          plan.cells.begin());
    };
    return {index(rows.first), index(rows.end)};
}

/// The cells of the rows to settle that span one column alone, by their indices, column by column and each
/// column's in the order of the cells: each column that moves finds its own among them, rather than reading
/// every cell of those rows again.
class CellsByColumn {
public:
    CellsByColumn(const TablePlan& plan, CellRange cells) : starts_(plan.grid.columns + 1, 0)
    {
        const auto each_alone = [&](auto&& take) {
            for (std::uint32_t index = cells.first; index < cells.end; ++index) {
                if (const Cell& cell = plan.cells[index]; cell.colspan == 1)
                    take(index, plan.col(cell));
            }
        };
        each_alone([&](std::uint32_t, std::uint32_t col) { ++starts_[col + 1]; });
        for (std::size_t col = 1; col < starts_.size(); ++col)
            starts_[col] += starts_[col - 1];
        cells_.resize(starts_.back());
        std::vector<std::uint32_t> next(starts_.begin(), starts_.end() - 1);
        each_alone([&](std::uint32_t index, std::uint32_t col) { cells_[next[col]++] = index; });
    }

    std::span<const std::uint32_t> of(std::uint32_t col) const
    {
        return std::span(cells_).subspan(starts_[col], starts_[col + 1] - starts_[col]);
    }

private:
    std::vector<std::uint32_t> starts_;
    std::vector<std::uint32_t> cells_;
};

/// About how many of a column's entries its pass reads, over parts of its entries each with its room, as
/// `KeptRooms::as_room` gives it: those of each stretch that does not hold the part's room, and one for each
/// that does. It is counted only as far as it is asked about, for where the rows to settle are few, the
/// count that tells them cheaper is reached long before the column's end.
class PassReads {
public:
    struct Part {
        std::size_t from = 0;
        std::size_t to = 0;
        KeptRooms::Room room = 0;
    };

    PassReads(const std::vector<KeptRooms>& stretches, std::size_t entries, std::array<Part, 2> parts)
        : stretches_(stretches), kept_(stretches.size() == (entries + kStretch - 1) / kStretch),
          parts_(parts), stretch_(parts[0].from / kStretch)
    {
    }

    /// Whether the pass reads at least `count` entries.
    bool at_least(std::size_t count)
    {
        while (read_ < count && part_ < parts_.size()) {
            const Part& part = parts_[part_];
            if (kept_) {
                // The stretches that begin before the part's end.
                const std::size_t end = (part.to + kStretch - 1) / kStretch;
                const KeptRooms* const stretches = stretches_.data();
                std::size_t read = read_;
                std::size_t stretch = stretch_;
                for (; stretch < end && read < count; ++stretch)
                    read += stretches[stretch].hold_room(part.room) ? 1 : kStretch;
                read_ = read;
                stretch_ = stretch;
                if (stretch < end)
                    break;
            } else {
                read_ += part.to - part.from;
            }
            if (++part_ < parts_.size())
                stretch_ = parts_[part_].from / kStretch;
        }
        return read_ >= count;
    }

private:
    static constexpr std::size_t kStretch = ColumnFacts::kRoomsStretch;
    const std::vector<KeptRooms>& stretches_;
    bool kept_;
    std::array<Part, 2> parts_;
    std::size_t part_ = 0;
    std::size_t stretch_;
    std::size_t read_ = 0;
};

/// Whether a cell in a row that a view may show is so tall that its row runs on far below the band whatever
/// the column's small move does to its lines: many bands tall, and from halfway down it, as a room changed by
/// a fifth at most changes the number of its lines by a fifth or so. It keeps its height until the rows
/// settle; so the row's end, the rows below it and the document's height stand where they stood until then,
/// none of them in the band.
bool runs_on_below_band(const TablePlan& plan, const Cell& cell, RowsToSettle settled, double room_before,
                        double room_now)
{
    constexpr double kSmallMove = 0.8;
    constexpr double kBandsTall = 8;
    const std::size_t row = plan.row(cell);
    return cell.height > kBandsTall * settled.band_height && row >= settled.held_row &&
           row < plan.rows.tops->rows() && room_now >= kSmallMove * room_before &&
           room_before >= kSmallMove * room_now &&
           (*plan.rows.tops)[row] + cell.height / 2 > settled.band_reach;
}

}  // namespace

bool ColumnFacts::wrap_if_needed(Pass& pass, TablePlan& plan, Cell& cell, AlikeCells& alike)
{
    return wraps(plan, cell) && wrap_if_needed(pass, plan, cell, alike, kept_of(plan, cell));
}

void ColumnFacts::measure_wrapped(Pass& pass, TablePlan& plan, AlikeCells& alike)
{
    assert(&plan.facts == this);
    ColumnFacts& facts = *this;
    facts.wrapped = 0;
    facts.stretch_rooms.assign(plan.grid.columns);
    // Those that fit keep their words while they are wider than half the room, as a column that narrows
    // makes them wrap one after another, and each would be measured whole then; the narrower give theirs up.
    for (std::uint32_t col = 0; col < plan.grid.columns; ++col) {
        CellsWidestFirst* const column = facts.widest_first.find(col);
        if (column == nullptr)
            continue;
        const std::span<WidthOfCell> entries = column->entries();
        auto entry = entries.begin();
        for (; entry != entries.end() && wraps(plan, plan.cells[entry->cell]); ++entry)
            wrap_if_needed(pass, plan, plan.cells[entry->cell], alike, {entry->kept, entry->cell});
        const double room = plan.widths[col] - 2 * plan.pad_x;
        for (entry =
                 std::max(entry, entries.begin() + static_cast<std::ptrdiff_t>(column->wider_than(room / 2)));
             entry != entries.end(); ++entry)
            facts.words.drop(entry->cell);
        // Every entry has been read and holds its rooms now, so the first change of the column's room passes
        // over the stretches that hold it, as later ones do, rather than reading every entry again.
        if (entries.size() >= kStretchesKeptFrom)
            facts.stretch_rooms.make(col) = stretches_of(entries);
    }
    for (const std::size_t index : facts.spanning) {
        Cell& cell = plan.cells[index];
        if (wraps(plan, cell))
            wrap_if_needed(pass, plan, cell, alike);
        else
            facts.words.drop(static_cast<std::uint32_t>(index));
    }
}

namespace {

/// A column whose room changed, or whose rows an earlier change left out, as a rewrap meets it.
struct MovedColumn {
    std::uint32_t col = 0;
    CellsWidestFirst& listed;
    double room_before = 0;
    double room_now = 0;
    /// The entries that wrap now, which lead the column, and those to look at: all that wrap now, or
    /// wrapped before, or are wider than the room an earlier change left them in.
    std::size_t wrap_now = 0;
    std::size_t looked_at = 0;
    double least_room = 0;

    std::span<WidthOfCell> entries() const { return listed.entries(); }
};

}  // namespace

/// Measures again, after the columns' widths changed from `before`, the cells whose lines the change breaks
/// otherwise, column by column and then the cells that span several, and marks their rows.
class ColumnFacts::ColumnRewrap {
public:
    ColumnRewrap(Pass& pass, TablePlan& plan, std::span<const double> before, std::span<Cell* const> edited,
                 double natural_room, AlikeCells& alike, RowsToSettle settled)
        : pass_(pass), plan_(plan), before_(before), edited_(edited), natural_room_(natural_room),
          alike_(alike), settled_(settled), to_settle_(cells_of(plan, settled)), facts_(plan.facts),
          rows_(plan.row_ids().size())
    {
    }

    std::vector<std::uint32_t> run()
    {
        std::vector<double>& unsettled_above = facts_.unsettled_above;
        if (unsettled_above.size() != plan_.grid.columns)
            unsettled_above.assign(plan_.grid.columns, kAllSettled);
        settle_edited();
        for (std::uint32_t col = 0; col < plan_.grid.columns; ++col)
            rewrap_column(col);
        rewrap_spanning();
        return rows_.in_order();
    }

private:
    static constexpr double kAllSettled = std::numeric_limits<double>::infinity();

    /// Of `cells`, the cells of the rows to settle that span column `col` alone, those wider than
    /// `least_room`, by their entries among the column's; none where finding them would cost more than the
    /// column's pass.
    static std::optional<std::vector<WidthOfCell*>>
    entries_to_settle(const TablePlan& plan, CellsWidestFirst& column, std::uint32_t col,
                      std::span<const std::uint32_t> cells, double least_room, PassReads pass);

    bool was_edited(const Cell& cell) const { return std::ranges::find(edited_, &cell) != edited_.end(); }

    /// The edited cells were measured at their natural widths; those that wrap are measured at their rooms.
    void settle_edited()
    {
        for (Cell* cell : edited_) {
            facts_.wrap_if_needed(pass_, plan_, *cell, alike_);
            rows_.mark(plan_.row(*cell));
        }
    }

    void rewrap_column(std::uint32_t col)
    {
        const double unsettled = facts_.unsettled_above[col];
        if (before_[col] == plan_.widths[col] && unsettled == kAllSettled)
            return;
        // A column that no cell spans alone has none to wrap, nor any that was edited.
        CellsWidestFirst* const listed = facts_.widest_first.find(col);
        if (listed == nullptr)
            return;
        MovedColumn column{.col = col,
                           .listed = *listed,
                           .room_before = before_[col] - 2 * plan_.pad_x,
                           .room_now = plan_.widths[col] - 2 * plan_.pad_x};
        count_wrapping(column, unsettled);
        // Where only the rows a view may show are settled and the column's cells to look at are many more,
        // those rows' cells are found among them, and the others are left to be settled later: a column
        // that moves in a long table costs the rows in view.
        const std::optional<std::vector<WidthOfCell*>> in_rows =
            settled_.all() || column.looked_at <= kMoreThanInRows * (to_settle_.end - to_settle_.first)
                ? std::nullopt
                : entries_to_settle(plan_, *listed, col, by_column().of(col), column.least_room,
                                    pass_reads(column));
        const bool left_out = in_rows ? settle_rows_in_view(column, *in_rows) : settle_by_pass(column);
        facts_.unsettled_above[col] = left_out ? column.least_room : kAllSettled;
        // The edited cells were left out of the count, and are counted as they wrap on their own.
        for (const Cell* cell : edited_) {
            if (cell->colspan == 1 && plan_.col(*cell) == col) {
                const Wrapping wrapping = wrapping_of(cell->width, column.room_before, column.room_now);
                facts_.wrapped -= wrapping.now;
                facts_.wrapped += wrapping.before;
            }
        }
    }

    /// The cells that wrap, or wrapped, lead their column; those that wrap now keep their count, and of the
    /// others only those whose lines the change breaks otherwise are looked at again, each of which is read
    /// in a quick pass over the column's rooms alone. The cells that an earlier change left out, which are
    /// wider than the rooms it left them in, are looked at again too where they are in the rows to settle:
    /// each one's kept rooms tell whether its height is the one its room now gives it, whatever the rooms
    /// were between. The cells that wrap lead, so this is never fewer than those that wrap, now or before.
    void count_wrapping(MovedColumn& column, double unsettled)
    {
        const auto wrapping_in = [&](double room) { return column.listed.wider_than(room + kHalfPixel); };
        column.wrap_now = wrapping_in(column.room_now);
        facts_.wrapped += column.wrap_now;
        facts_.wrapped -= wrapping_in(column.room_before);
        column.least_room = std::min({column.room_before, column.room_now, unsettled});
        column.looked_at = wrapping_in(column.least_room);
    }

    /// Settles the cells of the rows in view that the change may have changed, found by their entries;
    /// answers whether it left others out.
    bool settle_rows_in_view(const MovedColumn& column, std::span<WidthOfCell* const> in_rows)
    {
        std::vector<KeptRooms>& stretches = facts_.stretch_rooms.make(column.col);
        bool left_out = false;
        for (WidthOfCell* const entry : in_rows) {
            if (was_edited(plan_.cells[entry->cell]))
                continue;
            const double room = plan_.cells[entry->cell].width > column.room_now + kHalfPixel
                                    ? column.room_now
                                    : natural_room_;
            if (entry->kept.hold_room(KeptRooms::as_room(std::max(room, 1.0))))
                continue;
            const auto at = static_cast<std::size_t>(entry - column.entries().data());
            forget_stretches(stretches, at, at);
            left_out |= !settle(column, *entry, room);
        }
        return left_out || in_rows.size() < column.looked_at;
    }

    /// Settles the cells of the column to look at in one pass over their kept rooms, those of the rows to
    /// settle: the cells that wrap now have the column's room, and most that break otherwise keep their
    /// heights; those that wrapped only before take the height of their lines at their natural width, which
    /// their words tell where they have them, as their natural widths and places are what they were. Answers
    /// whether it passed over others.
    bool settle_by_pass(const MovedColumn& column)
    {
        bool left_out = false;
        const auto others_held = [&](std::size_t from, std::size_t to, double room) {
            left_out |= each_not_holding(
                column.entries(), facts_.stretch_rooms.make(column.col), from, to,
                KeptRooms::as_room(std::max(room, 1.0)), to_settle_,
                [&](const WidthOfCell& entry, ReadAhead what) { read_ahead(entry, what); },
                [&](WidthOfCell& entry) {
                    if (!was_edited(plan_.cells[entry.cell]))
                        left_out |= !settle(column, entry, room);
                });
        };
        others_held(0, column.wrap_now, column.room_now);
        others_held(column.wrap_now, column.looked_at, natural_room_);
        return left_out;
    }

    void read_ahead(const WidthOfCell& entry, ReadAhead what)
    {
        if (what == ReadAhead::Records) {
            facts_.words.read_record_ahead(entry.cell);
            __builtin_prefetch(&plan_.cells[entry.cell], 1);
        } else {
            facts_.words.read_words_ahead(entry.cell);
        }
    }

    /// Measures a cell again in `room` where its lines break otherwise there, and marks its row where its
    /// height may have changed; answers false where it leaves a cell that runs on far below the band to be
    /// settled later.
    bool settle(const MovedColumn& column, WidthOfCell& entry, double room)
    {
        Cell& cell = plan_.cells[entry.cell];
        if (runs_on_below_band(plan_, cell, settled_, column.room_before, column.room_now))
            return false;
        // A layout that settles the rows may bound the lines their long cells' measures break, and each
        // goes on from where it stopped in the next.
        const ScopeGuard guard(pass_);
        if (pass_.request.measure_lines > 0)
            pass_.scope.measure_bound = &pass_.measure_bound;
        const Remeasured remeasured =
            facts_.measure_at_room(pass_, plan_, cell, alike_, {entry.kept, entry.cell}, std::max(room, 1.0));
        if (remeasured == Remeasured::Height)
            rows_.mark(plan_.row(cell));
        return remeasured != Remeasured::Unfinished;
    }

    /// About how many of the column's entries its pass reads.
    PassReads pass_reads(const MovedColumn& column)
    {
        return PassReads(
            facts_.stretch_rooms.make(column.col), column.entries().size(),
            {{{0, column.wrap_now, KeptRooms::as_room(std::max(column.room_now, 1.0))},
              {column.wrap_now, column.looked_at, KeptRooms::as_room(std::max(natural_room_, 1.0))}}});
    }

    const CellsByColumn& by_column()
    {
        return by_column_ ? *by_column_ : by_column_.emplace(plan_, to_settle_);
    }

    void rewrap_spanning()
    {
        for (const std::size_t index : facts_.spanning) {
            Cell& cell = plan_.cells[index];
            const double room_before = room_in(before_, plan_, cell);
            if (room_before != room_of(plan_, cell) && !was_edited(cell) &&
                facts_.rewrap_spanning_cell(pass_, plan_, cell, room_before, natural_room_, alike_))
                rows_.mark(plan_.row(cell));
        }
    }

    Pass& pass_;
    TablePlan& plan_;
    std::span<const double> before_;
    std::span<Cell* const> edited_;
    double natural_room_;
    AlikeCells& alike_;
    RowsToSettle settled_;
    CellRange to_settle_;
    std::optional<CellsByColumn> by_column_{};
    ColumnFacts& facts_;
    /// A column that moves may change the heights of most of its cells, which it meets widest first: their
    /// rows are marked, rather than listed and sorted.
    NumberMarks rows_;
};

/// Of `cells`, the cells of the rows to settle that span column `col` alone, those wider than `least_room`,
/// by their entries among the column's, which are found by their widths among those alike; none where
/// finding them would cost more than the column's pass, which reads about as many of them one after another
/// as `pass` counts.
std::optional<std::vector<WidthOfCell*>>
ColumnFacts::ColumnRewrap::entries_to_settle(const TablePlan& plan, CellsWidestFirst& column,
                                             std::uint32_t col, std::span<const std::uint32_t> cells,
                                             double least_room, PassReads pass)
{
    // Halving among the widths costs some steps of the column's pass, which reads four entries at once, and
    // each of the alike that are read lies apart from the last, where the pass reads them in their order;
    // where they still stand in the order of their cells, the cell is found among them by halving too.
    constexpr std::size_t kStepsToFind = 16;
    constexpr std::size_t kStepsApart = 2;
    // The widths are looked up first, and the cells alike read only where all of them may be.
    struct Sought {
        std::uint32_t cell = 0;
        EntryRange alike;
    };
    std::vector<Sought> sought;
    std::size_t cost = 0;
    for (const std::uint32_t index : cells) {
        const Cell& cell = plan.cells[index];
        if (!(cell.width > least_room + kHalfPixel))
            continue;
        const EntryRange alike = column.alike(cell.width);
        sought.push_back({index, alike});
        cost += kStepsToFind +
                (plan.facts.alike_in_order(col, alike) ? kStepsToFind : kStepsApart * alike.size());
        if (!pass.at_least(cost))
            return std::nullopt;
    }
    std::vector<WidthOfCell*> found;
    for (const auto& [index, alike] : sought) {
        if (WidthOfCell* const entry = plan.facts.find_among_alike(col, column, alike, index))
            found.push_back(entry);
    }
    return found;
}

std::vector<std::uint32_t> ColumnFacts::rewrap(Pass& pass, TablePlan& plan, std::span<const double> before,
                                               std::span<Cell* const> edited, double natural_room,
                                               AlikeCells& alike, RowsToSettle rows)
{
    return ColumnRewrap(pass, plan, before, edited, natural_room, alike, rows).run();
}

}  // namespace quorvel::flow
