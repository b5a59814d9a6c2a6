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
    const auto run = std::ranges::find_if(earlier->box_runs, [&](const BoxRun& each) {
        const RowRunSource* const source = pass.caches.row_runs.source_of(each.stamp);
        return source && source->table == table && each.end - each.first == rows &&
               each.end <= earlier->boxes.size();
    });
    return run == earlier->box_runs.end() ? nullptr : &*run;
}

/// Takes over the boxes of the pass's earlier layout, with the first `kept` of its `run` moved to follow
/// those written so far, and room after them for the rest of the run.
void take_earlier_boxes(Pass& pass, const BoxRun run, std::size_t kept)
{
    std::vector<LayoutBox>& boxes = pass.out->boxes;
    const std::size_t first = boxes.size();
    const std::size_t rows = run.end - run.first;
    std::vector<LayoutBox> taken = std::move(pass.earlier->boxes);
    // The cells in sight, written before the rows, may be more or fewer than they were.
    const auto kept_rows = [&] {
        const auto from = taken.begin() + run.first;
        return std::ranges::subrange(from, from + static_cast<std::ptrdiff_t>(kept));
    };
    if (first < run.first) {
        std::ranges::copy(kept_rows(), taken.begin() + first);
    } else if (first > run.first) {
        taken.resize(std::max(taken.size(), first + rows));
        std::ranges::copy_backward(kept_rows(), taken.begin() + static_cast<std::ptrdiff_t>(first + kept));
    }
    taken.resize(first + rows);
    std::ranges::copy(boxes, taken.begin());
    boxes = std::move(taken);
    // What is left of the earlier layout no longer fits together.
    *pass.earlier = {};
    pass.earlier = nullptr;
}

/// Gives the boxes of rows the table's place across the page, which typing in a cell may have changed. The
/// rows of one run all span the table, so the first tells for all.
void span_across(std::span<LayoutBox> row_boxes, Column across)
{
    if (row_boxes.empty() || (row_boxes.front().x == across.x && row_boxes.front().w == across.width))
        return;
    for (LayoutBox& box : row_boxes) {
        box.x = across.x;
        box.w = across.width;
    }
}

/// The first row whose box is not of its node from its top down to the next row's.
std::size_t first_moved(std::span<const LayoutBox> kept, const PlacedRows& rows)
{
    for (std::size_t row = 0; row < kept.size(); ++row) {
        const LayoutBox now = rows.box(row);
        if (kept[row].node != now.node || kept[row].y != now.y || kept[row].h != now.h)
            return row;
    }
    return kept.size();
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

LayoutBox PlacedRows::box(std::size_t row) const
{
    return box_between(nodes[row], across, top + tops[row], top + tops[row + 1]);
}

BoxRun add_row_run(Pass& pass, const RowRunSource& source, const PlacedRows& rows)
{
    std::vector<LayoutBox>& boxes = pass.out->boxes;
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
        return {first, static_cast<std::uint32_t>(boxes.size()), runs.stamp(source)};
    }
    const BoxRun run = *earlier;
    const bool in_place = runs.written_from(run.stamp, source);
    const RowRunSource before{.table = source.table, .rows = rows.moved.since, .top = source.top};
    const std::size_t moved =
        in_place ? count
        : runs.written_from(run.stamp, before)
            ? std::min(rows.moved.first, count)
            : first_moved(std::span(pass.earlier->boxes).subspan(run.first, count), rows);
    take_earlier_boxes(pass, run, moved);
    const std::span<LayoutBox> kept = std::span(boxes).subspan(first);
    span_across(kept.first(moved), rows.across);
    for (std::size_t row = moved; row < count; ++row)
        kept[row] = rows.box(row);
    return {first, static_cast<std::uint32_t>(boxes.size()), in_place ? run.stamp : runs.stamp(source)};
}

}  // namespace quorvel::flow
