#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "layout/engine/pass.h"

// A long table has a box for each of its rows in every layout. The new layout takes the room of the boxes
// of the view's last one over instead where that placed the same table's rows, and writes none of them:
// their run holds where they all lie across the page, and reads their nodes and where each lies down the
// page from the plan's list of rows and the running sum of their heights, so that a row that has grown
// moves those below it without a box written again. A reader that kept where the run's boxes lay can tell
// by its stamp that they lie there still.

namespace quorvel::flow {

/// A number that no other stamp or version of this process has.
std::uint64_t new_stamp();
/// The first of `count` numbers in a row that no other stamp or version of this process has, taken at once,
/// as a part of thousands of runs takes one for each.
std::uint64_t new_stamps(std::size_t count);

/// What the tops and heights of a table's rows follow from. Two runs placed from the same source have
/// boxes of the same rows at the same heights.
struct RowRunSource {
    NodeId table = kNoNode;
    std::uint64_t list = 0;  ///< The version of the plan's list of rows.
    std::uint64_t rows = 0;  ///< The version of the plan's row heights.
    double top = 0;

    bool operator==(const RowRunSource&) const = default;
};

/// The sources of the runs of row boxes that an engine wrote last, under their stamps.
class RowRuns {
public:
    /// The stamp of a run written now from `source`.
    std::uint64_t stamp(const RowRunSource& source);

    /// What the run under `stamp` was written from; null where that is not known.
    const RowRunSource* source_of(std::uint64_t stamp) const;

    /// Whether the run under `stamp` was written from `source`.
    bool written_from(std::uint64_t stamp, const RowRunSource& source);

    /// Whether `boxes` hold a run of rows that a table of the next layout may take over.
    bool any_among(const LayoutBoxes& boxes) const;
    /// Whether they hold one of more rows than a layout writes again at little cost: only a table that takes
    /// such rows over needs the next layout written in other room than that of `boxes`.
    bool any_long_among(const LayoutBoxes& boxes) const;

private:
    std::vector<std::pair<std::uint64_t, RowRunSource>> recent_;  ///< The one used last at the end.
};

/// The rows of a placed table: each row's box spans the table and reaches from its top to the next one's.
struct PlacedRows {
    RowSource rows;  ///< Their tops from the table's top, and last where the rows end.
    double top = 0;  ///< The table's on the page.
    Column across;
};

/// Whether the view's last layout holds the boxes of as many rows of `table`, for the table to take over.
bool earlier_holds_rows_of(Pass& pass, NodeId table, std::size_t rows);

/// Where the view's last layout holds the boxes of as many rows of `table`, which the table is to take over,
/// the pass writes on in that layout's room of glyphs and their index, which is read no more once the rows
/// are taken over, and gives up its own: so a view of a long or wide table holds the glyphs in sight once,
/// not in its layout and in the room of the next beside it. Called before the table's cells are placed;
/// answers whether the rows are to be taken over.
bool write_on_in_room_of_earlier(Pass& pass, NodeId table, std::size_t rows);

/// Where the view's last layout holds the boxes of as many rows of `table`, which the table is to take over,
/// lets go of what else that layout drew, which the new one draws anew, so that it is not held beside the
/// table's plan while that is made, nor beside the new layout's own. Called before the table is planned.
void let_go_of_all_but_rows_in_earlier(Pass& pass, NodeId table, std::size_t rows);

/// Adds the boxes of `rows`, placed from `source`, at the end of the pass's result as one run.
void add_row_run(Pass& pass, const RowRunSource& source, const PlacedRows& rows);

}  // namespace quorvel::flow
