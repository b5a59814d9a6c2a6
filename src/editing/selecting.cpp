/*
 * Sets a selection to a block, a word or the whole document, widens it, and reads it out as plain
 * text. The document is only read; what changes is the selection passed in. Widening tries a
 * block's own text, then one subtree after another up to the root, and takes the first range that
 * differs from the current one.
 */
#include "editing/selecting.h"

#include <cstddef>
#include <string_view>
#include <unordered_set>

#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "editing/block_text.h"

namespace quorvel {
namespace {

// A selection made backwards counts as the same range; otherwise expanding it would merely turn it
// round and waste a step.
bool same_range(const Selection& a, const Selection& b)
{
    return a == b || a == Selection{b.active, b.anchor};
}

/// The character that a double click at a place means: the next one, unless a word or the text ends there.
std::size_t clicked_character(std::u32string_view text, std::size_t place)
{
    // The text must not be empty, or place 0 would wrap below zero. In "ab cd" place 2 means the b
    // at 1, and place 3 the c at 3.
    const bool after_word = place > 0 && char_class(text[place - 1]) == CharClass::Word;
    return after_word || place == text.size() ? place - 1 : place;
}

}  // namespace

void select_node(const Document& doc, Selection& selection, NodeId id)
{
    if (doc.has(id) && is_text_node_kind(doc.get(id).kind))
        selection = {{.node = id}, caret_at_end(doc.get(id))};
}

void select_all(const Document& doc, Selection& selection)
{
    selection = subtree_selection(doc, doc.root);
}

void select_word_at(const Document& doc, Selection& selection)
{
    const BlockText block(doc.get(selection.active.node));
    const std::u32string_view text = block.text();
    if (text.empty())
        return;

    std::size_t start = clicked_character(text, block.index_of(selection.active));
    std::size_t end = start;
    const CharClass wanted = char_class(text[start]);
    // `end` is one past the run: a click at place 4 of "ab cd" starts from 3 and selects 2
    // characters from there.
    while (start > 0 && char_class(text[start - 1]) == wanted)
        --start;
    while (end < text.size() && char_class(text[end]) == wanted)
        ++end;
    selection = block.select(start, end - start);
}

void expand_selection(const Document& doc, Selection& selection)
{
    // Refusing an empty or unchanged range lets the climb go on past ancestors that would add
    // nothing.
    const auto grow_to = [&](const Selection& wider) {
        const bool grows = !wider.empty() && !same_range(wider, selection);
        if (grows)
            selection = wider;
        return grows;
    };

    if (selection.anchor.node == selection.active.node) {
        Selection own_text;
        select_node(doc, own_text, selection.active.node);
        if (grow_to(own_text))
            return;
    }
    // The root ends the climb even when nothing grew; the call after the loop serves a climb that
    // runs out of parents first.
    for (NodeId id = common_ancestor(doc, selection.anchor.node, selection.active.node); id != kNoNode;
         id = doc.get(id).parent)
        if (grow_to(subtree_selection(doc, id)) || id == doc.root)
            return;
    select_all(doc, selection);
}

std::string selected_text(const Document& doc, const Selection& selection, std::span<const NodeId> skip)
{
    std::unordered_set<NodeId> hidden;
    for (const NodeId top : skip)
        for (const NodeId id : text_nodes(doc, top))
            hidden.insert(id);
    hidden.erase(selection.anchor.node);
    hidden.erase(selection.active.node);

    const CaretRange range = ordered_range(doc, selection);
    if (range.start.node == range.end.node)
        return doc.has(range.start.node) ? slice_node_text(doc.get(range.start.node), range.start, range.end)
                                         : std::string();
    // The blocks between the two ends are copied whole, as they are read, without a look at their lengths.
    std::string text;
    bool begun = false;
    for (const NodeView node : TreeWalk(doc, common_ancestor(doc, range.start.node, range.end.node))) {
        if (!is_text_node_kind(node.kind))
            continue;
        const bool first = node.id == range.start.node;
        const bool last = node.id == range.end.node;
        // The walk can meet blocks ahead of the start, which are passed over.
        if (!first && !begun)
            continue;
        begun = true;
        if (!hidden.contains(node.id)) {
            // Testing the text, not a block count, avoids a blank line at the top when the first
            // block is empty.
            if (!text.empty())
                text += "\n\n";
            if (first)
                text += slice_node_text(node, range.start, caret_at_end(node));
            else if (last)
                text += slice_node_text(node, {node.id}, range.end);
            else
                append_node_text(text, node);
        }
        if (last)
            return text;
    }
    // The walk ended without meeting the last block, so the text gathered so far is dropped.
    return {};
}

std::string copied_selection_text(const Document& doc, const Selection& selection, ViewFolds folds)
{
    if (selection.empty())
        return {};
    // The blocks at either end are copied even when hidden, so a selection within one block, such as a
    // match of the find bar, needs no look through the document for the others.
    if (selection.anchor.node == selection.active.node)
        return selected_text(doc, selection);
    return selected_text(doc, selection, blocks_out_of_sight(doc, folds));
}

}  // namespace quorvel
