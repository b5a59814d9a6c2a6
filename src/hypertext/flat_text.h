#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "document/caret.h"
#include "hypertext/text_quote.h"

namespace quorvel {

/// The flat text from `from` up to the next run, whose characters stand one for one for those of one span.
struct FlatRun {
    std::size_t from = 0;
    Caret place;  ///< Of its first character.
};

/// The text of a subtree on one line, with single spaces for white space and between blocks.
struct FlatText {
    std::string written;        ///< In the document's own letter case.
    std::string text;           ///< The same in ASCII lower case, for matching.
    std::vector<FlatRun> runs;  ///< Where each byte comes from.
    Caret end;                  ///< The place after the last character.
};

/// Flattens the text at and under a node, or of the whole document for `kNoNode`.
FlatText flatten(const Document& doc, NodeId scope);

/// The place of the character that a byte belongs to; `end` for the byte after the last.
Caret flat_place(const FlatText& flat, std::size_t byte);

/// The first byte whose place is not before a caret, or the size of the text when there is none.
std::size_t flat_offset(const Document& doc, const FlatText& flat, Caret caret);

/// A range of bytes in a `FlatText`; empty for a position.
struct QuoteMatch {
    std::size_t from = 0;
    std::size_t to = 0;

    bool operator==(const QuoteMatch&) const = default;
};

/// The first `limit` places that a quote names, ASCII case and white space aside.
std::vector<QuoteMatch> find_quote(const FlatText& flat, const TextQuote& quote, std::size_t limit);

}  // namespace quorvel
