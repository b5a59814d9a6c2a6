#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "layout/engine/pass.h"

// A long table writes a box for each of its rows in every layout. Where the rows have not moved down the
// page since the view's last layout, the new one takes that layout's boxes over instead, and sets only
// their width where the table's has changed; a reader that kept where the run's boxes lay can tell by its
// stamp that they lie there still.

namespace quorvel::flow {

/// A number that no other stamp or version of this process has.
std::uint64_t new_stamp();

/// What the tops and heights of a table's rows follow from. Two runs placed from the same source have
/// boxes of the same rows at the same heights.
struct RowRunSource {
    NodeId table = kNoNode;
    std::uint64_t rows = 0;  ///< The version of the plan's rows.
    float top = 0;

    bool operator==(const RowRunSource&) const = default;
};

/// The sources of the runs of row boxes that an engine wrote last, under their stamps.
class RowRuns {
public:
    /// The stamp of a run written now from `source`.
    std::uint64_t stamp(const RowRunSource& source);

    /// Whether the run under `stamp` was written from `source`.
    bool written_from(std::uint64_t stamp, const RowRunSource& source);

private:
    std::vector<std::pair<std::uint64_t, RowRunSource>> recent_;  ///< The one used last at the end.
};

/// Takes over the `rows` boxes placed from `source` from the pass's earlier layout, which has them where
/// the pass's result is to have them next, and gives them the table's place `across`; their run, or
/// nothing where it cannot.
std::optional<BoxRun> take_earlier_rows(Pass& pass, const RowRunSource& source, Column across,
                                        std::size_t rows);

}  // namespace quorvel::flow
