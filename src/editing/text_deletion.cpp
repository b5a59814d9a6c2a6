#include <algorithm>
#include <cstddef>
#include <cstdint>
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
void erase_character(Node& node, Caret& caret, SweptRuns& swept)
{
    const bool must_go_when_empty = outlives_its_text(node.spans[caret.span]);
    erase_range_in_node(node, {caret, {caret.node, caret.span, caret.offset + 1}});
    if (must_go_when_empty && node.spans[caret.span].text.empty())
        compact_spans(node, caret, swept);
}

bool can_join(const Document& doc, NodeView block, NodeView previous)
{
    const bool crosses_summary = self_or_ancestor(doc, block.id, NodeKind::Summary) !=
                                 self_or_ancestor(doc, previous.id, NodeKind::Summary);
    const bool loses_objects =
        previous.kind == NodeKind::CodeBlock && std::ranges::any_of(block.spans, is_object);
    return block.kind != NodeKind::Cell && !crosses_summary && !loses_objects;
}

/// Whether a node of the kind shows nothing but the blocks that it holds, and so nothing once they have gone
/// but, for a stretch, its folded line.
bool is_frame_kind(NodeKind kind)
{
    switch (kind) {
    case NodeKind::Stretch:
    case NodeKind::Section:
    case NodeKind::Article:
    case NodeKind::Aside:
    case NodeKind::Summary:
    case NodeKind::DefList:
    case NodeKind::Figure:
    case NodeKind::Biblio: return true;
    default: return false;
    }
}

/// Removes a frame, and each one around it, that a join has left holding nothing.
void remove_emptied_frames(Document& doc, NodeId id)
{
    while (doc.has(id) && is_frame_kind(doc.get(id).kind) && doc.get(id).children.empty() &&
           is_linked(doc, id)) {
        const NodeId parent = doc.get(id).parent;
        doc.detach(id);
        id = parent;
    }
}

/// Takes a block out of the tree once its text has gone to `previous`, and finds its children a new place.
void remove_joined_block(Document& doc, NodeId id, NodeId previous)
{
    const bool items_merge = is_kind(doc, id, NodeKind::ListItem) &&
                             is_kind(doc, previous, NodeKind::ListItem) && !is_at_or_under(doc, id, previous);
    const bool in_list = is_kind(doc, doc.get(id).parent, NodeKind::List);
    if (items_merge)
        move_children(doc, id, 0, doc.get(id).children.size(), previous, doc.get(previous).children.size());
    else if (in_list)
        for (const NodeId child : NodeIds(doc.get(id).children))
            if (is_kind(doc, child, NodeKind::List))
                unwrap_node(doc, child);
    const NodeId parent = doc.get(id).parent;
    unwrap_node(doc, id);
    remove_emptied_frames(doc, parent);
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

/// Whether a part of the kind keeps its place when what it holds is deleted: a table keeps its grid and a
/// row of columns its columns.
bool keeps_its_place(NodeKind kind)
{
    return is_grid_kind(kind) || kind == NodeKind::Column;
}

/// Removes the children of `parent` from position `first` up to, not with, position `end`, all in one pass,
/// but for the parts that keep their place, which are emptied instead.
void remove_children(Document& doc, NodeId parent, std::size_t first, std::size_t end)
{
    const NodeIds children(doc.get(parent).children);
    for (std::size_t at = first; at < std::min(end, children.size()); ++at) {
        const NodeId child = children[at];
        if (!keeps_its_place(doc.get(child).kind))
            continue;
        doc.edit(child).spans.clear();
        remove_children(doc, child, 0, doc.get(child).children.size());
    }
    doc.detach_children(parent, first, end, keeps_its_place);
    renumber_ordered_list(doc, parent);
}

enum class RangeEdge : std::uint8_t { Start, End };

/// The position among its siblings of the child of `top` that holds `id`, found by climbing from `id` and
/// removing on the way all that stands beside the climb on one side: after it from the start of the range,
/// before it from its end.
std::size_t climb_removing(Document& doc, NodeId id, NodeId top, RangeEdge edge)
{
    while (doc.get(id).parent != top) {
        const NodeId parent = doc.get(id).parent;
        const std::size_t index = child_index(doc, id).value_or(0);
        if (edge == RangeEdge::Start) {
            remove_children(doc, parent, index + 1, doc.get(parent).children.size());
        } else {
            remove_children(doc, parent, 0, index);
            // The text of a block above the end, such as an item's over its inner list, comes before it.
            if (parent != top && !doc.get(parent).spans.empty())
                doc.edit(parent).spans.clear();
        }
        id = parent;
    }
    return child_index(doc, id).value_or(0);
}

/// Removes every block that lies wholly between the text of `start` and that of `last`: the blocks below
/// the start, and every picture, table, stretch, section or any other block that comes after it and before
/// the last one, whatever it holds. Only the ancestors of the two ends stay, and the parts of a table or of
/// a row of columns, which are emptied.
void remove_between(Document& doc, NodeId start, NodeId last)
{
    const NodeId top = common_ancestor(doc, start, last);
    const std::size_t last_branch = climb_removing(doc, last, top, RangeEdge::End);
    if (top == start)
        return remove_children(doc, start, 0, last_branch);
    remove_children(doc, start, 0, doc.get(start).children.size());
    const std::size_t start_branch = climb_removing(doc, start, top, RangeEdge::Start);
    remove_children(doc, top, start_branch + 1, last_branch);
}

}  // namespace

void delete_forward(Document& doc, Caret& caret)
{
    if (!enter_editable_text(doc, caret))
        return;
    const NodeView node = doc.get(caret.node);
    while (caret.span < node.spans.size()) {
        if (caret.offset < span_length(node.spans[caret.span]))
            return erase_character(doc.edit(caret.node), caret, doc.swept_runs);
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

    const NodeView node = doc.get(caret.node);
    if (caret.span >= node.spans.size() || node.spans[caret.span].text.empty())
        return;
    caret.offset = std::min(caret.offset, span_length(node.spans[caret.span])) - 1;
    erase_character(doc.edit(caret.node), caret, doc.swept_runs);
}

void delete_selection(Document& doc, Selection& selection)
{
    if (selection.empty() || !enter_editable_text(doc, selection.anchor) ||
        !enter_editable_text(doc, selection.active))
        return;
    const auto ranges = outer_ranges_by_block(doc, ordered_range(doc, selection));
    if (!ranges)
        return;
    const auto& [first, last] = *ranges;

    Caret start = first.start;
    erase_range_in_node(doc.edit(start.node), first);
    compact_spans(doc.edit(start.node), start, doc.swept_runs);
    if (last.end.node != start.node) {
        remove_between(doc, start.node, last.end.node);
        erase_range_in_node(doc.edit(last.end.node), last);
        compact_spans(doc.edit(last.end.node));
    }
    selection = selection_at(start);
}

}  // namespace quorvel
