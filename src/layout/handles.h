#pragma once

#include <optional>

#include "document/document.h"
#include "layout/layout_result.h"

// The places in a layout that the pointer can take hold of.

namespace quorvel {

/// The node whose fold marker lies under a point of the view.
std::optional<NodeId> hit_test_fold(const LayoutResult& result, double x, double y, double scroll);

/// Stores a table's column widths in its cells as weights with a mean of 1, ready for a handle to be
/// dragged. A table that has weights already keeps them.
void seed_table_weights(Document& doc, const LayoutResult& result, NodeId table);

/// Whether a table cell has been given a column weight.
bool has_column_weight(const Node& cell);

}  // namespace quorvel
