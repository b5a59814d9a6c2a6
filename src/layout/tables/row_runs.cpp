#include "layout/tables/row_runs.h"

#include <algorithm>
#include <atomic>
#include <span>

#include "layout/engine/caches.h"

namespace quorvel::flow {
namespace {

/// Enough for the long tables of a few views.
constexpr std::size_t kRecentRuns = 8;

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

bool RowRuns::written_from(std::uint64_t stamp, const RowRunSource& source)
{
    const auto found = std::ranges::find(recent_, stamp, &std::pair<std::uint64_t, RowRunSource>::first);
    if (found == recent_.end() || found->second != source)
        return false;
    std::rotate(found, found + 1, recent_.end());
    return true;
}

std::optional<BoxRun> take_earlier_rows(Pass& pass, const RowRunSource& source, Column across,
                                        std::size_t rows)
{
    LayoutResult* const earlier = pass.earlier;
    // The boxes written so far go in front of the run, and the run stays where it was.
    std::vector<LayoutBox>& boxes = pass.out->boxes;
    if (!earlier || pass.out != pass.whole)
        return std::nullopt;
    const auto run = std::ranges::find_if(earlier->box_runs, [&](const BoxRun& each) {
        return each.stamp != 0 && each.first == boxes.size() && each.end - each.first == rows &&
               each.end <= earlier->boxes.size();
    });
    if (run == earlier->box_runs.end() || !pass.caches.row_runs.written_from(run->stamp, source))
        return std::nullopt;
    const BoxRun taken = *run;
    std::vector<LayoutBox> kept = std::move(earlier->boxes);
    std::ranges::copy(boxes, kept.begin());
    kept.resize(taken.end);
    boxes = std::move(kept);
    // What is left of the earlier layout no longer fits together.
    *earlier = {};
    pass.earlier = nullptr;
    // The rows of one run all span the table, which typing in a cell may have widened.
    const std::span<LayoutBox> row_boxes = std::span(boxes).subspan(taken.first);
    if (!row_boxes.empty() && (row_boxes.front().x != across.x || row_boxes.front().w != across.width)) {
        for (LayoutBox& box : row_boxes) {
            box.x = across.x;
            box.w = across.width;
        }
    }
    return taken;
}

}  // namespace quorvel::flow
