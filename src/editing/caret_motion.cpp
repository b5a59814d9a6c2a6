/*
 * Moves a caret by steps or words through the spans of its block, and from one text block to the
 * next in document order. The word moves are built from the single steps and turn to a
 * neighbouring block only when no step is left in their own. Nothing is kept between calls: each
 * result follows from the document and the caret passed in.
 */
#include "editing/caret_motion.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/text_queries.h"

namespace quorvel {
namespace {

// Neither test looks beyond the caret's span, so a word ends where its style does.

bool follows_word(const Document& doc, Caret caret)
{
    // The test for 0 also keeps the subtraction from wrapping, and makes the start of a span count
    // as no word.
    return caret.offset > 0 &&
           char_class(char_at(doc.get(caret.node), caret.span, caret.offset - 1)) == CharClass::Word;
}

bool precedes_word(const Document& doc, Caret caret)
{
    // The loop in `move_word_right` relies on this being false at the end of a span, as it raises
    // the offset without a check of its own.
    return char_class(char_at(doc.get(caret.node), caret.span, caret.offset)) == CharClass::Word;
}

bool move_to_block(Caret& caret, NodeId block)
{
    if (block == kNoNode)
        return false;
    caret = {.node = block};
    return true;
}

}  // namespace

bool move_left(const Document& doc, Caret& caret)
{
    if (doc.has(caret.node) && caret.offset > 0) {
        --caret.offset;
        return true;
    }
    const InlineSpansView spans = doc.get(caret.node).spans;
    if (caret.span == 0 || spans.empty())
        return false;
    // A span number past the last is first brought back: with three spans, 7 becomes 2, while 1
    // becomes 0.
    caret.span = std::min(caret.span, static_cast<std::uint32_t>(spans.size())) - 1;
    caret.offset = span_length(spans[caret.span]);
    return true;
}

bool move_right(const Document& doc, Caret& caret)
{
    return advance_caret(doc, caret, 1);
}

bool move_word_left(const Document& doc, Caret& caret)
{
    if (!move_left(doc, caret))
        return move_to_end_of_prev_node(doc, caret);
    while (!follows_word(doc, caret))
        if (!move_left(doc, caret))
            break;
    // Lowering the offset directly cannot pass 0, where `follows_word` is false.
    while (follows_word(doc, caret))
        --caret.offset;
    return true;
}

bool move_word_right(const Document& doc, Caret& caret)
{
    const Caret start = caret;
    while (!precedes_word(doc, caret))
        if (!move_right(doc, caret))
            break;
    while (precedes_word(doc, caret))
        ++caret.offset;
    // A caret that went over mere punctuation has moved too, so the next block is entered only
    // when nothing was left to pass. In "one, two", offset 3 goes to 8.
    return caret != start || move_to_next_node(doc, caret);
}

bool move_to_prev_node(const Document& doc, Caret& caret)
{
    return move_to_block(caret, previous_text_node(doc, caret.node));
}

bool move_to_next_node(const Document& doc, Caret& caret)
{
    return move_to_block(caret, next_text_node(doc, caret.node));
}

bool move_to_end_of_prev_node(const Document& doc, Caret& caret)
{
    const NodeId previous = previous_text_node(doc, caret.node);
    if (previous == kNoNode)
        return false;
    caret = caret_at_end(doc.get(previous));
    return true;
}

bool move_to_document_start(const Document& doc, Caret& caret)
{
    const NodeId first = first_text_node(doc, doc.root);
    if (first == kNoNode)
        return false;
    caret = {.node = first};
    return true;
}

bool move_to_document_end(const Document& doc, Caret& caret)
{
    // The active end of a selection of the whole tree serves as the document's end; without a node
    // there is nowhere to go.
    const Caret end = subtree_selection(doc, doc.root).active;
    if (end.node == kNoNode)
        return false;
    caret = end;
    return true;
}

}  // namespace quorvel
