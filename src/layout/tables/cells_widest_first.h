#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "foundation/dealt_order.h"
#include "layout/engine/pass.h"

namespace quorvel::flow {

/// The rooms in which the lines of a cell of text alone break as they do in the measure that gave it its
/// height, natural or wrapped, so that it keeps its height and baseline there; none for any other cell. They
/// are kept in sixteenths of a pixel, from no less and up to no more than the line breaker found them, so
/// that they hold a room only where the breaker's do: a long table keeps them for every cell. A room within
/// a sixteenth of a pixel of either end, or beyond the widest they tell apart, may break the lines as they
/// do and not be held, which costs the cell a breaking again and nothing else.
struct KeptRooms {
    /// A room as they compare it: in whole sixteenths of a pixel, rounded down, from below nothing up to
    /// their widest.
    using Room = std::int32_t;
    static constexpr double kSteps = 16;  ///< To a pixel.
    /// The least that holds no room, and the beyond that holds every room from the least on.
    static constexpr std::uint16_t kNone = std::numeric_limits<std::uint16_t>::max();
    static constexpr Room kWidest = kNone - 1;

    std::uint16_t least = kNone;
    std::uint16_t beyond = 0;

    static KeptRooms within(const BreakRooms& rooms);
    bool hold(double room) const { return hold_room(as_room(room)); }
    /// The same for a room that `as_room` gave, compared more quickly.
    bool hold_room(Room room) const { return (least <= room) & (room < beyond); }
    static Room as_room(double room)
    {
        if (!(room >= 0))
            return -1;
        return room >= kWidest / kSteps ? kWidest : static_cast<Room>(room * kSteps);
    }
    bool operator==(const KeptRooms&) const = default;
};
static_assert(sizeof(KeptRooms) == 4);

/// A cell of a column, with the rooms in which its lines break as they do in its measure, which a column
/// whose width changes reads as it reads the widths. The words of a cell that wraps, where its number of
/// lines tells its height, are kept by its number in `ColumnFacts::words`.
struct WidthOfCell {
    std::uint32_t cell = 0;  ///< An index into `TablePlan::cells`.
    KeptRooms kept{};

    bool operator==(const WidthOfCell&) const = default;
};
static_assert(sizeof(WidthOfCell) == 8);

/// The entries of a column's cells that span it alone, by their natural widths, widest first, those alike in
/// any order. The widths are kept once for each run of entries alike, which in a long column are few, as a
/// natural width is a whole number of pixels and a little: the letters that move a column find the cells of
/// the rows in view among its entries by halving among the runs, which lie together, rather than reading a
/// record lying apart at every step. The runs follow the entries in one list, so that a column of a wide
/// table, of a cell or two, asks for its room once.
class CellsWidestFirst {
public:
    /// Entries from `first` up to `end`.
    struct Range {
        std::size_t first = 0;
        std::size_t end = 0;

        std::size_t size() const { return end - first; }
    };

    /// While the cells are read, each in turn, out of order; then put in order by their widths, which
    /// `width_of(cell)` tells, the widest first and those alike by their cells.
    void reserve(std::size_t entries) { slots_.reserve(entries + std::min(entries, kRoomForRuns)); }
    void add(WidthOfCell entry)
    {
        slots_.push_back(entry);
        ++count_;
    }
    template <typename WidthOf>
    void put_in_order(WidthOf&& width_of);

    std::span<WidthOfCell> entries() { return {slots_.data(), count_}; }
    std::span<const WidthOfCell> entries() const { return {slots_.data(), count_}; }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    /// The entries `width` wide; where there are none, where they would stand.
    Range alike(float width) const;
    /// How many entries are wider than `width`: those that lead.
    std::size_t wider_than(double width) const;
    /// The width of the entry at `place`.
    float width_at(std::size_t place) const;

    /// Moves the entry at `place`, of the width it had, to where an entry `width` wide belongs, passing each
    /// width between at a step: as entries alike may stand in any order, it changes places with the first or
    /// last of them, however many there are. Answers where it now stands; the others that it passed stand
    /// between there and where it stood.
    std::size_t move(std::size_t place, float width);
    /// Puts in an entry `width` wide after those alike; every entry after it moves on by one. Answers where.
    std::size_t insert(WidthOfCell entry, float width);

    /// The entries and the runs are as they are to be: each run holds some entries, the narrower after.
    bool runs_sound() const;

private:
    /// The room made beside the entries of a column for the runs of their widths, where it is made for them
    /// as they are read: a column of a wide table, of a cell or two, then takes its runs without growing.
    static constexpr std::size_t kRoomForRuns = 2;
    /// The room kept beyond the runs of a column for those of the widths its cells come to have, a quarter of
    /// as many: a list grown to hold one more would move its entries, of a column of a long table, each time
    /// it is grown, and one grown by doubling would keep twice their room.
    static std::size_t room_for_more_runs(std::size_t runs) { return runs / 4 + 1; }
    /// Makes room for one slot more, where the list has none.
    void make_room();

    /// Entries that are as wide, from the end of the run before up to `end`, kept in a slot of the list.
    struct Run {
        float width = 0;
        std::uint32_t end = 0;
    };
    std::size_t run_count() const { return slots_.size() - count_; }
    Run run_of(std::size_t run) const
    {
        const WidthOfCell& slot = slots_[count_ + run];
        return {std::bit_cast<float>(slot.cell), std::bit_cast<std::uint32_t>(slot.kept)};
    }
    void set_end(std::size_t run, std::uint32_t end)
    {
        slots_[count_ + run].kept = std::bit_cast<KeptRooms>(end);
    }
    std::uint32_t run_end(std::size_t run) const { return run_of(run).end; }
    std::size_t first_of(std::size_t run) const { return run == 0 ? 0 : run_end(run - 1); }
    /// The first of the runs no wider than `width`.
    std::size_t first_run_within(double width) const;
    /// The run that holds the entry at `place`.
    std::size_t run_at(std::size_t place) const;
    /// Makes an empty run `width` wide before `run`, or takes out `run` where it has emptied.
    void open_run(std::size_t run, float width);
    void close_if_empty(std::size_t run);

    std::vector<WidthOfCell> slots_{};  ///< The entries, then the runs.
    std::size_t count_ = 0;             ///< Of the entries.
};

template <typename WidthOf>
void CellsWidestFirst::put_in_order(WidthOf&& width_of)
{
    const auto count = static_cast<std::uint32_t>(count_);
    slots_.resize(count);
    std::vector<float> widths(count);
    for (std::uint32_t number = 0; number < count; ++number)
        widths[number] = static_cast<float>(width_of(slots_[number].cell));
    std::vector<std::uint32_t> order;
    // The cells of a column mostly come in their order, and most read as wide as many others: they are dealt
    // out to their widths, which keeps those alike in their order.
    if (std::ranges::is_sorted(entries(), {}, &WidthOfCell::cell)) {
        order = stable_order(
            count, [&](std::uint32_t number) { return widths[number]; }, std::greater<>{});
    } else {
        order.resize(count);
        for (std::uint32_t number = 0; number < count; ++number)
            order[number] = number;
        std::ranges::sort(order, [&](std::uint32_t one, std::uint32_t other) {
            return widths[one] != widths[other] ? widths[one] > widths[other]
                                                : slots_[one].cell < slots_[other].cell;
        });
    }
    std::vector<Run> runs;
    for (std::uint32_t place = 0; place < count; ++place) {
        if (runs.empty() || runs.back().width != widths[order[place]])
            runs.push_back({widths[order[place]], 0});
        runs.back().end = place + 1;
    }
    quorvel::put_in_order(slots_, order);
    const std::size_t room = count + runs.size() + room_for_more_runs(runs.size());
    if (slots_.capacity() < count + runs.size() || slots_.capacity() > room + kRoomForRuns) {
        std::vector<WidthOfCell> held;
        held.reserve(room);
        held.assign(slots_.begin(), slots_.end());
        slots_ = std::move(held);
    }
    for (const Run& made : runs)
        slots_.push_back({std::bit_cast<std::uint32_t>(made.width), std::bit_cast<KeptRooms>(made.end)});
}

}  // namespace quorvel::flow
