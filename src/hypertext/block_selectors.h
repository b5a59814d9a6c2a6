#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/anchor_index.h"
#include "document/document.h"
#include "hypertext/locator.h"

namespace quorvel {

/// The selector that finds a block again: its anchor where that is unambiguous, else its path from the root.
/// The anchor is looked up through `anchors` where an index is kept with the document.
Selector node_selector(const Document& doc, NodeId id, AnchorIndex* anchors = nullptr);

/// The selector of the lines `first` to `last`, or of `first` alone unless `last` is greater.
Selector line_selector(std::uint32_t first, std::uint32_t last);

/// The blocks at and above a node that a view can be narrowed to, innermost first.
std::vector<NodeId> cut_blocks(const Document& doc, NodeId id);

/// What people call a kind of block, such as "List Item".
std::string_view block_kind_name(NodeKind kind);

/// A block's heading, or else its text, on one line; elided after `max_chars` characters.
std::string block_title(const Document& doc, NodeId id, std::size_t max_chars);

}  // namespace quorvel
