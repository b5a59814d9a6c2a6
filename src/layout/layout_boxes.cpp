#include "layout/layout_boxes.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <span>
#include <unordered_map>
#include <utility>

namespace quorvel {
namespace {

bool past(const BoxRun& run, std::size_t count)
{
    return run.end > count;
}

}  // namespace

LayoutBoxes& LayoutBoxes::operator=(LayoutBoxes&& other) noexcept
{
    stored_ = std::exchange(other.stored_, {});
    size_ = std::exchange(other.size_, 0);
    written_ = std::exchange(other.written_, 0);
    runs_ = std::exchange(other.runs_, {});
    run_count_ = std::exchange(other.run_count_, 0);
    next_earlier_ = std::exchange(other.next_earlier_, 0);
    runs_written_ = std::exchange(other.runs_written_, 0);
    earlier_runs_written_over_ = std::exchange(other.earlier_runs_written_over_, {});
    spanning_ = std::exchange(other.spanning_, {});
    earlier_spanning_ = std::exchange(other.earlier_spanning_, {});
    reach_ = std::exchange(other.reach_, {});
    earlier_reach_ = std::exchange(other.earlier_reach_, {});
    earlier_layout_ = std::exchange(other.earlier_layout_, 0);
    layout_ = std::exchange(other.layout_, new_layout());
    writes_ = std::exchange(other.writes_, 0);
    unmoved_ = std::exchange(other.unmoved_, {});
    written_after_ = std::exchange(other.written_after_, {});
    return *this;
}

std::uint64_t LayoutBoxes::new_layout()
{
    static std::atomic<std::uint64_t> latest{0};
    return latest.fetch_add(1, std::memory_order_relaxed) + 1;
}

void LayoutBoxes::begin_again()
{
    stored_.resize(size_);
    runs_.resize(run_count_);
    size_ = 0;
    written_ = 0;
    run_count_ = 0;
    next_earlier_ = 0;
    runs_written_ = 0;
    earlier_runs_written_over_.clear();
    earlier_spanning_ = std::exchange(spanning_, {});
    earlier_reach_ = std::exchange(reach_, {});
    written_after_ = standing();
    unmoved_.clear();
    earlier_layout_ = std::exchange(layout_, new_layout());
    ++writes_;
}

bool LayoutBoxes::may_take_over_stepped(const SteppedBoxes& part) const
{
    if (part.layout == 0 || part.layout != earlier_layout_ || part.first != size_ || size_ < written_ ||
        part.end > stored_.size() || part.runs == 0 || part.first_run < run_count_ ||
        part.first_run + part.runs > runs_.size() || (part.end - 1) / kStretch >= earlier_reach_.size())
        return false;
    const auto taken = std::span(runs_).subspan(part.first_run, part.runs);
    return taken.front().first == part.first && taken.back().end == part.end;
}

bool LayoutBoxes::bring_stepped_runs(SteppedBoxes& part)
{
    ++writes_;
    if (part.first_run >= run_count_ || part.runs == 0 || part.layout == 0 ||
        part.layout != earlier_layout_ || part.first_run + part.runs > runs_.size())
        return part.first_run >= run_count_;
    // Those this layout has written over are read from where it kept them, the rest where they lie, before
    // any is written again.
    std::vector<BoxRun> brought;
    brought.reserve(part.runs);
    auto kept = std::ranges::lower_bound(earlier_runs_written_over_, part.first_run, {},
                                         &std::pair<std::uint32_t, BoxRun>::first);
    for (std::size_t index = part.first_run; index < part.first_run + part.runs; ++index) {
        if (index >= runs_written_) {
            brought.push_back(runs_[index]);
            continue;
        }
        if (kept == earlier_runs_written_over_.end() || kept->first != index)
            return false;
        brought.push_back((kept++)->second);
    }
    for (std::size_t number = 0; number < brought.size(); ++number)
        write_run(run_count_ + number, brought[number]);
    part.first_run = static_cast<std::uint32_t>(run_count_);
    return true;
}

void LayoutBoxes::write_run(std::size_t index, const BoxRun& run)
{
    if (index >= runs_written_ && index < runs_.size())
        earlier_runs_written_over_.emplace_back(static_cast<std::uint32_t>(index), runs_[index]);
    if (index < runs_.size())
        runs_[index] = run;
    else
        runs_.push_back(run);
    runs_written_ = std::max(runs_written_, index + 1);
}

bool LayoutBoxes::may_meet_stepped(const SteppedBoxes& part) const
{
    if (part.layout == 0 || part.layout != earlier_layout_ || part.first == size_ || part.end <= size_ ||
        size_ < written_ || part.end > stored_.size() || part.runs == 0 || part.first_run < run_count_ ||
        part.first_run + part.runs > runs_.size())
        return false;
    const auto taken = std::span(runs_).subspan(part.first_run, part.runs);
    // The rows of a run that spans are read through the run's place among the boxes, which this would move.
    return taken.front().first == part.first && taken.back().end == part.end &&
           std::ranges::none_of(taken, &BoxRun::spans);
}

bool LayoutBoxes::meet_stepped(SteppedBoxes& part, std::span<const LayoutBox> written_over)
{
    if (!may_meet_stepped(part))
        return false;
    const auto runs = std::span(runs_).subspan(part.first_run, part.runs);
    if (part.first > size_) {
        const std::uint32_t by = part.first - static_cast<std::uint32_t>(size_);
        // The boxes move down over those of blocks this layout has passed, and the runs kept after the part
        // still find theirs where they were.
        std::copy(stored_.begin() + part.first, stored_.begin() + part.end,
                  stored_.begin() + static_cast<std::ptrdiff_t>(size_));
        for (BoxRun& run : runs) {
            run.first -= by;
            run.end -= by;
        }
        part.first -= by;
        part.end -= by;
        return true;
    }
    const auto by = static_cast<std::uint32_t>(size_ - part.first);
    if (written_over.size() != by)
        return false;
    // The boxes move up past those this layout wrote over theirs, into the room of the first boxes kept after
    // the part, which now come after more boxes than they did and so could not be taken over where they lie;
    // those kept further down still find theirs where they were.
    if (stored_.size() < part.end + by)
        stored_.resize(part.end + by);
    std::copy_backward(stored_.begin() + part.first + by, stored_.begin() + part.end,
                       stored_.begin() + part.end + by);
    std::copy(written_over.begin(), written_over.end(), stored_.begin() + part.first + by);
    for (BoxRun& run : runs) {
        run.first += by;
        run.end += by;
    }
    part.first += by;
    part.end += by;
    return true;
}

bool LayoutBoxes::take_over_stepped(SteppedBoxes& part, std::span<const LayoutBox> written_over)
{
    ++writes_;
    if (!may_take_over_stepped(part)) {
        if (!meet_stepped(part, written_over))
            return false;
        // Moved, the boxes no longer fill the stretches that the layout before measured, so their reach is
        // measured anew; they follow one another down the page, as where they were placed.
        const auto runs = std::span(runs_).subspan(part.first_run, part.runs);
        reach_over_rows(part.first, part.end, runs);
        hold_stepped(part, runs, PartIds::by_runs);
        return true;
    }
    reach_as_earlier(part.first, part.end, 0);
    hold_stepped(part, std::span(runs_).subspan(part.first_run, part.runs), PartIds::widened);
    hold_unmoved(part.first, part.end);
    return true;
}

bool LayoutBoxes::take_over_in_place(std::uint64_t layout, std::size_t count, double dy)
{
    ++writes_;
    const std::size_t end = size_ + count;
    if (layout == 0 || layout != earlier_layout_ || size_ < written_ || end > stored_.size() ||
        (count > 0 && (end - 1) / kStretch >= earlier_reach_.size()))
        return false;
    if (count == 0)
        return true;
    if (dy != 0)
        for (Kept& box : std::span(stored_).subspan(size_, count))
            box.y += dy;
    reach_as_earlier(size_, end, dy);
    if (dy == 0)
        hold_unmoved(size_, end);
    size_ = end;
    written_ = size_;
    return true;
}

void LayoutBoxes::hold_stepped(SteppedBoxes& part, std::span<const BoxRun> taken, PartIds ids)
{
    // The runs before it in the room are gone, as this layout has passed their boxes; where as many runs
    // come before it as did, they lie where they are to be held.
    if (taken.data() != runs_.data() + run_count_) {
        for (std::size_t number = 0; number < taken.size(); ++number)
            write_run(run_count_ + number, taken[number]);
        // Where they overlap, those read from where they lay are now others.
        taken = std::span(runs_).subspan(run_count_, taken.size());
    }
    list_spanning_as_earlier(part, taken);
    if (ids == PartIds::as_earlier) {
        widen_nodes_as_earlier(part.first, part.end);
    } else if (ids == PartIds::by_runs) {
        // Each stretch may hold the ids of every run that reaches into it, which its boxes there hold some
        // of, and those of the boxes between the runs.
        std::size_t from = part.first;
        for (const BoxRun& run : taken) {
            widen_nodes_over(from, run.first);
            from = run.end;
            if (run.least_node > run.most_node || run.spans) {
                widen_nodes_over(run.first, run.end);
                continue;
            }
            for (std::size_t stretch = run.first / kStretch; stretch * kStretch < run.end; ++stretch)
                reach_[stretch].widen_nodes(run.least_node, run.most_node);
        }
        widen_nodes_over(from, part.end);
    }
    part.first_run = static_cast<std::uint32_t>(run_count_);
    part.layout = layout_;
    run_count_ += part.runs;
    runs_written_ = std::max(runs_written_, run_count_);
    next_earlier_ = run_count_;
    size_ = part.end;
    written_ = size_;
}

void LayoutBoxes::list_spanning_as_earlier(const SteppedBoxes& part, std::span<const BoxRun> taken)
{
    // Those the layout before listed from the part's first box on, in order; boxes that moved to meet
    // these hold none.
    auto each = std::ranges::lower_bound(earlier_spanning_, part.first, {},
                                         [](const Spanning& earlier) { return earlier.run.first; });
    for (; each != earlier_spanning_.end() && each->run.end <= part.end; ++each) {
        const auto held = std::ranges::lower_bound(taken, each->run.first, {}, &BoxRun::first);
        if (held != taken.end() && held->first == each->run.first && held->spans)
            spanning_.push_back({*held, each->rows});
    }
}

bool LayoutBoxes::take_over_run(const BoxRun& run)
{
    ++writes_;
    BoxRun kept = run;
    if (!earlier_run_alike(kept) || kept.top != run.top)
        return false;
    take_over_earlier(kept);
    // Of the same nodes from the same top, kept from it, they read as they did.
    hold_unmoved(kept.first, kept.end);
    return true;
}

void LayoutBoxes::hold_unmoved(std::size_t first, std::size_t end)
{
    if (first >= end)
        return;
    if (!unmoved_.empty() && unmoved_.back().end == first)
        unmoved_.back().end = static_cast<std::uint32_t>(end);
    else
        unmoved_.push_back({static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(end)});
}

bool LayoutBoxes::earlier_run_alike(BoxRun& run)
{
    if (run.first != size_ || size_ < written_)
        return false;
    // The runs kept are in order, and those before the first that these boxes have not passed are gone.
    next_earlier_ = std::max(next_earlier_, run_count_);
    while (next_earlier_ < runs_.size() && runs_[next_earlier_].first < size_)
        ++next_earlier_;
    if (next_earlier_ == runs_.size())
        return false;
    const BoxRun& kept = runs_[next_earlier_];
    if (kept.stamp == 0 || kept.spans || kept.stamp != run.stamp || kept.first != run.first ||
        kept.end != run.end || kept.across != run.across || kept.end > stored_.size())
        return false;
    run = kept;
    return true;
}

void LayoutBoxes::take_over_earlier(const BoxRun& run)
{
    // The run is held first, as its boxes are read from its top.
    ++next_earlier_;
    add_run(run);
    reach_over_rows(run.first, run.end);
    widen_nodes_as_earlier(run.first, run.end);
    size_ = run.end;
    written_ = size_;
}

void LayoutBoxes::truncate(std::size_t count)
{
    moved_from(count);
    size_ = std::min(count, size_);
    // What is left of a run of blocks stepped over cut short is kept where it lies.
    for (const BoxRun& run : runs().subspan(run_from(size_)))
        if (!run.spans && run.first < size_)
            for (std::size_t index = run.first; index < size_; ++index)
                stored_[index].y = run.top + stored_[index].y;
    const auto runs = std::span(runs_).first(run_count_);
    run_count_ = static_cast<std::size_t>(
        std::ranges::remove_if(runs, [&](const BoxRun& run) { return past(run, count); }).begin() -
        runs.begin());
    // The rows left of a run cut short are kept as they read, for what was written for them is not.
    for (const Spanning& each : spanning_) {
        if (past(each.run, count) && each.rows.nodes) {
            for (std::size_t index = each.run.first; index < size_; ++index) {
                stored_[index] = read(index, static_cast<std::size_t>(&each - spanning_.data()));
                widen_nodes_by(index);
            }
        }
    }
    std::erase_if(spanning_, [&](const Spanning& each) { return past(each.run, count); });
    reach_again_from(size_ / kStretch * kStretch);
}

void LayoutBoxes::reach_again_from(std::size_t first)
{
    const std::size_t from = first / kStretch * kStretch;
    reach_.resize(from / kStretch);
    std::size_t run = run_from(from);
    for (std::size_t index = from; index < size_; ++index) {
        while (run < run_count_ && runs_[run].end <= index)
            ++run;
        Kept box = stored_[index];
        if (run < run_count_ && runs_[run].first <= index && !runs_[run].spans)
            box.y = runs_[run].top + box.y;
        widen_reach(index, box);
    }
}

void LayoutBoxes::keep_whole_from(std::size_t first)
{
    const auto runs = std::span(runs_).first(run_count_);
    auto from = runs.begin() + static_cast<std::ptrdiff_t>(run_from(first));
    while (from != runs.end() && from->first < first)
        ++from;
    if (std::none_of(from, runs.end(), [](const BoxRun& run) { return !run.spans; }))
        return;
    for (auto run = from; run != runs.end(); ++run)
        if (!run->spans)
            for (std::size_t index = run->first; index < run->end; ++index)
                stored_[index].y = run->top + stored_[index].y;
    run_count_ = static_cast<std::size_t>(
        std::remove_if(from, runs.end(), [](const BoxRun& run) { return !run.spans; }) - runs.begin());
}

void LayoutBoxes::reach_as_earlier(std::size_t first, std::size_t end, double dy)
{
    for (std::size_t stretch = first / kStretch; first < end;) {
        // The stretches that the boxes fill, from the first not yet begun, are those the layout before
        // measured, moved as the boxes moved: a long part taken over reads no stretch of its own.
        if (const std::size_t through = std::min(end / kStretch, earlier_reach_.size());
            first == stretch * kStretch && stretch == reach_.size() && through > stretch) {
            // With room for as many stretches as the layout before, so that those after the part add to them
            // in place rather than move them all.
            reach_.reserve(std::max(reach_.capacity(), earlier_reach_.size()));
            reach_.insert(reach_.end(), earlier_reach_.begin() + static_cast<std::ptrdiff_t>(stretch),
                          earlier_reach_.begin() + static_cast<std::ptrdiff_t>(through));
            if (dy != 0)
                for (Reach& moved : std::span(reach_).subspan(stretch)) {
                    moved.top += dy;
                    moved.bottom += dy;
                }
            stretch = through;
            first = stretch * kStretch;
            continue;
        }
        // A stretch that they share with the boxes around them reaches at least as far as its boxes did
        // there.
        const std::size_t last = std::min(end, (stretch + 1) * kStretch);
        widen_reach(first, earlier_reach_[stretch].top + dy, earlier_reach_[stretch].bottom + dy);
        widen_nodes_as_earlier(first, last);
        first = last;
        ++stretch;
    }
}

void LayoutBoxes::widen_nodes_as_earlier(std::size_t first, std::size_t end)
{
    for (std::size_t stretch = first / kStretch; first < end; ++stretch) {
        const std::size_t last = std::min(end, (stretch + 1) * kStretch);
        if (stretch < earlier_reach_.size()) {
            Reach& reach = reach_[stretch];
            const bool whole = first == stretch * kStretch && last == (stretch + 1) * kStretch &&
                               reach.least_node == UINT32_MAX;
            reach.widen_nodes(earlier_reach_[stretch]);
            // Each of its boxes is the one the layout before held at its number.
            if (whole)
                reach.rises = earlier_reach_[stretch].rises;
        } else
            widen_nodes_over(first, last);
        first = last;
    }
}

void LayoutBoxes::widen_nodes_over(std::size_t first, std::size_t end)
{
    while (first < end) {
        const std::size_t last = std::min(end, (first / kStretch + 1) * kStretch);
        // Found in a copy of their own, which the boxes read cannot alias.
        std::uint32_t least = UINT32_MAX;
        std::uint32_t most = 0;
        for (const Kept& box : std::span(stored_).subspan(first, last - first)) {
            least = std::min(least, box.node);
            most = std::max(most, box.node);
        }
        reach_[first / kStretch].widen_nodes(least, most);
        first = last;
    }
}

void LayoutBoxes::reach_over_rows(std::size_t first, std::size_t end, std::span<const BoxRun> runs)
{
    // The rows follow one another down the page, so the first and the last of each stretch that they reach
    // into tell how far they reach there.
    const std::size_t spanning = spanning_from(first);
    auto run = std::ranges::upper_bound(runs, static_cast<std::uint32_t>(first), {}, &BoxRun::end);
    const auto widen_by = [&](std::size_t index) {
        LayoutBox box = read(index, spanning);
        while (run != runs.end() && run->end <= index)
            ++run;
        if (run != runs.end() && run->first <= index && !run->spans)
            box.y = run->top + box.y;
        widen_reach(index, box.y, box.y + box.h);
    };
    while (first < end) {
        const std::size_t last = std::min(end, (first / kStretch + 1) * kStretch) - 1;
        widen_by(first);
        widen_by(last);
        first = last + 1;
    }
}

HeldRow LayoutBoxes::row_at(double y, double top) const
{
    for (const Spanning& each : spanning_) {
        if (!each.rows.nodes || !each.rows.tops || each.rows.tops->rows() == 0)
            continue;
        const RowTops& tops = *each.rows.tops;
        const double from_top = y - each.run.top;
        if (from_top < 0 || from_top >= tops.back())
            continue;
        const std::size_t row = tops.row_at(from_top);
        return {each.rows.nodes, row, top - each.run.top - tops[row]};
    }
    return {};
}

void LayoutBoxes::add_run(const BoxRun& run, RowSource rows)
{
    moved_from(run.first);
    write_run(run_count_, run);
    ++run_count_;
    if (!run.spans) {
        BoxRun& held = runs_[run_count_ - 1];
        if (held.least_node > held.most_node)
            for (const Kept& box : std::span(stored_).subspan(held.first, held.end - held.first)) {
                held.least_node = std::min(held.least_node, box.node);
                held.most_node = std::max(held.most_node, box.node);
            }
        return;
    }
    if (!rows.nodes) {
        spanning_.push_back({run, {}});
        return;
    }
    widen_reach_by_rows(run, *rows.tops);
    spanning_.push_back({run, std::move(rows)});
}

void LayoutBoxes::widen_reach_by_rows(const BoxRun& run, const RowTops& tops)
{
    // What was written for them is not what they are: each stretch reaches from the top of its first row to
    // the bottom of its last, read as their boxes are. Where a row ends, the next begins, so the end read of
    // each stretch is the top of the next one's first row.
    double first_top = run.top + tops[0];
    for (std::size_t first = run.first; first < run.end;) {
        const std::size_t last = std::min<std::size_t>(run.end, (first / kStretch + 1) * kStretch) - 1;
        const double last_top = run.top + tops[last - run.first];
        const double end = run.top + tops[last + 1 - run.first];
        widen_reach(first, first_top, last_top + (end - last_top));
        first_top = end;
        first = last + 1;
    }
}

LayoutBoxes::Mark LayoutBoxes::mark() const
{
    Mark mark{.boxes = size_, .stretches = reach_.size()};
    if (const std::size_t stretch = size_ / kStretch; stretch < reach_.size()) {
        const Reach& open = reach_[stretch];
        mark.top = open.top;
        mark.bottom = open.bottom;
        mark.least_node = open.least_node;
        mark.most_node = open.most_node;
    }
    return mark;
}

void LayoutBoxes::reach_back_to(const Mark& mark)
{
    reach_.resize(std::min(reach_.size(), mark.stretches));
    if (const std::size_t stretch = mark.boxes / kStretch; stretch < reach_.size())
        reach_[stretch] = {mark.top, mark.bottom, mark.least_node, mark.most_node};
}

void LayoutBoxes::reach_over_spanning_rows_from(std::size_t first)
{
    for (std::size_t each = spanning_.size(); each > 0 && spanning_[each - 1].run.first >= first; --each)
        if (const Spanning& run = spanning_[each - 1]; run.rows.nodes)
            widen_reach_by_rows(run.run, *run.rows.tops);
}

void LayoutBoxes::take_over(LayoutBoxes&& earlier, const BoxRun& run, std::size_t kept)
{
    const std::size_t first = size_;
    take_room(std::move(earlier), run, kept);
    // The reach of the boxes before the run is known already, and the rows that are not kept widen theirs
    // as they are set.
    reach_over_rows(first, first + kept);
    for (std::size_t index = first; index < first + kept; ++index)
        widen_nodes_by(index);
}

void LayoutBoxes::take_over_rows(LayoutBoxes&& earlier, const BoxRun& was, const BoxRun& now, RowSource rows)
{
    take_room(std::move(earlier), was, 0);
    add_run(now, std::move(rows));
}

void LayoutBoxes::take_room(LayoutBoxes&& earlier, const BoxRun& run, std::size_t kept)
{
    const std::size_t first = size_;
    moved_from(first);
    const std::size_t rows = run.end - run.first;
    std::vector<Kept> taken = std::move(earlier.stored_);
    taken.resize(earlier.size_);
    earlier = {};
    // What the room held before is gone with it.
    runs_.resize(run_count_);
    runs_written_ = run_count_;
    earlier_runs_written_over_.clear();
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
}

}  // namespace quorvel
