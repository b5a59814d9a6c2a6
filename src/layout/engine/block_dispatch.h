#pragma once

#include <span>

#include "layout/engine/pass.h"

namespace quorvel::flow {

/// The siblings that have a say in a block's spacing.
struct Neighbours {
    bool metadata_follows = false;  ///< It sits close under a heading.
    bool code_before = false;       ///< In a document of plain lines, code blocks join up.
    bool code_after = false;
};

/// Lays out one node of any kind under its style variant.
double layout_node(Pass& pass, NodeId id, Column column, double y, Neighbours neighbours = {});

/// Lays out blocks one below the other, clearing floats for those that need the whole column and stepping
/// over those out of sight.
double layout_children_sequential(Pass& pass, std::span<const NodeId> ids, Column column, double y);

/// Lays out blocks one below the other and nothing more.
double layout_each(Pass& pass, std::span<const NodeId> ids, Column column, double y);

}  // namespace quorvel::flow
