#include "layout/layout_boxes.h"

#include <utility>

namespace quorvel {
namespace {

void drop_runs_past(std::vector<BoxRun>& runs, std::size_t count)
{
    std::erase_if(runs, [&](const BoxRun& run) { return run.end > count; });
}

}  // namespace

void LayoutBoxes::truncate(std::size_t count)
{
    stored_.resize(std::min(count, stored_.size()));
    drop_runs_past(runs_, count);
    drop_runs_past(spanning_, count);
    reach_again_from(stored_.size() / kStretch * kStretch);
}

void LayoutBoxes::reach_again_from(std::size_t first)
{
    const std::size_t from = first / kStretch * kStretch;
    reach_.resize(from / kStretch);
    for (std::size_t index = from; index < stored_.size(); ++index)
        widen_reach(index, stored_[index]);
}

void LayoutBoxes::add_run(const BoxRun& run)
{
    runs_.push_back(run);
    if (run.spans)
        spanning_.push_back(run);
}

void LayoutBoxes::take_over(LayoutBoxes&& earlier, const BoxRun& run, std::size_t kept)
{
    const std::size_t first = stored_.size();
    const std::size_t rows = run.end - run.first;
    std::vector<Kept> taken = std::move(earlier.stored_);
    earlier = {};
    // The boxes written before the run, such as those of the cells in sight, may be more or fewer than they
    // were. The kept boxes' x and width are left as they were: the run that they join gives theirs.
    const auto kept_boxes = [&] {
        const auto from = taken.begin() + run.first;
        return std::ranges::subrange(from, from + static_cast<std::ptrdiff_t>(kept));
    };
    if (first < run.first) {
        std::ranges::copy(kept_boxes(), taken.begin() + static_cast<std::ptrdiff_t>(first));
    } else if (first > run.first) {
        taken.resize(std::max(taken.size(), first + rows));
        std::ranges::copy_backward(kept_boxes(), taken.begin() + static_cast<std::ptrdiff_t>(first + kept));
    }
    taken.resize(first + rows);
    std::ranges::copy(stored_, taken.begin());
    stored_ = std::move(taken);
    reach_again_from(first);
}

}  // namespace quorvel
