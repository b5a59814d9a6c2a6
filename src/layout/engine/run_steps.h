#pragma once

#include <cstddef>

#include "layout/engine/hint_steps.h"

// Stepping over a run of blocks on the hints kept side by side for it: where its blocks end (`run_bottom`)
// and the boxes they get one after another (`RunBoxes`). Both a run stepped over alone and a part of runs
// taken over at once place their boxes by these. A run's blocks are placed from its top by offsets added up
// from nothing, so that they lie as far below the top, to the bit, wherever the run begins, and a run that
// an edit above moved lies where stepping over it there places it once its top is moved.

namespace quorvel::flow {

/// Where the blocks of a run stepped over from `y` end.
inline double run_bottom(const HeightHints::Run& run, double y)
{
    return y + run.span;
}

/// Where the blocks of a kept run stepped over from `y` end, as `run_bottom` of its run finds.
inline double run_bottom(const HeightHints::KeptRun& kept, double y)
{
    return y + kept.span;
}

/// The boxes of the blocks of a run stepped over from a place, one after another down the page.
class RunBoxes {
public:
    RunBoxes(const HeightHints::Run& run, Column column, double top)
        : run_(run), ids_(run.ids.reader()), column_(column), top_(top), shared_(run.member(0)),
          spacing_(shared_.advance - shared_.box_h)
    {
    }

    /// The box of the block of the run numbered `member`, the next after those given so far, its y from the
    /// run's top.
    LayoutBox next_from_top(std::size_t member)
    {
        LayoutBox box;
        if (run_.estimated.empty()) {
            const HeightHints::Run::Member& hint = run_.member(member);
            box = stepped_box(ids_[member], hint, column_, offset_);
            offset_ = stepped_bottom(hint, offset_);
        } else {
            shared_.advance = run_.estimate(member);
            shared_.box_h = static_cast<double>(shared_.advance - spacing_);
            box = stepped_box(ids_[member], shared_, column_, offset_);
            offset_ = stepped_bottom(shared_, offset_);
        }
        return box;
    }

    /// The same, where it lies on the page.
    LayoutBox next(std::size_t member)
    {
        LayoutBox box = next_from_top(member);
        box.y = top_ + box.y;
        return box;
    }

    /// Where the blocks given so far end.
    double at() const { return top_ + offset_; }

private:
    const HeightHints::Run& run_;
    RunIds::Reader ids_;
    Column column_;
    double top_;
    double offset_ = 0;  ///< Where the blocks given so far end, from the top.
    HeightHints::Run::Member shared_;
    double spacing_;
};

}  // namespace quorvel::flow
