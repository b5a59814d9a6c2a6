#pragma once

#include "document/document.h"

namespace quorvel {

/// Copies a node and all below it into another document, as the last child of `parent`. Answers the copy.
NodeId copy_subtree(const Document& source, NodeId id, Document& target, NodeId parent);

}  // namespace quorvel
