#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "layout/engine/pass.h"
#include "layout/height_hints.h"

// Parts of a long flow's runs taken over at once from the layout before: a part that a layout stepped over
// in runs kept for its blocks, kept with the hints for the next layout, which takes over all of its boxes
// together where it lies as it did or where an edit above moved it.
//
// - `take_over_part`: the boxes of a part kept from before, where they were or moved;
// - `PartSoFar` and `part_from`: a part as a layout steps over it, from its first run on;
// - `SteppedParts`: the parts of one flow that a layout stepped over, kept for the next.

namespace quorvel::flow {

/// Takes over at once the boxes of a part of a flow from the block `begin` on, as the part kept for it has
/// them, if its blocks would all be stepped over in the runs it names as they were, where they were or
/// moved to `y`; answers whether it did.
bool take_over_part(Pass& pass, HeightHints::SteppedPart& part, std::span<const NodeId> ids,
                    std::size_t begin, Column column, double y);

/// The part of a flow being stepped over in kept runs, from `begin` on, once there is one.
struct PartSoFar {
    bool found = false;
    std::size_t begin = 0;
    double top = 0;
    SteppedBoxes boxes;
    std::uint32_t first_holder = 0;    ///< The first note of a block that holds others from here on.
    std::uint32_t settling_steps = 0;  ///< Of the pass, where it begins.
};

/// A part that would begin with the block `begin`, at `y`.
inline PartSoFar part_from(const Pass& pass, std::size_t begin, double y)
{
    const LayoutBoxes& boxes = pass.out->boxes;
    return {.found = true,
            .begin = begin,
            .top = y,
            .boxes = {.first = static_cast<std::uint32_t>(boxes.size()),
                      .first_run = static_cast<std::uint32_t>(boxes.runs().size())},
            .first_holder = static_cast<std::uint32_t>(pass.out->stepped_over.size()),
            .settling_steps = pass.settling_steps};
}

/// The parts of one flow that a layout stepped over, to keep for the next one.
class SteppedParts {
public:
    SteppedParts(const Pass& pass, NodeId parent, std::span<const NodeId> ids, Column column);

    /// A run or a part from `from` on just stepped over, which adds to the part so far where both hold
    /// estimates that settle later or neither does; else the part so far ends where it began. So a layout
    /// that measures what such estimates stood for takes over at once the part of them it has measured.
    /// A part taken over (`taken`) brings its seams along, and is marked off by seams from what joins it on
    /// either side.
    void stepped(const Pass& pass, const PartSoFar& from, const HeightHints::SteppedPart* taken = nullptr);

    /// The blocks from `begin` on are laid out: the part so far ends at `begin`, where it is kept if it is
    /// long enough.
    void ends(const Pass& pass, std::size_t begin, double y) { ends_at(pass, part_from(pass, begin, y)); }

    void keep(HeightHints& hints) const { hints.keep_stepped_parts(parent_, parts_); }

private:
    /// The part so far ends where `at` would begin.
    void ends_at(const Pass& pass, const PartSoFar& at);

    NodeId parent_;
    std::span<const NodeId> ids_;
    /// The parent's list of children, where the flow is all of it; null otherwise.
    const NodeIds* flow_ = nullptr;
    Column column_;
    bool plain_lines_;
    PartSoFar so_far_;
    bool so_far_settles_ = false;                        ///< Its steps hold estimates that settle later.
    std::vector<HeightHints::SteppedPart::Seam> seams_;  ///< Of the part so far.
    bool after_taken_ = false;                           ///< The last step took over a part.
    std::vector<HeightHints::SteppedPart> parts_;
};

}  // namespace quorvel::flow
