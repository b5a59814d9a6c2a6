#include "layout/layout_boxes.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace quorvel {
namespace {

void drop_runs_past(std::vector<BoxRun>& runs, std::size_t count)
{
    std::erase_if(runs, [&](const BoxRun& run) { return run.end > count; });
}

}  // namespace

LayoutBoxes& LayoutBoxes::operator=(LayoutBoxes&& other) noexcept
{
    stored_ = std::move(other.stored_);
    size_ = std::exchange(other.size_, 0);
    written_ = std::exchange(other.written_, 0);
    earlier_runs_ = std::move(other.earlier_runs_);
    next_earlier_ = std::exchange(other.next_earlier_, 0);
    runs_ = std::move(other.runs_);
    spanning_ = std::move(other.spanning_);
    reach_ = std::move(other.reach_);
    other.stored_.clear();
    other.earlier_runs_.clear();
    other.runs_.clear();
    other.spanning_.clear();
    other.reach_.clear();
    return *this;
}

void LayoutBoxes::begin_again()
{
    earlier_runs_.clear();
    std::ranges::copy_if(runs_, std::back_inserter(earlier_runs_),
                         [&](const BoxRun& run) { return run.stamp != 0 && run.end <= size_; });
    stored_.resize(size_);
    size_ = 0;
    written_ = 0;
    next_earlier_ = 0;
    runs_.clear();
    spanning_.clear();
    reach_.clear();
}

bool LayoutBoxes::take_over_run(std::uint64_t stamp)
{
    while (next_earlier_ < earlier_runs_.size() && earlier_runs_[next_earlier_].first < size_)
        ++next_earlier_;
    if (next_earlier_ == earlier_runs_.size() || size_ < written_)
        return false;
    const BoxRun& run = earlier_runs_[next_earlier_];
    if (run.first != size_ || run.stamp != stamp || run.end > stored_.size())
        return false;
    // The boxes of a run follow one another down the page, so the first and the last of each stretch that
    // it reaches into tell how far it reaches there.
    for (std::size_t first = run.first; first < run.end; first = end_of_stretch(first)) {
        size_ = std::min<std::size_t>(run.end, (first / kStretch + 1) * kStretch);
        widen_reach(first, stored_[first]);
        widen_reach(size_ - 1, stored_[size_ - 1]);
    }
    written_ = size_;
    add_run(run);
    ++next_earlier_;
    return true;
}

void LayoutBoxes::truncate(std::size_t count)
{
    size_ = std::min(count, size_);
    drop_runs_past(runs_, count);
    drop_runs_past(spanning_, count);
    reach_again_from(size_ / kStretch * kStretch);
}

void LayoutBoxes::reach_again_from(std::size_t first)
{
    const std::size_t from = first / kStretch * kStretch;
    reach_.resize(from / kStretch);
    for (std::size_t index = from; index < size_; ++index)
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
    const std::size_t first = size_;
    const std::size_t rows = run.end - run.first;
    std::vector<Kept> taken = std::move(earlier.stored_);
    taken.resize(earlier.size_);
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
    std::ranges::copy(std::span(stored_).first(first), taken.begin());
    stored_ = std::move(taken);
    size_ = stored_.size();
    written_ = size_;
    // What the room held before is gone with it.
    earlier_runs_.clear();
    next_earlier_ = 0;
    reach_again_from(first);
}

}  // namespace quorvel
