#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"

namespace quorvel {

/// Whether blocks of this kind hold text of their own: those that take inline text, but for messages.
bool is_text_node_kind(NodeKind kind);

/// Appends the text-holding nodes at and below `id`, in document order.
void collect_text_nodes(const Document& doc, NodeId id, std::vector<NodeId>& out);

/// The text-holding nodes at and below `id`, in document order.
std::vector<NodeId> text_nodes(const Document& doc, NodeId id);

/// The first text-holding node at or below `id`, or `kNoNode`.
NodeId first_text_node(const Document& doc, NodeId id);

/// The last text-holding node at or below `id` in document order, or `kNoNode`; found from the end, so that
/// it costs the depth of the tree rather than its size.
NodeId last_text_node(const Document& doc, NodeId id);

/// The text-holding node right before or after `id` in document order, or `kNoNode`, also for a node out of
/// the tree. Costs the blocks between the two and the siblings of their ancestors, not the whole document.
NodeId previous_text_node(const Document& doc, NodeId id);
NodeId next_text_node(const Document& doc, NodeId id);

/// Whether a node's own spans hold no text at all.
bool has_no_text(NodeView node);

/// The text of a node's own spans, without that of its children.
std::string plain_text(NodeView node);
std::string plain_text(const Document& doc, NodeId id);

/// The first footnote created with this label in any ASCII case, in the tree or not; else `kNoNode`.
NodeId find_footnote(const Document& doc, std::string_view label);

/// The node that a link such as "#intro", "#id:intro", "#cite:key" or "#fn:1" names, or `kNoNode`.
/// A label wins over a block with that very text, and that over a heading that contains it.
NodeId find_anchor_node(const Document& doc, std::string_view href);

/// The node whose text stands for a transcluded block: the block itself if it has spans, else the first
/// text below it that is no heading, else `kNoNode`.
NodeId transclude_text_node(const Document& doc, NodeId id);

}  // namespace quorvel
