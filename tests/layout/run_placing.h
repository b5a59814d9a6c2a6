#pragma once

#include <cstddef>
#include <string_view>

#include <gtest/gtest.h>

#include "layout/height_hints.h"
#include "layout/layout_boxes.h"

namespace quorvel {

/// Checks that the boxes of each run of blocks stepped over, read whole, lie where stepping over the run's
/// hints from the run's top places them: each block's box at the sum of the advances before it in the run,
/// added up from nothing, and its own offset, from the top. However the boxes were kept or moved since they
/// were written, they read as the hints place them. Runs that the hints no longer keep under the stamp of
/// their boxes are passed over; answers how many were checked.
inline std::size_t expect_runs_placed_as_their_hints(const LayoutBoxes& boxes, HeightHints& hints,
                                                     std::string_view what)
{
    std::size_t checked = 0;
    for (const BoxRun& run : boxes.runs()) {
        if (run.spans || run.first == run.end)
            continue;
        const HeightHints::KeptRun* kept = hints.kept_run(boxes.node(run.first));
        if (!kept || kept->boxes != run.stamp || kept->run->ids.size() != run.end - run.first)
            continue;
        const HeightHints::Run& hint = *kept->run;
        const HeightHints::Run::Member shared = hint.forms[0];
        double offset = 0;
        for (std::size_t member = 0; member < hint.ids.size(); ++member) {
            HeightHints::Run::Member form = hint.member(member);
            if (!hint.estimated.empty()) {
                form = shared;
                form.advance = hint.estimate(member);
                form.box_h =
                    static_cast<float>(static_cast<double>(form.advance - (shared.advance - shared.box_h)));
            }
            const LayoutBox expected{hint.ids[member], run.across.x + form.box_x,
                                     run.top + (offset + form.box_y), form.box_w, form.box_h};
            const LayoutBox read = boxes[run.first + member];
            if (read != expected) {
                ADD_FAILURE() << what << ": box " << run.first + member << " of the run from " << run.first
                              << " reads node " << read.node << " at y " << read.y
                              << ", its hints place node " << expected.node << " at y " << expected.y;
                return checked;
            }
            offset = static_cast<double>(offset + form.advance);
        }
        ++checked;
    }
    return checked;
}

}  // namespace quorvel
