#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "document/document.h"
#include "document/table_grid.h"

// What a table's nodes say of its cells, read before any is measured: which rows are its head, how each
// cell is aligned, and each cell's say in whether its column is one of numbers.

namespace quorvel::flow {

enum class CellAlign : std::uint8_t { Left, Center, Right, Decimal };
enum class CellVAlign : std::uint8_t { Top, Middle, Bottom, Baseline };

/// How the plain cells of a column, those that span no other, vote on its being a column of numbers: it is
/// one when every cell that holds anything is a right-aligned number.
struct NumberVotes {
    std::uint32_t numbers = 0;
    std::uint32_t others = 0;

    bool numeric() const { return numbers > 0 && others == 0; }
};

/// The rows marked as head; if none is marked at all, the leading rows of header cells above a body.
std::vector<bool> find_header_rows(const Document& doc, std::span<const NodeId> rows);

CellAlign horizontal_align(const NodeView& table, const NodeView& row, const NodeView& cell,
                           const GridCell& place);
CellVAlign vertical_align(const NodeView& table, const NodeView& row, const NodeView& cell);

/// Whether a cell is a plain one of data, which a column of numbers aligns on the decimal point.
bool is_datum(const NodeView& cell, const GridCell& place);

enum class NumberVote { None, Number, Other };

/// A plain cell's say in whether its column is one of numbers, as its text and its own alignment give it.
NumberVote number_vote(const NodeView& cell, const GridCell& place, CellAlign align);
NumberVote number_vote(const Document& doc, const GridCell& place, CellAlign align);

/// Adds a vote to its column's count, or takes it off with a negative `by`.
void count_vote(NumberVotes& votes, NumberVote vote, int by);

}  // namespace quorvel::flow
