/*
 * Moves, duplicates and inserts whole blocks of the document tree. Moving up or down swaps a block
 * with a sibling, while relocating puts it beside a chosen target and changes its kind as it
 * enters or leaves a list. Every operation makes its checks before its first edit, so a refusal,
 * returned as false or nullopt, comes before anything has changed. The inserting functions all go
 * through `insert_sibling_after`, which also decides where the caret goes; the compound ones then
 * fill the new block and set the caret again.
 */
#include "editing/block_editing.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "document/folds.h"
#include "document/subtree_copy.h"
#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "editing/table_editing.h"
#include "editing/tree_surgery.h"

namespace quorvel {
namespace {

constexpr int kLeastColumns = 2;
constexpr int kMostColumns = 6;

bool can_relocate(const Document& doc, NodeId id, NodeId target)
{
    // The last test also refuses a block as its own target; moving it beside one of its
    // descendants would make it its own ancestor.
    if (!is_flow_block(doc, id) || !is_linked(doc, target) || is_at_or_under(doc, target, id))
        return false;
    const NodeView block = doc.get(id);
    const NodeView place = doc.get(target);
    // Parts of a grid only change places with siblings: none leaves its parent, and no outside
    // block lands among them.
    if (is_grid_kind(block.kind) || is_grid_kind(place.kind))
        return block.parent == place.parent;
    return place.kind != NodeKind::Doc && place.kind != NodeKind::Columns;
}

/// The whole that a block is duplicated with: the figure of a caption, the table of a cell.
NodeId duplicated_unit(const Document& doc, NodeId id)
{
    const NodeView node = doc.get(id);
    if (node.kind == NodeKind::Image || node.kind == NodeKind::Caption)
        return is_kind(doc, node.parent, NodeKind::Figure) ? node.parent : id;
    while (is_grid_kind(doc.get(id).kind))
        id = doc.get(id).parent;
    return id;
}

bool receives_caret(NodeKind kind)
{
    switch (kind) {
    case NodeKind::ListItem:
    case NodeKind::CodeBlock:
    case NodeKind::Note:
    case NodeKind::Term:
    case NodeKind::Def: return true;
    default: return is_prose_kind(kind);
    }
}

enum class Step : std::uint8_t { Back, On };

/// A cell moves with its row: alone it would carry its value under another heading.
NodeId moving_block(const Document& doc, NodeId id)
{
    const NodeId parent = doc.get(id).parent;
    return is_kind(doc, id, NodeKind::Cell) && is_kind(doc, parent, NodeKind::Row) ? parent : id;
}

bool move_block(Document& doc, NodeId id, Step step)
{
    // From here on `id` may be the row, so the bounds and the swap check below concern rows, not
    // cells.
    id = moving_block(doc, id);
    const std::optional<std::size_t> index = child_index(doc, id);
    const NodeId parent = doc.get(id).parent;
    const std::size_t count = doc.get(parent).children.size();
    if (!index || (step == Step::Back ? *index == 0 : *index + 1 == count))
        return false;
    // The destination is the neighbour's present index: from 2, Back gives 1 and On gives 3.
    const std::size_t place = step == Step::Back ? *index - 1 : *index + 1;
    const NodeId neighbour = doc.get(parent).children[place];
    if (is_kind(doc, id, NodeKind::Row) && !rows_can_swap(doc, id, neighbour))
        return false;
    move_node(doc, id, parent, place);
    return true;
}

}  // namespace

bool move_block_up(Document& doc, NodeId id)
{
    return move_block(doc, id, Step::Back);
}

bool move_block_down(Document& doc, NodeId id)
{
    return move_block(doc, id, Step::On);
}

bool relocate_block(Document& doc, NodeId id, NodeId target, DropSide side)
{
    // An item shows nothing below it but lists, so there is no room beside a nested one.
    if (is_kind(doc, target, NodeKind::List))
        target = outermost_list(doc, target);
    if (!can_relocate(doc, id, target))
        return false;

    // Read before the move, as afterwards the block's parent is the new one and the list it left
    // could not be tidied.
    const NodeId former_parent = doc.get(id).parent;
    const bool was_in_list = is_kind(doc, former_parent, NodeKind::List);
    const bool ends_in_list = is_kind(doc, doc.get(target).parent, NodeKind::List);
    // An item moved between lists keeps its kind, and so does a block that is not prose.
    if (ends_in_list && !was_in_list && is_prose_kind(doc.get(id).kind))
        doc.edit(id).kind = NodeKind::ListItem;

    if (side == DropSide::Before)
        move_before(doc, id, target);
    else
        move_after(doc, id, target);

    if (was_in_list && !ends_in_list && is_kind(doc, id, NodeKind::ListItem))
        convert_to_leaf(doc, id, NodeKind::Paragraph);
    tidy_list(doc, former_parent);
    return true;
}

std::optional<NodeId> duplicate_block(Document& doc, NodeId id)
{
    const NodeId unit = duplicated_unit(doc, id);
    if (!is_linked(doc, unit))
        return std::nullopt;
    // The source is read from a separate document, as `doc` gains nodes while the copy is made.
    const Document original = doc;
    const NodeId copy = copy_subtree(original, unit, doc, kNoNode);
    doc.insert_after(unit, copy);
    renumber_ordered_list(doc, doc.get(unit).parent);
    return copy;
}

std::optional<NodeId> insert_sibling_after(Document& doc, Caret& caret, NodeKind kind)
{
    if (!is_flow_block(doc, caret.node))
        return std::nullopt;
    // Must be read before the block is created: text that was there and is gone afterwards shows
    // that it moved into a child.
    const bool had_text = !doc.get(caret.node).spans.empty();
    const NodeId block = create_block_after(doc, caret.node, kind);

    // The caret goes to a paragraph added after the rule, yet the rule is what is returned.
    if (kind == NodeKind::Rule)
        caret = {.node = create_block_after(doc, block, NodeKind::Paragraph)};
    else if (receives_caret(kind))
        caret = {.node = block};
    else if (had_text && doc.get(caret.node).spans.empty())
        caret.node = doc.get(caret.node).children.front();  // Follows a cell's text into its paragraph.
    return block;
}

std::optional<NodeId> insert_deflist(Document& doc, Caret& caret)
{
    const std::optional<NodeId> list = insert_sibling_after(doc, caret, NodeKind::DefList);
    if (list) {
        caret = {.node = append_text_block(doc, *list, NodeKind::Term, "Term")};
        append_text_block(doc, *list, NodeKind::Def, "Definition");
    }
    return list;
}

std::optional<NodeId> insert_columns(Document& doc, Caret& caret, int count)
{
    const std::optional<NodeId> columns = insert_sibling_after(doc, caret, NodeKind::Columns);
    if (columns) {
        // A count out of range is adjusted, not refused: 0 makes 2 columns and 9 makes 6. Each
        // gets an empty paragraph, which gives the caret a text node to land in.
        for (int made = 0; made < std::clamp(count, kLeastColumns, kMostColumns); ++made)
            append_text_block(doc, doc.create(NodeKind::Column, *columns), NodeKind::Paragraph, "");
        caret = {.node = first_text_node(doc, *columns)};
    }
    return columns;
}

}  // namespace quorvel
