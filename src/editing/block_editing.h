#pragma once

#include <cstdint>
#include <optional>

#include "document/caret.h"

// Moving, copying and inserting blocks. A refused edit changes nothing.

namespace quorvel {

/// Swaps a block with its neighbour among its siblings. In a table the row moves, and only among rows like
/// it.
bool move_block_up(Document& doc, NodeId id);
bool move_block_down(Document& doc, NodeId id);

enum class DropSide : std::uint8_t { Before, After };

/// Moves a dragged block next to the one it was dropped on. Text that enters a list becomes an item, and an
/// item that leaves one becomes a paragraph.
bool relocate_block(Document& doc, NodeId id, NodeId target, DropSide side);

/// Puts a copy of a block right after it. A part of a table or figure stands for the whole.
std::optional<NodeId> duplicate_block(Document& doc, NodeId id);

/// Creates an empty block after the caret's, or inside the caret's cell. The caret enters a block that is
/// typed into, and after a rule a new paragraph.
std::optional<NodeId> insert_sibling_after(Document& doc, Caret& caret, NodeKind kind);

/// Inserts a list of one term and its definition, with the caret in the term.
std::optional<NodeId> insert_deflist(Document& doc, Caret& caret);

/// Inserts two to six columns, with the caret in the first.
std::optional<NodeId> insert_columns(Document& doc, Caret& caret, int count);

}  // namespace quorvel
