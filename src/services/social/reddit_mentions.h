#pragma once

#include "document/document.h"

namespace quorvel {

/// Turns "u/NAME" and "/u/NAME" in the plain text below `node` into links to the users' pages, and marks
/// the links that already lead to one as mentions. Code is left as it is.
void reddit_mark_users(Document& doc, NodeId node);

}  // namespace quorvel
