#pragma once

#include <optional>
#include <vector>

#include "document/document.h"
#include "layout/layout_result.h"

// The places in a layout that the pointer can take hold of.

namespace quorvel {

/// The node whose fold marker lies under a point of the view.
std::optional<NodeId> hit_test_fold(const LayoutResult& result, double x, double y, double scroll);

/// A weight for a table's column, kept in a cell of it.
struct CellWeight {
    NodeId cell = kNoNode;
    float weight = 1;
};

/// A table's column widths as weights with a mean of 1, ready for a handle to be dragged; none for a table
/// that has weights already.
std::vector<CellWeight> measured_table_weights(const Document& doc, const LayoutResult& result, NodeId table);

/// Stores those weights in the table's cells.
void seed_table_weights(Document& doc, const LayoutResult& result, NodeId table);

/// Whether a table cell has been given a column weight.
bool has_column_weight(const NodeView& cell);

}  // namespace quorvel
