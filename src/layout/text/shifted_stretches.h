#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

namespace quorvel::flow {

/// What a list that keeps no sum of its runs sums.
struct NoSum {};

/// A long list of entries found by one breaking of a text and taken up by the breakings after its edits: runs
/// of entries held in stretches that the lists of later states share, each run read moved by how far the
/// edits before it shifted it, so that a list after an edit copies only the entries it found anew.
///
/// `Rules` says what the list's entries are to it:
///
/// - `Rules::kStretch`, the most entries a stretch holds: enough that a long list has few runs, few enough
///   that copying one is quick;
/// - `Rules::moved(entry, shift)`, the entry moved by a shift, and `Rules::then(shift, later)`, two shifts
///   one after the other;
/// - `Rules::kJoinsShortRuns`: two short runs side by side are copied into one, so that a list keeps about as
///   many runs as its entries fill however many edits it went through; where not, only the run still being
///   filled is copied, and the others are shared as they were made;
/// - `Rules::Sum`, with `Rules::add(sum, entry)` and `Rules::add(sum, sum)`, where each run keeps the sum of
///   its entries, which adds up in the order of the list. A run still being filled is summed entry by entry,
///   so that a sum is the same however the runs fell.
template <class Entry, class Shift, class Rules>
class ShiftedStretches {
public:
    using Sum = typename Rules::Sum;

    std::size_t size() const { return ends_.empty() ? 0 : ends_.back(); }
    bool empty() const { return size() == 0; }

    /// The entry `index`, moved.
    Entry operator[](std::size_t index) const
    {
        const Run& run = runs_[run_of(index)];
        return Rules::moved(entry_in(run, index), run.shift);
    }
    /// The entry `index` as it was found, and how far it has moved since.
    const Entry& found(std::size_t index) const { return entry_in(runs_[run_of(index)], index); }
    Shift shift(std::size_t index) const { return runs_[run_of(index)].shift; }

    void push_back(Entry entry)
    {
        if (!fills_last())
            start_filling();
        Run& last = runs_.back();
        last.entries->push_back(std::move(entry));
        ++last.count;
        ++ends_.back();
        if (last.count == Rules::kStretch)
            seal(last);
    }

    /// Appends the entries `first` to `end` of `other`, moved further by `shift`, without copying them.
    void append_moved(const ShiftedStretches& other, std::size_t first, std::size_t end, const Shift& shift)
    {
        if (!runs_.empty())
            seal(runs_.back());
        // Only the runs that hold those entries are read, the first found by halving the ends of the runs.
        for (std::size_t number = other.run_of(first); number < other.runs_.size(); ++number) {
            const Run& run = other.runs_[number];
            const std::size_t start = number == 0 ? 0 : other.ends_[number - 1];
            if (start >= end)
                break;
            const std::size_t from = std::max(first, start);
            const std::size_t to = std::min(end, other.ends_[number]);
            if (from >= to)
                continue;
            Run moved = run;
            moved.first = run.first + (from - start);
            moved.count = to - from;
            moved.shift = Rules::then(run.shift, shift);
            // A run taken whole keeps what its entries sum to.
            if (!run.open && moved.count == run.count)
                add_run(std::move(moved), false);
            else
                add_run(std::move(moved), true);
        }
    }

    /// Keeps the entries before `end`.
    void keep_first(std::size_t end)
    {
        if (end >= size())
            return;
        const std::size_t holder = run_of(end);
        const std::size_t before = holder == 0 ? 0 : ends_[holder - 1];
        runs_.resize(holder + 1);
        ends_.resize(holder + 1);
        if (end == before) {
            runs_.pop_back();
            ends_.pop_back();
            return;
        }
        Run& last = runs_.back();
        last.count = end - before;
        ends_.back() = end;
        // A run being filled that no other list shares goes on being filled where it now ends.
        if (last.open && last.entries.use_count() == 1)
            last.entries->erase(last.entries->begin() + static_cast<std::ptrdiff_t>(last.first + last.count),
                                last.entries->end());
        if (!last.open)
            last.sum = sum_of(last);
    }

    /// Reads the entries, moved, one after another from `first` on, none of them looked up by its number.
    class Reader {
    public:
        Reader(const ShiftedStretches& list, std::size_t first) : list_(&list), at_(first)
        {
            if (first < list.size())
                enter(list.run_of(first));
        }

        bool done() const { return at_ >= list_->size(); }
        /// The number of the entry `next` reads.
        std::size_t at() const { return at_; }
        /// The entry, moved, and on to the one after it; there must be one.
        Entry next()
        {
            while (left_in_run_ == 0)
                enter(run_ + 1);
            --left_in_run_;
            ++at_;
            return Rules::moved(*entry_++, shift_);
        }

    private:
        /// Goes on in run `run`, from the entry `at_` on.
        void enter(std::size_t run)
        {
            run_ = run;
            const Run& held = list_->runs_[run];
            const std::size_t before = run == 0 ? 0 : list_->ends_[run - 1];
            entry_ = held.entries->data() + held.first + (at_ - before);
            left_in_run_ = list_->ends_[run] - at_;
            shift_ = held.shift;
        }

        const ShiftedStretches* list_;
        std::size_t at_;
        std::size_t run_ = 0;
        const Entry* entry_ = nullptr;
        std::size_t left_in_run_ = 0;
        Shift shift_{};
    };

    /// Calls `visit` with each entry, moved, from `first` to `end`.
    template <typename Visit>
    void each(std::size_t first, std::size_t end, Visit&& visit) const
    {
        std::size_t start = 0;
        for (const Run& run : runs_) {
            const std::size_t from = std::max(first, start);
            const std::size_t to = std::min(end, start + run.count);
            for (std::size_t at = from; at < to; ++at)
                visit(Rules::moved((*run.entries)[run.first + at - start], run.shift));
            start += run.count;
            if (start >= end)
                break;
        }
    }
    template <typename Visit>
    void each(Visit&& visit) const
    {
        each(0, size(), visit);
    }
    /// Calls `visit` with each entry, moved, from `first` on, while it returns true; but a run that lies
    /// wholly past `first` and keeps a sum is first offered to `take_run`, with its sum and its shift, and
    /// where that takes the run whole its entries are not visited.
    template <typename TakeRun, typename Visit>
    void each_from(std::size_t first, TakeRun&& take_run, Visit&& visit) const
    {
        if (first >= size())
            return;
        for (std::size_t number = run_of(first); number < runs_.size(); ++number) {
            const Run& run = runs_[number];
            const std::size_t start = number == 0 ? 0 : ends_[number - 1];
            if (start >= first && !run.open && take_run(run.sum, run.shift))
                continue;
            for (std::size_t at = std::max(first, start); at < ends_[number]; ++at) {
                if (!visit(Rules::moved((*run.entries)[run.first + at - start], run.shift)))
                    return;
            }
        }
    }

    /// Calls `visit(from, end, sum, shift)` with each run that holds entries from `first` on, while it
    /// returns true: the numbers of its entries from `first` on to its end, what all of its entries sum to,
    /// where it keeps that (null for a run still being filled), and its shift.
    template <typename Visit>
    void runs_from(std::size_t first, Visit&& visit) const
    {
        if (first >= size())
            return;
        for (std::size_t number = run_of(first); number < runs_.size(); ++number) {
            const Run& run = runs_[number];
            const std::size_t start = number == 0 ? 0 : ends_[number - 1];
            if (!visit(std::max(first, start), ends_[number], run.open ? nullptr : &run.sum, run.shift))
                return;
        }
    }

    /// The first entry, moved, for which `is_past` holds, where it holds for every entry after one for which
    /// it does; `size()` when there is none.
    template <typename IsPast>
    std::size_t partition_point(IsPast&& is_past) const
    {
        // The first run whose last entry is past, by halving the runs, and then the entries of that one.
        std::size_t low = 0;
        std::size_t high = runs_.size();
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            const Run& run = runs_[middle];
            if (is_past(Rules::moved((*run.entries)[run.first + run.count - 1], run.shift)))
                high = middle;
            else
                low = middle + 1;
        }
        if (low == runs_.size())
            return size();
        const Run& run = runs_[low];
        std::size_t first = 0;
        std::size_t end = run.count;
        while (first < end) {
            const std::size_t middle = first + (end - first) / 2;
            if (is_past(Rules::moved((*run.entries)[run.first + middle], run.shift)))
                end = middle;
            else
                first = middle + 1;
        }
        return (low == 0 ? 0 : ends_[low - 1]) + first;
    }

    /// What the entries from the first to `index` sum to, its own included; and those after it.
    Sum sum_to(std::size_t index) const
    {
        Sum sum{};
        std::size_t start = 0;
        for (const Run& run : runs_) {
            if (!run.open && start + run.count <= index + 1) {
                Rules::add(sum, run.sum);
            } else {
                for (std::size_t at = start; at <= index && at < start + run.count; ++at)
                    Rules::add(sum, entry_in(run, at));
                if (start + run.count > index + 1)
                    return sum;
            }
            start += run.count;
        }
        return sum;
    }
    Sum sum_after(std::size_t index) const
    {
        Sum sum{};
        std::size_t start = 0;
        for (const Run& run : runs_) {
            const std::size_t run_end = start + run.count;
            if (run_end > index + 1) {
                if (!run.open && start > index) {
                    Rules::add(sum, run.sum);
                } else {
                    for (std::size_t at = std::max(start, index + 1); at < run_end; ++at)
                        Rules::add(sum, entry_in(run, at));
                }
            }
            start = run_end;
        }
        return sum;
    }

    /// Whether the shift of a run that holds an entry from `first` on, or one before `end`, is one for which
    /// `holds` holds.
    template <typename Holds>
    bool shifted_from(std::size_t first, Holds&& holds) const
    {
        for (std::size_t run = 0; run < runs_.size(); ++run)
            if (ends_[run] > first && holds(runs_[run].shift))
                return true;
        return false;
    }
    template <typename Holds>
    bool shifted_before(std::size_t end, Holds&& holds) const
    {
        for (std::size_t run = 0; run < runs_.size(); ++run)
            if ((run == 0 ? 0 : ends_[run - 1]) < end && holds(runs_[run].shift))
                return true;
        return false;
    }

private:
    struct Run {
        std::shared_ptr<std::vector<Entry>> entries;
        std::size_t first = 0;
        std::size_t count = 0;
        Shift shift{};
        [[no_unique_address]] Sum sum{};  ///< Of its entries, once it is no longer being filled.
        bool open = false;                ///< Whether it is still being filled, and summed entry by entry.
    };

    std::size_t run_of(std::size_t index) const
    {
        return static_cast<std::size_t>(std::ranges::upper_bound(ends_, index) - ends_.begin());
    }
    const Entry& entry_in(const Run& run, std::size_t index) const
    {
        const std::size_t number = &run - runs_.data();
        const std::size_t before = number == 0 ? 0 : ends_[number - 1];
        return (*run.entries)[run.first + index - before];
    }

    /// Whether the last run is this list's own, being filled, so that an entry may be added to it in place.
    bool fills_last() const
    {
        if (runs_.empty())
            return false;
        const Run& last = runs_.back();
        return last.open && last.count < Rules::kStretch && last.entries.use_count() == 1 &&
               last.first + last.count == last.entries->size();
    }

    /// Makes the last run one this list fills: the last there is, where it is still being filled but is
    /// shared, or is short enough to join, copied into a stretch of its own; else a new one.
    void start_filling()
    {
        auto stretch = std::make_shared<std::vector<Entry>>();
        if (!runs_.empty() && (runs_.back().open || Rules::kJoinsShortRuns) &&
            runs_.back().count < Rules::kStretch) {
            Run& last = runs_.back();
            if constexpr (Rules::kJoinsShortRuns)
                stretch->reserve(Rules::kStretch);
            copy_moved(last, *stretch);
            const std::size_t count = last.count;
            last = {std::move(stretch), 0, count, Shift{}, Sum{}, true};
            return;
        }
        const std::size_t start = size();
        runs_.push_back({std::move(stretch), 0, 0, Shift{}, Sum{}, true});
        ends_.push_back(start);
    }

    static Sum sum_of(const Run& run)
    {
        Sum sum{};
        if constexpr (!std::is_same_v<Sum, NoSum>)
            for (std::size_t at = run.first; at < run.first + run.count; ++at)
                Rules::add(sum, (*run.entries)[at]);
        return sum;
    }
    /// Ends the filling of a run: it keeps the sum of its entries from then on, but for a short one of a list
    /// that joins short runs, which stays open to be joined, summed entry by entry, and keeps none.
    static void seal(Run& run)
    {
        if (!run.open)
            return;
        run.open = Rules::kJoinsShortRuns && run.count < Rules::kStretch;
        if (!run.open)
            run.sum = sum_of(run);
    }
    static void copy_moved(const Run& run, std::vector<Entry>& into)
    {
        for (std::size_t at = run.first; at < run.first + run.count; ++at)
            into.push_back(Rules::moved((*run.entries)[at], run.shift));
    }

    /// Adds a run taken from another list, its sum made again where `summed` says so.
    void add_run(Run run, bool summed)
    {
        if (run.count == 0)
            return;
        if constexpr (Rules::kJoinsShortRuns) {
            if (!runs_.empty() && runs_.back().count + run.count <= Rules::kStretch) {
                auto joined = std::make_shared<std::vector<Entry>>();
                joined->reserve(Rules::kStretch);
                copy_moved(runs_.back(), *joined);
                copy_moved(run, *joined);
                Run& last = runs_.back();
                ends_.back() += run.count;
                last = {std::move(joined),
                        0,
                        ends_.back() - (runs_.size() == 1 ? 0 : ends_[runs_.size() - 2]),
                        Shift{},
                        Sum{},
                        true};
                return;
            }
        }
        if (summed)
            run.sum = sum_of(run);
        run.open = false;
        ends_.push_back(size() + run.count);
        runs_.push_back(std::move(run));
    }

    std::vector<Run> runs_;
    std::vector<std::size_t> ends_;  ///< The entries up to the end of each run.
};

}  // namespace quorvel::flow
