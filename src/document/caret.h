#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "document/document.h"

namespace quorvel {

/// A place in the text of a document. The end of one span and the start of the next are different carets
/// for the same spot: the caret names the span that typed text goes into.
struct Caret {
    NodeId node = kNoNode;     ///< The block that holds the place; `kNoNode` for no place.
    std::uint32_t span = 0;    ///< An index into the block's spans.
    std::uint32_t offset = 0;  ///< The code points of that span that lie before the place.

    friend bool operator==(const Caret&, const Caret&) = default;
};

/// A range between two carets, which may be in either order.
struct Selection {
    Caret anchor;  ///< Where the selection began.
    Caret active;  ///< The moving end, where the caret is drawn.

    /// Whether both ends are the same caret.
    bool empty() const { return anchor == active; }

    friend bool operator==(const Selection&, const Selection&) = default;
};

/// The ends of a selection in document order.
struct CaretRange {
    Caret start;
    Caret end;

    friend bool operator==(const CaretRange&, const CaretRange&) = default;
};

/// The empty selection at a caret.
constexpr Selection selection_at(Caret caret)
{
    return {caret, caret};
}

/// -1, 0 or 1 as `a` lies before, at or after `b`. Carets outside the document's text blocks sort last.
int caret_cmp(const Document& doc, Caret a, Caret b);

/// Puts the ends of a selection in document order.
CaretRange ordered_range(const Document& doc, const Selection& selection);

/// The number of code points in a span, which is the offset of its end.
std::uint32_t span_length(const InlineSpan& span);

/// The caret after the last character of a block.
Caret caret_at_end(NodeView node);

/// Whether the caret's block is a text block that is still in the tree; its offsets may still be too large.
bool is_caret_in_tree(const Document& doc, Caret caret);

/// Moves a caret to the nearest usable place; a document without any text block gains a paragraph for it. A
/// caret whose block has left the tree goes to the start of the document.
void ensure_valid_caret(Document& doc, Caret& caret);

/// Steps forward within the caret's block, entering the next span being a step too; false if it ends first.
bool advance_caret(const Document& doc, Caret& caret, std::size_t steps);

/// Selects all text at and under a node; the default selection if there is no text block.
Selection subtree_selection(const Document& doc, NodeId id);

/// The document's text blocks in order, without those at or under a node of `skip`.
std::vector<NodeId> text_nodes_except(const Document& doc, std::span<const NodeId> skip);

/// Calls `visit` with each of the blocks that `text_nodes_except` answers, in order, without listing them.
void visit_text_nodes_except(const Document& doc, std::span<const NodeId> skip,
                             const std::function<void(NodeView)>& visit);

/// The code point after a place in a block; 0 at the end of the span or if there is no such span.
char32_t char_at(NodeView node, std::uint32_t span, std::uint32_t offset);

/// The text between two places in one block, `from` first. A formula is given as TeX between dollar signs.
std::string slice_node_text(NodeView node, Caret from, Caret to);
/// Appends the whole text of a node to `out`, as its slice from its start to its end reads.
void append_node_text(std::string& out, NodeView node);

/// What a character is to selection by words.
enum class CharClass : std::uint8_t { Word, Space, Punctuation };

/// Classifies a code point; everything outside ASCII belongs to words.
CharClass char_class(char32_t code_point);

}  // namespace quorvel
