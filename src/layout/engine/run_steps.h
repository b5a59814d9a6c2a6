#pragma once

#include <cstddef>

#include "layout/engine/hint_steps.h"

// Stepping over a run of blocks on the hints kept side by side for it: where its blocks end (`run_bottom`)
// and the boxes they get one after another (`RunBoxes`). Both a run stepped over alone and a part of runs
// taken over at once place their boxes by these.

namespace quorvel::flow {

/// Where the blocks of a run stepped over from `y` end.
inline double run_bottom(const HeightHints::Run& run, double y)
{
    if (run.estimated.empty()) {
        for (std::size_t member = 0; member < run.ids.size(); ++member)
            y = stepped_bottom(run.member(member), y);
    } else {
        for (std::size_t member = 0; member < run.ids.size(); ++member)
            y = static_cast<double>(y + static_cast<double>(run.estimate(member)));
    }
    return y;
}

/// The boxes of the blocks of a run stepped over from a place, one after another down the page.
class RunBoxes {
public:
    RunBoxes(const HeightHints::Run& run, Column column, double top)
        : run_(run), column_(column), at_(top), shared_(run.member(0)),
          spacing_(shared_.advance - shared_.box_h)
    {
    }

    /// The box of the block of the run numbered `member`, the next after those given so far.
    LayoutBox next(std::size_t member)
    {
        LayoutBox box;
        if (run_.estimated.empty()) {
            const HeightHints::Run::Member& hint = run_.member(member);
            box = stepped_box(run_.ids[member], hint, column_, at_);
            at_ = stepped_bottom(hint, at_);
        } else {
            shared_.advance = run_.estimate(member);
            shared_.box_h = static_cast<double>(shared_.advance - spacing_);
            box = stepped_box(run_.ids[member], shared_, column_, at_);
            at_ = stepped_bottom(shared_, at_);
        }
        return box;
    }

    /// Where the blocks given so far end.
    double at() const { return at_; }

private:
    const HeightHints::Run& run_;
    Column column_;
    double at_;
    HeightHints::Run::Member shared_;
    double spacing_;
};

}  // namespace quorvel::flow
