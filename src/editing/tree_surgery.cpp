/*
 * Blocks are moved, wrapped, converted and created here while ordered lists keep their items
 * numbered through `level`. Single moves go through move_node and runs of siblings through
 * move_children; both detach first, insert second and then renumber the lists concerned, so an
 * index given to them counts the children left after detaching. create_block_after picks the place
 * for a new block by what the surrounding containers may hold.
 */
#include "editing/tree_surgery.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "document/kinds.h"
#include "document/tree_walk.h"

namespace quorvel {
namespace {

NodeId append_to_cell(Document& doc, NodeId cell, NodeKind kind)
{
    // Text held directly by the cell first becomes a paragraph, so that the new block can follow
    // it as a sibling.
    if (!doc.get(cell).spans.empty() && doc.get(cell).children.empty()) {
        const NodeId paragraph = doc.create(NodeKind::Paragraph, cell);
        doc.edit(paragraph).spans = std::exchange(doc.edit(cell).spans, {});
    }
    if (kind == NodeKind::ListItem)
        return doc.create(kind, doc.create(NodeKind::List, cell));
    return doc.create(kind, cell);
}

/// Whether a block of this kind added within the container must stand after it instead: a table holds rows,
/// a figure its picture and the lines of its caption, a definition list terms and definitions, whose lines
/// every other line there reads as, and a bibliography its entries.
bool holds_only_its_parts(NodeKind container, NodeKind kind)
{
    switch (container) {
    case NodeKind::Table:
    case NodeKind::Figure: return true;
    case NodeKind::DefList: return kind != NodeKind::Term && kind != NodeKind::Def;
    case NodeKind::Biblio: return kind != NodeKind::Ref;
    default: return false;
    }
}

/// The position of `sibling` once `id` has been taken out of the tree.
std::size_t index_without(const Document& doc, NodeId sibling, NodeId id)
{
    const std::size_t index = child_index(doc, sibling).value_or(0);
    // To move a behind c among a, b, c, d: c is at 2, or 1 once a is out, and inserting at 2 gives
    // b, c, a, d. The parents are compared because a block outside the tree has no index, and an
    // empty optional counts as less than any number.
    const bool precedes = doc.get(id).parent == doc.get(sibling).parent && child_index(doc, id) < index;
    return precedes ? index - 1 : index;
}

/// Clears what would mean something else on a block of another kind.
void forget_kind(Node& node)
{
    // Only the two task marks are cleared; any other label stays.
    if (node.kind == NodeKind::ListItem && (node.label() == kOpenTask || node.label() == kDoneTask))
        node.set_label({});
    if (node.kind == NodeKind::Note)
        node.set_src({});
    node.expanded = true;
}

}  // namespace

bool is_kind(const Document& doc, NodeId id, NodeKind kind)
{
    return doc.has(id) && doc.get(id).kind == kind;
}

// Asks whether the parent lists the block among its children, not merely whether the block exists.
bool is_linked(const Document& doc, NodeId id)
{
    return child_index(doc, id).has_value();
}

bool is_prose_kind(NodeKind kind)
{
    return is_heading_kind(kind) || kind == NodeKind::Paragraph || kind == NodeKind::Quote;
}

bool is_grid_kind(NodeKind kind)
{
    return kind == NodeKind::Row || kind == NodeKind::Cell;
}

bool is_flow_block(const Document& doc, NodeId id)
{
    switch (doc.get(id).kind) {
    case NodeKind::Doc:
    case NodeKind::List:
    case NodeKind::Columns:
    case NodeKind::Column: return false;
    default: return is_linked(doc, id);
    }
}

void renumber_ordered_list(Document& doc, NodeId list)
{
    if (!is_kind(doc, list, NodeKind::List) || doc.get(list).level != kOrderedList)
        return;
    // Counts items only, so children of other kinds use up no number. Levels 1, 3, 0 become 1, 2,
    // 3, and just the last two items are edited.
    int number = 0;
    for (const NodeId item : doc.get(list).children)
        // An item that keeps its number stays shared with the undo history.
        if (is_kind(doc, item, NodeKind::ListItem) && doc.get(item).level != ++number)
            doc.edit(item).level = number;
}

// Removing an empty list may leave the list around it empty, so this climbs until it meets
// something else, and renumbers that if it is an ordered list.
void tidy_list(Document& doc, NodeId list)
{
    while (is_kind(doc, list, NodeKind::List) && doc.get(list).children.empty()) {
        const NodeId parent = doc.get(list).parent;
        doc.detach(list);
        list = parent;
    }
    renumber_ordered_list(doc, list);
}

void move_node(Document& doc, NodeId id, NodeId parent, std::size_t index)
{
    const NodeId former_parent = doc.get(id).parent;
    doc.detach(id);
    doc.insert_child(parent, index, id);
    // A number from the old list means nothing in the new one. It is cleared for lists that do not
    // number, and an ordered list sets its own below.
    if (parent != former_parent) {
        if (is_kind(doc, id, NodeKind::ListItem) && is_kind(doc, parent, NodeKind::List))
            doc.edit(id).level = 0;
        renumber_ordered_list(doc, former_parent);
    }
    renumber_ordered_list(doc, parent);
}

void move_to_end(Document& doc, NodeId id, NodeId parent)
{
    move_node(doc, id, parent, doc.get(parent).children.size());
}

void move_before(Document& doc, NodeId id, NodeId sibling)
{
    move_node(doc, id, doc.get(sibling).parent, index_without(doc, sibling, id));
}

void move_after(Document& doc, NodeId id, NodeId sibling)
{
    move_node(doc, id, doc.get(sibling).parent, index_without(doc, sibling, id) + 1);
}

// Moves the children from `first` up to but not including `end`, which may exceed their count. An
// empty run or a missing target changes nothing.
void move_children(Document& doc, NodeId from, std::size_t first, std::size_t end, NodeId to,
                   std::size_t index)
{
    const NodeIdsView listed = doc.get(from).children;
    end = std::min(end, listed.size());
    if (first >= end || !doc.has(to))
        return;
    // Copied, because `listed` is a view of the very children that are about to be detached.
    const std::vector<NodeId> moving(listed.begin() + static_cast<std::ptrdiff_t>(first),
                                     listed.begin() + static_cast<std::ptrdiff_t>(end));
    doc.detach_children(from, first, end);
    doc.insert_children(to, index, moving);
    if (to != from) {
        if (is_kind(doc, to, NodeKind::List))
            for (const NodeId id : moving)
                if (is_kind(doc, id, NodeKind::ListItem) && doc.get(id).level != 0)
                    doc.edit(id).level = 0;
        renumber_ordered_list(doc, from);
    }
    renumber_ordered_list(doc, to);
}

// The children take the places right behind the block, in their order. A block outside the tree
// keeps them.
void release_children(Document& doc, NodeId id)
{
    const std::optional<std::size_t> index = child_index(doc, id);
    if (index)
        move_children(doc, id, 0, doc.get(id).children.size(), doc.get(id).parent, *index + 1);
}

// The children go first, or they would leave the tree along with the block. The parent is noted
// beforehand, as it may be a list that is now empty.
void unwrap_node(Document& doc, NodeId id)
{
    const NodeId parent = doc.get(id).parent;
    release_children(doc, id);
    doc.detach(id);
    tidy_list(doc, parent);
}

// The siblings must be at least one and stand next to each other in order, since only the first
// and their number are used.
NodeId wrap_nodes(Document& doc, std::span<const NodeId> siblings, NodeKind kind)
{
    const NodeId wrapper = doc.create(kind);
    const NodeId parent = doc.get(siblings.front()).parent;
    const std::size_t first = child_index(doc, siblings.front()).value_or(0);
    // Pushes the siblings one place on. Wrapping b and c of a, b, c puts the wrapper at 1, and the
    // children from 2 up to 4 then move into it.
    move_before(doc, wrapper, siblings.front());
    move_children(doc, parent, first + 1, first + 1 + siblings.size(), wrapper, 0);
    return wrapper;
}

void convert_to_leaf(Document& doc, NodeId id, NodeKind kind, int level)
{
    Node& node = doc.edit(id);
    // Must run while the node still has its old kind, which decides what is cleared.
    forget_kind(node);
    node.kind = kind;
    node.level = level;
    release_children(doc, id);
    // Needed even though releasing children renumbers too, because without children that step
    // returns early.
    renumber_ordered_list(doc, node.parent);
}

NodeId create_block_after(Document& doc, NodeId anchor, NodeKind kind)
{
    if (is_kind(doc, anchor, NodeKind::Cell))
        return append_to_cell(doc, anchor, kind);
    // A list holds items alone, which every format reads alike; what follows an item's text is the item's.
    if (kind != NodeKind::ListItem && is_kind(doc, anchor, NodeKind::ListItem) &&
        is_kind(doc, doc.get(anchor).parent, NodeKind::List)) {
        // Index 0 lies directly behind the item's own text, ahead of any blocks already under it.
        const NodeId block = doc.create(kind);
        doc.insert_child(anchor, 0, block);
        return block;
    }
    // Climbs out of containers that cannot take the kind: a paragraph after a bibliography entry
    // lands behind the whole bibliography, while another entry stays inside. A container outside
    // the tree has nothing beside it, so the climb stops there.
    while (holds_only_its_parts(doc.get(doc.get(anchor).parent).kind, kind) &&
           is_linked(doc, doc.get(anchor).parent))
        anchor = doc.get(anchor).parent;
    // An item is one only within a list: elsewhere it begins a list of its own.
    if (kind == NodeKind::ListItem && !is_kind(doc, doc.get(anchor).parent, NodeKind::List)) {
        const NodeId list = doc.create(NodeKind::List);
        move_after(doc, list, anchor);
        return doc.create(kind, list);
    }
    const NodeId block = doc.create(kind);
    move_after(doc, block, anchor);
    return block;
}

NodeId append_text_block(Document& doc, NodeId parent, NodeKind kind, std::string_view text)
{
    const NodeId block = doc.create(kind, parent);
    doc.append_text(block, text);
    return block;
}

}  // namespace quorvel
