#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "document/anchor_index.h"
#include "document/caret.h"
#include "document/line_index.h"
#include "hypertext/locator.h"

// From selectors to places. A `scope` of `kNoNode` is the whole document.
//
// Lines count from 1, as if the text blocks were printed in order with an empty line between them.

namespace quorvel {

/// The node in the scope that an `Id` or `Path` selector names. A section's heading names the section. An
/// anchor is looked up through `anchors` where an index is kept with the document, which answers as the walk.
std::optional<NodeId> resolve_node(const Document& doc, NodeId scope, const Selector& selector,
                                   AnchorIndex* anchors = nullptr);

/// Whether the node is a heading directly under a section or an article, for which it stands.
bool is_section_heading(const Document& doc, NodeId id);

/// The text of the lines that a `Line` selector names, if it begins and ends in the scope. The lines are
/// counted through `lines` where an index is kept with the document, which answers as the walk.
std::optional<Selection> resolve_line(const Document& doc, NodeId scope, const Selector& selector,
                                      LineIndex* lines = nullptr);

/// The line of a caret: the last line if it is in no text block, 0 if the document has none.
std::uint32_t line_number(const Document& doc, Caret caret, LineIndex* lines = nullptr);

/// A text block and its first line.
struct BlockLine {
    NodeId node = kNoNode;
    std::uint32_t line = 0;

    bool operator==(const BlockLine&) const = default;
};

/// Every text block in document order.
std::vector<BlockLine> text_block_lines(const Document& doc);

/// All text at and under a node; the empty selection at the node itself if there is none.
Selection node_range(const Document& doc, NodeId id);

}  // namespace quorvel
