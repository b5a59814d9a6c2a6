#pragma once

#include "document/document.h"

namespace quorvel {

/// Whether the two documents hold the same tree of the same nodes under the same ids, and the same facts
/// about the whole. Nodes outside the tree do not count.
///
/// Meant for a document and an earlier copy of it: the nodes they still share are stepped over unread, so
/// the answer costs in proportion to what was changed between them, unless all that changed is a node
/// taken out of the tree, which only a walk over the tree can tell apart from one still in it.
bool same_tree(const Document& a, const Document& b);

}  // namespace quorvel
