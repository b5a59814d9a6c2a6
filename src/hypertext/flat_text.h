#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "document/caret.h"
#include "hypertext/text_quote.h"

namespace quorvel {

/// The text of a subtree on one line, with single spaces for white space and between blocks.
struct FlatText {
    std::string written;     ///< In the document's own letter case.
    std::string text;        ///< The same in ASCII lower case, for matching.
    std::vector<Caret> map;  ///< The place of every byte, and one more for the end.
};

/// Flattens the text at and under a node, or of the whole document for `kNoNode`.
FlatText flatten(const Document& doc, NodeId scope);

/// A range of bytes in a `FlatText`; empty for a position.
struct QuoteMatch {
    std::size_t from = 0;
    std::size_t to = 0;

    bool operator==(const QuoteMatch&) const = default;
};

/// The first `limit` places that a quote names, ASCII case and white space aside.
std::vector<QuoteMatch> find_quote(const FlatText& flat, const TextQuote& quote, std::size_t limit);

}  // namespace quorvel
