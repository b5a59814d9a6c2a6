#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <optional>
#include <vector>

namespace quorvel::flow {

/// How an edit moved the text after it: from `settled_from` on, in the text after the edit, the text reads
/// as the text before it did, `added` further on. Both in the unit of the starts met, characters or bytes.
struct SettledText {
    std::size_t settled_from = 0;
    std::ptrdiff_t added = 0;
};

/// Where lines broken again after an edit meet the lines broken before it. The one property its users rely
/// on: past the edit, a line that begins where an earlier line began, moved by what the edit added, and that
/// stands as that line stood, is that line; so the lines from the meeting point on are the earlier lines
/// from there on, shifted by the edit, and nothing after it need be broken again.
///
/// Where no line meets an earlier start, as past a letter among characters or runs all alike, a line past
/// the edit may still begin lines that break as those after the earlier line at its depth did: the rules of
/// such text (`EvenLines` of a word cut across lines, `PeriodicLines` of text that repeats a short period,
/// `RepeatedRuns` of runs that do) take those lines moved, from `earlier_line_at_depth`, and the breaking
/// goes on after them, looking for a start to meet afresh.
///
/// `Starts` holds where the earlier lines, or the few of them that may be met, began in the text before the
/// edit, rising: `size()`, `start(index)`, and `read(first, end, into)`, which appends those from `first` to
/// `end` as a stretch is read the faster.
/// The earlier line that begins at `depth`, to the bit, among `count` whose depths `depth_of(index)` tells,
/// rising, whose lines after it stand where lines that break alike from there stand; nothing where none
/// does. A rule that knows the lines after a line past an edit to break as those after an earlier one takes
/// them from the earlier line at its depth: of a paragraph's table, or a place at a line's start of a long
/// measure.
template <class DepthOf>
std::optional<std::size_t> earlier_line_at_depth(std::size_t count, DepthOf&& depth_of, double depth)
{
    std::size_t low = 0;
    std::size_t high = count;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (depth_of(middle) >= depth)
            high = middle;
        else
            low = middle + 1;
    }
    if (low >= count || depth_of(low) != depth)
        return std::nullopt;
    return low;
}

template <class Starts>
class MeetingPoint {
public:
    /// Meets the earlier starts from `first_candidate` on, or, where none is given, from the first that a
    /// line met may begin at, found once a line is offered.
    MeetingPoint(const Starts& earlier, SettledText edit, std::optional<std::size_t> first_candidate = {})
        : earlier_(&earlier), edit_(edit), candidate_(first_candidate)
    {
    }

    /// The earlier start that a line may meet next, by its number among them, once known; nothing where
    /// none is left.
    std::optional<std::size_t> candidate() const
    {
        if (!candidate_ || *candidate_ >= earlier_->size())
            return std::nullopt;
        return candidate_;
    }

    /// Where, in the text after the edit, the next earlier start that a line may meet stands; the largest
    /// value there is where none is left. Lines found without being offered, as a cut word's may be, stop
    /// before it.
    std::size_t next() const
    {
        const std::optional<std::size_t> index = candidate();
        if (!index)
            return std::numeric_limits<std::size_t>::max();
        return static_cast<std::size_t>(
            std::max(static_cast<std::ptrdiff_t>(edit_.settled_from), now(earlier_->start(*index))));
    }

    /// The earlier start that a line beginning at `at`, in the text after the edit, meets where it stands as
    /// that line stood (`stands_alike(index)`); nothing else. Lines are offered in the order of the text; a
    /// start offered once is not offered again.
    template <class StandsAlike>
    std::optional<std::size_t> meets(std::size_t at, StandsAlike&& stands_alike)
    {
        if (at < edit_.settled_from)
            return std::nullopt;
        if (!candidate_)
            candidate_ = first_from(at);
        for (; *candidate_ < earlier_->size(); ++*candidate_) {
            const std::ptrdiff_t start = now(start_at(*candidate_));
            if (start < static_cast<std::ptrdiff_t>(at))
                continue;
            if (start != static_cast<std::ptrdiff_t>(at))
                return std::nullopt;
            const std::size_t index = (*candidate_)++;
            if (stands_alike(index))
                return index;
            return std::nullopt;
        }
        return std::nullopt;
    }

    /// Looks for the next start to meet afresh at the next line offered, as where lines were taken from
    /// further on by another rule.
    void look_again() { candidate_.reset(); }

private:
    /// The earlier starts are read this many at a time, as lines past an edit mostly meet one soon.
    static constexpr std::size_t kStartsRead = 256;

    std::ptrdiff_t now(std::size_t earlier_start) const
    {
        return static_cast<std::ptrdiff_t>(earlier_start) + edit_.added;
    }

    /// The first earlier start that stands, after the edit, at or after `at`.
    std::size_t first_from(std::size_t at) const
    {
        std::size_t low = 0;
        std::size_t high = earlier_->size();
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (now(earlier_->start(middle)) < static_cast<std::ptrdiff_t>(at))
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }

    std::size_t start_at(std::size_t index)
    {
        if (index < read_from_ || index >= read_from_ + read_.size()) {
            read_.clear();
            read_from_ = index;
            earlier_->read(index, std::min(earlier_->size(), index + kStartsRead), read_);
        }
        return read_[index - read_from_];
    }

    const Starts* earlier_;
    SettledText edit_;
    std::optional<std::size_t> candidate_;
    std::vector<std::size_t> read_;  ///< The starts from `read_from_` on, read last.
    std::size_t read_from_ = 0;
};

}  // namespace quorvel::flow
