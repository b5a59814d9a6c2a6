#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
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

/// Flattens text blocks one after another, as `flatten` does those of a subtree: the text of blocks that
/// follow each other in the document is the part of the whole document's that they make.
FlatText flatten_blocks(const Document& doc, std::span<const NodeId> blocks);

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

/// The flat text that decides whether a quote's passage stands at a place: the bytes of context before the
/// passage and after it, each with a space, and of the passage itself.
struct QuoteReach {
    std::size_t before = 0;
    std::size_t passage = 0;
    std::size_t after = 0;

    std::size_t whole() const { return before + passage + after; }
};

/// None for a quote of a long passage by its ends, whose end may lie anywhere after its start.
std::optional<QuoteReach> quote_reach(const TextQuote& quote);

/// The first `limit` places that a quote names, ASCII case and white space aside.
std::vector<QuoteMatch> find_quote(const FlatText& flat, const TextQuote& quote, std::size_t limit);

/// A quote as it is matched: in ASCII lower case, its white space collapsed.
TextQuote normalized_quote(const TextQuote& quote);

/// `find_quote` for a quote that `normalized_quote` gave, as a search for many quotes in many texts keeps.
std::vector<QuoteMatch> find_normalized_quote(const FlatText& flat, const TextQuote& quote,
                                              std::size_t limit);

/// The same for each of many quotes, in one pass over the text for all whose text to look for is long.
std::vector<std::vector<QuoteMatch>>
find_normalized_quotes(const FlatText& flat, std::span<const TextQuote> quotes, std::size_t limit);

/// The search keys of many quotes that `normalized_quote` gave, indexed once for them, so that the few that
/// a short text holds are told by one pass over it rather than by a search for each.
class QuoteKeys {
public:
    explicit QuoteKeys(std::span<const TextQuote> quotes);

    /// A quote that a text holds: which of them it is, and its first matches there.
    struct Held {
        std::size_t quote = 0;
        std::vector<QuoteMatch> matches;
    };

    /// Of the same quotes, those with a match in `flat`, each with its first `limit` matches as
    /// `find_normalized_quote` finds them, in the order of the quotes.
    std::vector<Held> held_in(const FlatText& flat, std::span<const TextQuote> quotes,
                              std::size_t limit) const;

private:
    /// The first bytes of each key long enough to be told by them, with its quote, in order.
    std::vector<std::pair<std::uint64_t, std::size_t>> grams_;
    /// The quotes whose keys are shorter, each looked for alone.
    std::vector<std::size_t> short_;
    /// Whether any key's first bytes fall in a bucket, so that most places of a text are passed at once.
    std::vector<bool> buckets_;
};

}  // namespace quorvel
