#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "document/document.h"
#include "layout/engine/pass.h"

// A letter in a row of thousands of cells squeezed to a character a line changes one cell, and where it moves
// no column, every other cell would be set again into just the glyphs it has: also where the letter makes the
// row taller, as each letter does in its tallest cell, for the cells set from the row's top stay where they
// were. Where the view's last layout placed the same table's cells from the same columns, with the rows in
// view wholly inside its band and this one's, the glyphs of the cells that have not changed since and stand
// where they stood are taken over where they lie in its room, and only the others are set.

namespace quorvel::flow {

/// The least room a cell is set in, however narrow its column.
inline constexpr double kLeastCellRoom = 1;

/// What the order of a table's cells and their glyphs follows from.
struct CellsPlacedFrom {
    NodeId table = kNoNode;
    std::uint64_t list = 0;   ///< The version of the plan's list of rows.
    std::size_t columns = 0;  ///< How many.

    bool operator==(const CellsPlacedFrom&) const = default;
};

/// Where a layout placed the cells of a table, all of them of text alone, whose glyphs lie cell after cell.
struct PlacedCells {
    CellsPlacedFrom from;
    std::vector<double> column_edges;  ///< The left edge of each column, and the right edge of the last.
    std::uint64_t generation = 0;      ///< Of the layout.
    double band_top = 0;               ///< Of the band the cells were placed in.
    double band_bottom = 0;
    /// The rows placed, from `first_row` on: the top of each and the bottom of the last.
    std::size_t first_row = 0;
    std::vector<double> row_edges;
    std::uint32_t first_glyph = 0;
    std::uint32_t end_glyph = 0;
    Document doc;  ///< As it was laid out.
};

/// Whether the view's last layout is the one that placed `placed`, from the same columns, with the same rows
/// in view, all of whose lines lay in its band as they lie in this one's: so the glyphs of its cells that
/// have not changed and whose rows stand where they stood are those that the cells would set now.
/// `row_edges` are of the rows in view now, from `first_row` on.
bool may_take_over_cells(const Pass& pass, const PlacedCells& placed, const CellsPlacedFrom& now,
                         std::size_t first_row, const std::vector<double>& row_edges);

/// Where the content of a cell is set: the room of its lines and the top of the first.
struct CellPlace {
    Column column;
    double top = 0;
};

/// How the lines of a cell of text alone stand below its top: a pitch apart, each baseline where the font's
/// ascender puts it below the line's top.
struct CellLines {
    const Font* font = nullptr;
    double pitch = 0;
};

/// Whether the glyphs of a cell of text alone set at `was`, every line of them from its room's left edge, are
/// where a fresh set at `now` puts them once `move_cell` has moved them. Moved across, the cell is set in the
/// least room in both, and each glyph tells from its place its offset from its line's start; moved down or
/// up, each glyph stands on the baseline that its line's depth, its line's number of pitches below the top,
/// gives at `was`, as it then does at `now`.
bool may_move(std::span<const PositionedGlyph> glyphs, CellPlace was, CellPlace now, CellLines lines);

/// Moves such glyphs from `was` to `now`, as a fresh set there places them.
void move_cell(std::span<PositionedGlyph> glyphs, CellPlace was, CellPlace now, CellLines lines);

/// Whether a cell's glyphs follow from its own text and its place alone: it holds no block, no style, no
/// link and no address that could become one or show a picture below its text.
bool sets_text_alone(const Pass& pass, const NodeView& cell);

}  // namespace quorvel::flow
