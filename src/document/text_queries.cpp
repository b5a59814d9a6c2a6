/*
 * Finds blocks of a document by their text, their labels or their place in document order, and
 * joins the text of their spans. Link lookup strips the qualifiers from an anchor and then
 * searches either the footnotes or the labels and texts. Two kinds of search serve it: one scans
 * the stored nodes in order of creation, in the tree or not, and the other walks a subtree from
 * the top down. Moving to a neighbouring text block instead steps from node to node through
 * parents and siblings, so it needs a node that is in the tree.
 */
#include "document/text_queries.h"

#include <algorithm>
#include <optional>

#include "document/kinds.h"
#include "document/tree_walk.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

template <class Test>
NodeId first_created(const Document& doc, Test test)
{
    const auto found = std::ranges::find_if(doc.nodes, test);
    return found == doc.nodes.end() ? kNoNode : found->id;
}

template <class Test>
NodeId first_text_node(const Document& doc, NodeId top, Test test)
{
    for (const NodeView node : TreeWalk(doc, top))
        if (is_text_node_kind(node.kind) && test(node))
            return node.id;
    return kNoNode;
}

/// Removes a prefix, unless it is all there is: "fn:" alone is an anchor like any other.
bool consume_qualifier(std::string_view& anchor, std::string_view qualifier)
{
    return anchor.size() > qualifier.size() && consume_prefix_ci(anchor, qualifier);
}

NodeId find_by_label_or_text(const Document& doc, std::string_view name)
{
    // The name is never empty here, as consume_qualifier leaves at least one character; an empty
    // one would match the first node with an empty label.
    const auto has_label = [&](NodeView node) { return equals_ci(node.label(), name); };
    const auto has_text = [&](NodeView node) { return equals_ci(plain_text(node), name); };
    const auto is_heading_with_it = [&](NodeView node) {
        return is_heading_kind(node.kind) && contains_ci(plain_text(node), name);
    };

    // This test and the next need kNoNode to convert to false, so that a failed search falls
    // through to the weaker match.
    if (const NodeId labelled = first_created(doc, has_label))
        return labelled;
    if (const NodeId exact = first_text_node(doc, doc.root, has_text))
        return exact;
    return first_text_node(doc, doc.root, is_heading_with_it);
}

/// The node after `id` in document order, which must be in the tree; `kNoNode` after the last.
NodeId next_in_document(const Document& doc, NodeId id)
{
    if (!doc.get(id).children.empty())
        return doc.get(id).children.front();
    // Climbs until the node or an ancestor has a later sibling. With root children A and B, and A1
    // the last child of A, the step from A1 climbs to A and answers B.
    for (; id != doc.root; id = doc.get(id).parent) {
        const std::optional<std::size_t> index = child_index(doc, id);
        const NodeIdsView siblings = doc.get(doc.get(id).parent).children;
        if (!index)
            return kNoNode;
        if (*index + 1 < siblings.size())
            return siblings[*index + 1];
    }
    return kNoNode;
}

/// The node before `id` in document order, which must be in the tree; `kNoNode` before the root.
NodeId previous_in_document(const Document& doc, NodeId id)
{
    const std::optional<std::size_t> index = id == doc.root ? std::nullopt : child_index(doc, id);
    if (!index)
        return kNoNode;
    if (*index == 0)
        return doc.get(id).parent;
    // The node just before is the deepest last descendant of the sibling before, not that sibling
    // itself, unless it has no children.
    NodeId last = doc.get(doc.get(id).parent).children[*index - 1];
    while (!doc.get(last).children.empty())
        last = doc.get(last).children.back();
    return last;
}

template <typename Step>
NodeId neighbouring_text_node(const Document& doc, NodeId id, Step step)
{
    if (!is_at_or_under(doc, id, doc.root))
        return kNoNode;
    // Steps before it tests, so the starting node is never its own neighbour.
    do
        id = step(doc, id);
    while (id != kNoNode && !is_text_node_kind(doc.get(id).kind));
    return id;
}

}  // namespace

NodeId previous_text_node(const Document& doc, NodeId id)
{
    return neighbouring_text_node(doc, id, previous_in_document);
}

NodeId next_text_node(const Document& doc, NodeId id)
{
    return neighbouring_text_node(doc, id, next_in_document);
}

bool has_no_text(NodeView node)
{
    return std::ranges::all_of(node.spans, [](const InlineSpan& span) { return span.text.empty(); });
}

bool is_text_node_kind(NodeKind kind)
{
    return accepts_inline(kind) && kind != NodeKind::Message;
}

void collect_text_nodes(const Document& doc, NodeId id, std::vector<NodeId>& out)
{
    for (const NodeView node : TreeWalk(doc, id))
        if (is_text_node_kind(node.kind))
            out.push_back(node.id);
}

std::vector<NodeId> text_nodes(const Document& doc, NodeId id)
{
    std::vector<NodeId> found;
    collect_text_nodes(doc, id, found);
    return found;
}

NodeId first_text_node(const Document& doc, NodeId id)
{
    return first_text_node(doc, id, [](NodeView) { return true; });
}

NodeId last_text_node(const Document& doc, NodeId id)
{
    if (!doc.has(id))
        return kNoNode;
    // Backwards through document order: a node comes after all that it holds, its last child first.
    struct Open {
        NodeId id = kNoNode;
        std::size_t children_left = 0;
    };
    // Holds the path from `id` down to the node at hand, each with the children not yet visited.
    // For a node A with leaves B and C, the kinds are tested in the order C, B, A.
    std::vector<Open> open{{id, doc.get(id).children.size()}};
    while (!open.empty()) {
        if (open.back().children_left == 0) {
            const NodeId done = open.back().id;
            open.pop_back();
            if (is_text_node_kind(doc.get(done).kind))
                return done;
            continue;
        }
        const NodeId child = doc.get(open.back().id).children[--open.back().children_left];
        if (doc.has(child))
            open.push_back({child, doc.get(child).children.size()});
    }
    return kNoNode;
}

std::string plain_text(NodeView node)
{
    std::string text;
    for (const InlineSpan& span : node.spans)
        text += span.text;
    return text;
}

std::string plain_text(const Document& doc, NodeId id)
{
    return plain_text(doc.get(id));
}

NodeId find_footnote(const Document& doc, std::string_view label)
{
    return first_created(doc, [&](NodeView node) {
        return node.kind == NodeKind::Footnote && equals_ci(node.label(), label);
    });
}

NodeId find_anchor_node(const Document& doc, std::string_view href)
{
    std::string_view anchor = href;
    if (!consume_qualifier(anchor, "#") || doc.root == kNoNode)
        return kNoNode;
    // A footnote anchor ends here even when no footnote has the label: "#fn:1" never falls back to
    // a block labelled "1". A bare "#fn:" is not stripped and is looked up as "fn:".
    if (consume_qualifier(anchor, "fn:"))
        return first_text_node(doc, find_footnote(doc, anchor));
    consume_qualifier(anchor, "id:");
    consume_qualifier(anchor, "cite:");
    return find_by_label_or_text(doc, anchor);
}

NodeId transclude_text_node(const Document& doc, NodeId id)
{
    // Counts spans, not characters, so a block with one empty span still stands for itself, though
    // has_no_text holds for it.
    if (!doc.get(id).spans.empty())
        return id;
    return first_text_node(doc, id,
                           [](NodeView node) { return !is_heading_kind(node.kind) && !node.spans.empty(); });
}

}  // namespace quorvel
