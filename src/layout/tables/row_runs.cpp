#include "layout/tables/row_runs.h"

#include <algorithm>
#include <atomic>
#include <cstddef>

#include "layout/engine/caches.h"

namespace quorvel::flow {
namespace {

/// Enough for the long tables of a few views.
constexpr std::size_t kRecentRuns = 8;

/// The run of the pass's earlier layout that holds the boxes of `table`'s `rows` rows; null for none.
const BoxRun* earlier_run(const Pass& pass, NodeId table, std::size_t rows)
{
    const LayoutResult* const earlier = pass.earlier;
    if (!earlier || pass.out != pass.whole)
        return nullptr;
    const std::span<const BoxRun> runs = earlier->boxes.runs();
    const auto run = std::ranges::find_if(runs, [&](const BoxRun& each) {
        const RowRunSource* const source = pass.caches.row_runs.source_of(each.stamp);
        return source && source->table == table && each.end - each.first == rows &&
               each.end <= earlier->boxes.size();
    });
    return run == runs.end() ? nullptr : &*run;
}

/// The first row whose box is not of its node from its top down to the next row's.
std::size_t first_moved(const LayoutBoxes& earlier, const BoxRun& run, const PlacedRows& rows)
{
    const std::size_t count = run.end - run.first;
    auto kept = earlier.begin() + run.first;
    for (std::size_t row = 0; row < count; ++row, ++kept) {
        const LayoutBox was = *kept;
        const LayoutBox now = rows.box(row);
        if (was.node != now.node || was.y != now.y || was.h != now.h)
            return row;
    }
    return count;
}

/// The run of the boxes from `first` to `end`, all of which span the table.
BoxRun spanning(std::size_t first, std::size_t end, std::uint64_t stamp, Column across)
{
    return {.first = static_cast<std::uint32_t>(first),
            .end = static_cast<std::uint32_t>(end),
            .stamp = stamp,
            .spans = true,
            .across = {.x = across.x, .w = across.width}};
}

}  // namespace

std::uint64_t new_stamp()
{
    static std::atomic<std::uint64_t> latest{0};
    return ++latest;
}

std::uint64_t RowRuns::stamp(const RowRunSource& source)
{
    if (recent_.size() == kRecentRuns)
        recent_.erase(recent_.begin());
    return recent_.emplace_back(new_stamp(), source).first;
}

const RowRunSource* RowRuns::source_of(std::uint64_t stamp) const
{
    const auto found = std::ranges::find(recent_, stamp, &std::pair<std::uint64_t, RowRunSource>::first);
    return stamp == 0 || found == recent_.end() ? nullptr : &found->second;
}

bool RowRuns::written_from(std::uint64_t stamp, const RowRunSource& source)
{
    const auto found = std::ranges::find(recent_, stamp, &std::pair<std::uint64_t, RowRunSource>::first);
    if (found == recent_.end() || found->second != source)
        return false;
    std::rotate(found, found + 1, recent_.end());
    return true;
}

bool RowRuns::any_among(const LayoutBoxes& boxes) const
{
    return std::ranges::any_of(boxes.runs(), [&](const BoxRun& run) { return source_of(run.stamp); });
}

LayoutBox PlacedRows::box(std::size_t row) const
{
    return box_between(nodes[row], across, top + tops[row], top + tops[row + 1]);
}

BoxRun add_row_run(Pass& pass, const RowRunSource& source, const PlacedRows& rows)
{
    LayoutBoxes& boxes = pass.out->boxes;
    const auto first = static_cast<std::uint32_t>(boxes.size());
    const std::size_t count = rows.nodes.size();
    RowRuns& runs = pass.caches.row_runs;
    const BoxRun* const earlier = earlier_run(pass, source.table, count);
    if (!earlier) {
        // With room to spare, so that the boxes after the table do not move the whole list again.
        if (const std::size_t needed = first + count; boxes.capacity() < needed)
            boxes.reserve(needed + needed / 2);
        for (std::size_t row = 0; row < count; ++row)
            boxes.push_back(rows.box(row));
        return spanning(first, boxes.size(), runs.stamp(source), rows.across);
    }
    const BoxRun run = *earlier;
    const bool in_place = runs.written_from(run.stamp, source);
    const RowRunSource before{.table = source.table, .rows = rows.moved.since, .top = source.top};
    const std::size_t moved = in_place ? count
                              : runs.written_from(run.stamp, before)
                                  ? std::min(rows.moved.first, count)
                                  : first_moved(pass.earlier->boxes, run, rows);
    // The kept rows are not written at all: the new run gives them the table's place across the page, which
    // typing in a cell may have changed. What is left of the earlier layout no longer fits together.
    boxes.take_over(std::move(pass.earlier->boxes), run, moved);
    *pass.earlier = {};
    pass.earlier = nullptr;
    boxes.set_rows(first + moved, count - moved, [&](std::size_t row) { return rows.box(moved + row); });
    return spanning(first, boxes.size(), in_place ? run.stamp : runs.stamp(source), rows.across);
}

}  // namespace quorvel::flow
