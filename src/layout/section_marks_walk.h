#pragma once

// What the two halves of the scrollbar's section marks share: the walk that builds them, which a following
// of an edit runs over the root's children it reads again, and the few facts both read of their inputs.

#include <cstdint>
#include <span>
#include <vector>

#include "layout/section_marks.h"

namespace quorvel::section_marks {

/// Deeper nodes get no place of their own, which bounds the recursion.
inline constexpr int kMaxNesting = 200;

/// The boxes and the blocks stepped over that a walk of some of the root's children reads: those inside
/// them, and theirs, by their numbers in the layout's lists, in order.
struct WalkScope {
    std::vector<std::uint32_t> boxes;
    std::vector<std::uint32_t> stepped_over;
};

/// Whether the height hints follow the document, so that what was kept of the blocks stepped over holds.
bool vouches(const Document& doc, const SectionMarkInputs& inputs);

/// The folded sections, in the order of their ids.
std::vector<NodeId> folded_in_order(const SectionMarkInputs& inputs);

/// The marks that a walk found in one piece, less the first where it stands at the piece's top, which is
/// noted in the piece: the rest are those that the memo's `marks` keeps of it.
std::span<const SectionMark> take_top_mark(SectionMarkMemo::Piece& piece, std::span<const SectionMark> found);

/// Keeps the marks of a build in the memo, where the pieces, if kept, have theirs begin in `whole`.
void keep_in_memo(SectionMarkMemo& memo, std::span<const SectionMark> whole);

/// The marks of the root's children named, each after the one before, reading only the boxes and blocks
/// of `scope`; `firsts` gets where each child's marks begin.
std::vector<SectionMark> walk_root_children(const Document& doc, const LayoutResult& layout,
                                            const SectionMarkInputs& inputs, const WalkScope& scope,
                                            std::span<const NodeId> children,
                                            std::vector<std::uint32_t>& firsts);

}  // namespace quorvel::section_marks
