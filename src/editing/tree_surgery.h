#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "document/document.h"

// The changes to the tree from which the edits of blocks are made.

namespace quorvel {

bool is_kind(const Document& doc, NodeId id, NodeKind kind);

/// Whether a parent lists the node.
bool is_linked(const Document& doc, NodeId id);

/// Whether the kind is a heading, a paragraph or a quote, which turn into one another and into list items.
bool is_prose_kind(NodeKind kind);

/// Whether the kind is a row or a cell, which mean nothing outside their place in a table.
bool is_grid_kind(NodeKind kind);

/// Whether the node is a block in the flow of its parent, rather than a frame around such blocks.
bool is_flow_block(const Document& doc, NodeId id);

/// Numbers the items of an ordered list from 1. Any other node stays as it is.
void renumber_ordered_list(Document& doc, NodeId list);

/// After a list has lost an item, removes the list if it is empty and renumbers it if not.
void tidy_list(Document& doc, NodeId list);

/// Moves a node to a position among the children that a parent has without it. A list item that arrives in a
/// list takes the marker of that list.
void move_node(Document& doc, NodeId id, NodeId parent, std::size_t index);
void move_to_end(Document& doc, NodeId id, NodeId parent);

/// Moves a node next to a linked one.
void move_before(Document& doc, NodeId id, NodeId sibling);
void move_after(Document& doc, NodeId id, NodeId sibling);

/// Moves the children of a linked node out, to follow it.
void release_children(Document& doc, NodeId id);

/// Replaces a linked node by its children.
void unwrap_node(Document& doc, NodeId id);

/// Puts a new node in the place of consecutive siblings, and makes them its children.
NodeId wrap_nodes(Document& doc, std::span<const NodeId> siblings, NodeKind kind);

/// Makes a linked text block a paragraph or heading. These show no children, so its children then follow it.
void convert_to_leaf(Document& doc, NodeId id, NodeKind kind, int level = 0);

/// Creates an empty block after a linked one. A table has room for blocks only in its cells: the new block
/// ends a cell, whose own text first becomes a paragraph, and follows the table from anywhere else in it.
/// A list has room for items alone: any other block follows an item's text as the first block of the item.
/// A figure, a definition list and a bibliography hold their own parts alone: any other block follows them.
NodeId create_block_after(Document& doc, NodeId anchor, NodeKind kind);

/// Creates a block of one plain span as the last child of `parent`.
NodeId append_text_block(Document& doc, NodeId parent, NodeKind kind, std::string_view text);

}  // namespace quorvel
