#pragma once

#include "document/document.h"

namespace quorvel {

/// Gives back the room that the list of `node`'s children grew beyond them, where that is much: a reader
/// adds children one at a time, so a list has room for up to as many again, which the top of a long
/// document would keep for as long as it is open. A short list keeps its room, so that a reader that adds
/// to one node again and again copies no list each time.
void fit_long_children(Document& doc, NodeId node);

}  // namespace quorvel
