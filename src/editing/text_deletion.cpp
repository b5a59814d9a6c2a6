#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "document/tree_walk.h"
#include "editing/block_text.h"
#include "editing/caret_motion.h"
#include "editing/object_insertion.h"
#include "editing/span_surgery.h"
#include "editing/text_editing.h"
#include "editing/tree_surgery.h"

namespace quorvel {
namespace {

/// Erases the character after the caret. An emptied span of text stays, so that typing goes on in its style.
void erase_character(Node& node, Caret& caret)
{
    const bool must_go_when_empty = outlives_its_text(node.spans[caret.span]);
    erase_range_in_node(node, {caret, {caret.node, caret.span, caret.offset + 1}});
    if (must_go_when_empty && node.spans[caret.span].text.empty())
        compact_spans(node, caret);
}

bool can_join(const Document& doc, const Node& block, const Node& previous)
{
    const bool crosses_summary = self_or_ancestor(doc, block.id, NodeKind::Summary) !=
                                 self_or_ancestor(doc, previous.id, NodeKind::Summary);
    const bool loses_objects =
        previous.kind == NodeKind::CodeBlock && std::ranges::any_of(block.spans, is_object);
    return block.kind != NodeKind::Cell && !crosses_summary && !loses_objects;
}

/// Takes a block out of the tree once its text has gone to `previous`, and finds its children a new place.
void remove_joined_block(Document& doc, NodeId id, NodeId previous)
{
    const bool items_merge = is_kind(doc, id, NodeKind::ListItem) &&
                             is_kind(doc, previous, NodeKind::ListItem) && !is_at_or_under(doc, id, previous);
    const bool in_list = is_kind(doc, doc.get(id).parent, NodeKind::List);
    for (const NodeId child : NodeIds(doc.get(id).children)) {
        if (items_merge)
            move_to_end(doc, child, previous);
        else if (in_list && is_kind(doc, child, NodeKind::List))
            unwrap_node(doc, child);
    }
    unwrap_node(doc, id);
}

void join_with_previous(Document& doc, Caret& caret)
{
    Caret previous = caret;
    if (!move_to_prev_node(doc, previous) || !can_join(doc, doc.get(caret.node), doc.get(previous.node)))
        return;
    const NodeId joined = caret.node;
    caret = caret_at_end(doc.get(previous.node));
    append_spans(doc.edit(previous.node), std::exchange(doc.edit(joined).spans, {}));
    remove_joined_block(doc, joined, previous.node);
}

/// Empties the blocks inside a selection, and removes those that neither hold its end nor fill a table.
void remove_inner_blocks(Document& doc, std::span<const CaretRange> inner, NodeId last)
{
    std::vector<NodeId> parents;
    for (const CaretRange& range : inner) {
        Node& block = doc.edit(range.start.node);
        block.spans.clear();
        if (block.kind == NodeKind::Cell || is_at_or_under(doc, last, block.id))
            continue;
        if (parents.empty() || parents.back() != block.parent)
            parents.push_back(block.parent);
        doc.detach(block.id);
    }
    for (const NodeId parent : parents)
        renumber_ordered_list(doc, parent);
}

}  // namespace

void delete_forward(Document& doc, Caret& caret)
{
    if (!enter_editable_text(doc, caret))
        return;
    const Node& node = doc.get(caret.node);
    while (caret.span < node.spans.size()) {
        if (caret.offset < span_length(node.spans[caret.span]))
            return erase_character(doc.edit(caret.node), caret);
        if (!move_right(doc, caret))
            return;
    }
}

void delete_backward(Document& doc, Caret& caret)
{
    if (!enter_editable_text(doc, caret))
        return;
    if (caret.offset == 0 && !move_left(doc, caret))
        return join_with_previous(doc, caret);

    const Node& node = doc.get(caret.node);
    if (caret.span >= node.spans.size() || node.spans[caret.span].text.empty())
        return;
    caret.offset = std::min(caret.offset, span_length(node.spans[caret.span])) - 1;
    erase_character(doc.edit(caret.node), caret);
}

void delete_selection(Document& doc, Selection& selection)
{
    if (selection.empty() || !enter_editable_text(doc, selection.anchor) ||
        !enter_editable_text(doc, selection.active))
        return;
    const std::vector<CaretRange> ranges = ranges_by_block(doc, ordered_range(doc, selection));
    if (ranges.empty())
        return;

    Caret start = ranges.front().start;
    erase_range_in_node(doc.edit(start.node), ranges.front());
    compact_spans(doc.edit(start.node), start);
    if (ranges.size() > 1) {
        const NodeId last = ranges.back().end.node;
        remove_inner_blocks(doc, std::span(ranges).subspan(1, ranges.size() - 2), last);
        erase_range_in_node(doc.edit(last), ranges.back());
        compact_spans(doc.edit(last));
    }
    selection = selection_at(start);
}

}  // namespace quorvel
