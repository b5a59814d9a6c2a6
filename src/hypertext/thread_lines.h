#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "document/document.h"
#include "hypertext/quote_normalize.h"

// A thread as the search for quotes sees it: messages made of lines, some of them quoted.

namespace quorvel::quoting {

/// One line of a message, without its quote prefix.
struct Line {
    std::vector<Cp> cps{};
    int depth = 0;  ///< One for lying in a quote block, and one for each ">" of the prefix.
    NodeId node = kNoNode;
};

/// A run of quoted lines of one block and one depth.
struct Quote {
    std::vector<Index> pieces{};  ///< The text between ellipses, with its places; none is empty.
    std::vector<Key> words{};     ///< Of all pieces, in order.
    std::vector<Key> trigrams{};  ///< Likewise, and none of them across an ellipsis.
    std::size_t chars = 0;
};

/// The messages at or below a node, in document order.
std::vector<NodeId> collect_messages(const Document& doc, NodeId id);

/// The lines of the blocks in a message, without those of its replies.
std::vector<Line> collect_lines(const Document& doc, NodeId message);

/// The quoted passages among the lines of a message.
std::vector<Quote> quotes_of(std::span<const Line> lines);

}  // namespace quorvel::quoting
