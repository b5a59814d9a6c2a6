#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "document/document.h"

namespace quorvel {

/// Whether the two documents hold the same tree of the same nodes under the same ids, and the same facts
/// about the whole. Nodes outside the tree do not count.
///
/// Meant for a document and an earlier copy of it: the nodes they still share are stepped over unread, so
/// the answer costs in proportion to what was changed between them, unless all that changed is a node
/// taken out of the tree, which only a walk over the tree can tell apart from one still in it.
bool same_tree(const Document& a, const Document& b);

/// The nodes whose runs hold other text in `doc` than in `before`, an earlier state of it, if that is all
/// that changed between them, as after typing: the same nodes with the same children, kinds, attributes and
/// runs but for their text, and the same facts about the whole. None if anything else changed, or more than
/// `most` nodes did. It costs in proportion to the nodes changed.
std::optional<std::vector<NodeId>> text_changes(const Document& doc, const Document& before,
                                                std::size_t most);

/// How many runs from the start of both lists hold the same bytes, and so are alike: a run copied from
/// another keeps its bytes, its text held in itself or shared with the other. Runs alike in other bytes end
/// the count early; it answers for millions of runs in the time of a copy.
std::size_t identical_runs_at_start(InlineSpansView a, InlineSpansView b);

/// The same from the ends of both lists.
std::size_t identical_runs_at_end(InlineSpansView a, InlineSpansView b);

}  // namespace quorvel
