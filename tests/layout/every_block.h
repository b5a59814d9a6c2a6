#pragma once

#include "document/document.h"

namespace quorvel {

/// Appends a chapter that has a block of every kind but the root's.
void add_every_block(Document& doc, NodeId parent);

}  // namespace quorvel
