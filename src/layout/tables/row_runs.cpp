#include "layout/tables/row_runs.h"

#include <algorithm>
#include <atomic>
#include <cstddef>

#include "layout/engine/caches.h"
#include "layout/engine/spent_room.h"

namespace quorvel::flow {
namespace {

/// So many rows are written again at little cost in every layout that places them.
constexpr std::size_t kFewRows = 16;

/// Enough for the long tables of a few views.
constexpr std::size_t kRecentRuns = 8;

/// The run of the pass's earlier layout that holds the boxes of as many rows of `table`; null for none.
/// The runs of the earlier layout that may hold rows to take over. Sources are only forgotten while a pass
/// runs, and the earlier layout's runs stay as they are until one is taken over, when it is let go of.
const std::vector<std::uint32_t>& earlier_row_runs(Pass& pass)
{
    std::optional<std::vector<std::uint32_t>>& known = pass.memo.earlier_row_runs;
    if (!known) {
        known.emplace();
        const std::span<const BoxRun> runs = pass.earlier->boxes.runs();
        for (std::size_t number = 0; number < runs.size(); ++number)
            if (pass.caches.row_runs.source_of(runs[number].stamp))
                known->push_back(static_cast<std::uint32_t>(number));
    }
    return *known;
}

/// The run of the pass's earlier layout that holds the boxes of as many rows of `table`; null for none.
const BoxRun* earlier_run(Pass& pass, NodeId table, std::size_t rows)
{
    const LayoutResult* const earlier = pass.earlier;
    // The long column for pages takes a table's rows over with the piece that holds them, and reads the
    // column before for the glyphs of its paragraphs.
    if (!earlier || pass.out != pass.whole || pass.request.pages)
        return nullptr;
    const std::span<const BoxRun> runs = earlier->boxes.runs();
    for (const std::uint32_t number : earlier_row_runs(pass)) {
        if (number >= runs.size())
            break;
        const BoxRun& each = runs[number];
        const RowRunSource* const source = pass.caches.row_runs.source_of(each.stamp);
        if (source && source->table == table && each.end - each.first == rows &&
            each.end <= earlier->boxes.size())
            return &each;
    }
    return nullptr;
}

/// The run of the boxes from `first` to `end`, all of which span the table from its top.
BoxRun spanning(std::size_t first, std::size_t end, std::uint64_t stamp, const PlacedRows& rows)
{
    return {.first = static_cast<std::uint32_t>(first),
            .end = static_cast<std::uint32_t>(end),
            .stamp = stamp,
            .spans = true,
            .across = {.x = rows.across.x, .w = rows.across.width},
            .top = rows.top};
}

}  // namespace

std::uint64_t new_stamp()
{
    return new_stamps(1);
}

std::uint64_t new_stamps(std::size_t count)
{
    static std::atomic<std::uint64_t> latest{0};
    return latest.fetch_add(count) + 1;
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

// Runs of rows span their table; those of blocks stepped over, most of a long flow's, are not read.
bool RowRuns::any_among(const LayoutBoxes& boxes) const
{
    return std::ranges::any_of(boxes.spanning_runs(),
                               [&](const BoxRun& run) { return source_of(run.stamp); });
}

bool RowRuns::any_long_among(const LayoutBoxes& boxes) const
{
    return std::ranges::any_of(boxes.spanning_runs(), [&](const BoxRun& run) {
        return run.end - run.first > kFewRows && source_of(run.stamp);
    });
}

bool earlier_holds_rows_of(Pass& pass, NodeId table, std::size_t rows)
{
    return earlier_run(pass, table, rows) != nullptr;
}

bool write_on_in_room_of_earlier(Pass& pass, NodeId table, std::size_t rows)
{
    if (!earlier_run(pass, table, rows))
        return false;
    write_in_room_of(*pass.out, *pass.earlier);
    return true;
}

void let_go_of_all_but_rows_in_earlier(Pass& pass, NodeId table, std::size_t rows)
{
    if (earlier_run(pass, table, rows))
        keep_only_boxes_and_room(*pass.earlier);
}

void add_row_run(Pass& pass, const RowRunSource& source, const PlacedRows& rows)
{
    LayoutBoxes& boxes = pass.out->boxes;
    const std::size_t first = boxes.size();
    const std::vector<NodeId>& nodes = *rows.rows.nodes;
    const std::size_t count = nodes.size();
    RowRuns& runs = pass.caches.row_runs;
    const BoxRun* const earlier = earlier_run(pass, source.table, count);
    if (!earlier) {
        // With room to spare, so that the boxes after the table do not move the whole list again.
        if (const std::size_t needed = first + count; boxes.capacity() < needed)
            boxes.reserve(needed + needed / 2);
        const RowTops& tops = *rows.rows.tops;
        for (std::size_t row = 0; row < count; ++row)
            boxes.push_back(
                box_between(nodes[row], rows.across, rows.top + tops[row], rows.top + tops[row + 1]));
        // The rows of a short table out of the band are boxes like any other: nothing takes them over or
        // holds one of them, and a run would keep the table's rows and their sum alive beside each of many.
        if (count <= kFewRows && !pass.in_band(rows.top, rows.top + tops[count]))
            return;
        boxes.add_run(spanning(first, boxes.size(), runs.stamp(source), rows), rows.rows);
        return;
    }
    // The rows are not written at all: the new run gives them the table's place across the page, which
    // typing in a cell may have changed, and reads the rest from the plan. What is left of the earlier layout
    // no longer fits together.
    const BoxRun was = *earlier;
    const std::uint64_t stamp = runs.written_from(was.stamp, source) ? was.stamp : runs.stamp(source);
    boxes.take_over_rows(std::move(pass.earlier->boxes), was, spanning(first, first + count, stamp, rows),
                         rows.rows);
    empty_keeping_room(*pass.earlier);
    pass.earlier = nullptr;
}

}  // namespace quorvel::flow
