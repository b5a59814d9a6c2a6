#pragma once

#include <cstddef>

#include "document/document.h"

namespace quorvel {

/// The bytes that `held` keeps and `other` does not: its node records, the runs kept apart from them, the
/// texts kept apart from their runs, a piece at a time for a long one, and the lists of children kept apart
/// from their nodes. Where two states of one document share what neither has changed since, that is what
/// one of them costs beside the other. Found in time in proportion to what differs between them, which
/// pieces of the node table, chunks of runs and pieces of text that both hold tell without reading them.
std::size_t bytes_held_apart(const Document& held, const Document& other);

}  // namespace quorvel
