#pragma once

#include <cstdint>
#include <optional>

#include "document/caret.h"

namespace quorvel {

/// Inserts a table of a header row and an empty row, with the caret in the first empty cell.
std::optional<NodeId> insert_table(Document& doc, Caret& caret);

/// Adds a row below the caret's cell and moves the caret down into it. Cells that span the new row grow.
bool insert_row_below(Document& doc, Caret& caret);

/// Whether two neighbouring rows can change places without moving a value under other headings: both belong
/// to the same part of the table (head, body or foot, and header rows among header rows), and no cell of the
/// table spans rows.
bool rows_can_swap(const Document& doc, NodeId row, NodeId neighbour);

enum class CellStep : std::uint8_t { Previous, Next };

/// Moves the caret to the start of the neighbouring cell in reading order; false at either end.
bool table_move_cell(const Document& doc, Caret& caret, CellStep step);

}  // namespace quorvel
