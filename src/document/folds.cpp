/*
 * Works out which list items and stretches of a document are folded and which blocks that keeps
 * from view. `marked_folded` settles the state of one node, and `hides_child` turns it into a rule
 * for one child of one parent. The searches for text at either end and the climb in `fold_hiding`
 * apply that rule block by block, while the listing functions gather all hidden blocks at once.
 * Nothing here writes to the document, so node views stay good throughout a query.
 */
#include "document/folds.h"

#include <algorithm>
#include <iterator>

#include "document/kinds.h"
#include "document/text_queries.h"
#include "document/tree_walk.h"

namespace quorvel {
namespace {

using NodeTest = bool (*)(const Document&, NodeId);

std::vector<NodeId> nodes_where(const Document& doc, NodeId top, NodeTest passes)
{
    std::vector<NodeId> found;
    for (const NodeView node : TreeWalk(doc, top))
        if (passes(doc, node.id))
            found.push_back(node.id);
    return found;
}

bool any_node_where(const Document& doc, NodeId top, NodeTest passes)
{
    return std::ranges::any_of(TreeWalk(doc, top), [&](NodeView node) { return passes(doc, node.id); });
}

bool is_stretch(const Document& doc, NodeId id)
{
    return doc.get(id).kind == NodeKind::Stretch;
}

bool is_two_body_stretch(const Document& doc, NodeId id)
{
    return stretch_summary(doc, id) != kNoNode;
}

// An entry in the map wins over `expanded` either way. Whether the node can fold at all is not
// asked here, so callers check its kind first.
bool marked_folded(NodeView node, const FoldMap* folds)
{
    if (folds)
        if (const auto entry = folds->find(node.id); entry != folds->end())
            return entry->second;
    return !node.expanded;
}

// A folded list item hides all its children alike, not just the nested list. A stretch with
// children S (its summary), A and B hides A and B while folded and S while open. Without a
// summary, `stretch_summary` gives `kNoNode`, which matches no child, so an open stretch hides
// nothing.
bool hides_child(const Document& doc, NodeView parent, NodeId child, const FoldMap* folds)
{
    if (parent.kind != NodeKind::Stretch)
        return list_item_folded(doc, parent.id, folds);
    const bool is_short_form = child == stretch_summary(doc, parent.id);
    return marked_folded(parent, folds) ? !is_short_form : is_short_form;
}

}  // namespace

bool list_item_foldable(const Document& doc, NodeId id)
{
    const NodeView item = doc.get(id);
    return item.kind == NodeKind::ListItem && std::ranges::any_of(item.children, [&](NodeId child) {
               const NodeView list = doc.get(child);
               return list.kind == NodeKind::List && !list.children.empty();
           });
}

// A fold mark on an item without a filled nested list has no effect, so an item that loses its
// nested list shows its content without the mark being cleared.
bool list_item_folded(const Document& doc, NodeId id, const FoldMap* folds)
{
    return list_item_foldable(doc, id) && marked_folded(doc.get(id), folds);
}

std::uint32_t list_item_descendants(const Document& doc, NodeId id)
{
    std::uint32_t count = 0;
    for (const NodeView node : TreeWalk(doc, id))
        if (node.kind == NodeKind::ListItem && node.id != id)
            ++count;
    return count;
}

// In list 1 > item 2 > list 3 > item 4, a start at 4 notes 3, then 1, and answers 1. A start at a
// paragraph inside item 4 answers `kNoNode`, since its kind ends the climb at once.
NodeId outermost_list(const Document& doc, NodeId id)
{
    NodeId outermost = kNoNode;
    for (; doc.has(id); id = doc.get(id).parent) {
        const NodeKind kind = doc.get(id).kind;
        if (kind == NodeKind::List)
            outermost = id;
        else if (kind != NodeKind::ListItem)
            break;
    }
    return outermost;
}

NodeId enclosing_list_item(const Document& doc, NodeId id)
{
    return self_or_ancestor(doc, id, NodeKind::ListItem);
}

std::vector<NodeId> foldable_list_items(const Document& doc, NodeId id)
{
    return nodes_where(doc, id, list_item_foldable);
}

bool has_foldable_list_items(const Document& doc, NodeId id)
{
    return any_node_where(doc, id, list_item_foldable);
}

NodeId enclosing_stretch(const Document& doc, NodeId id)
{
    return self_or_ancestor(doc, id, NodeKind::Stretch);
}

NodeId stretch_summary(const Document& doc, NodeId id)
{
    return is_stretch(doc, id) ? first_child_of_kind(doc, id, NodeKind::Summary) : kNoNode;
}

bool stretch_folded(const Document& doc, NodeId id, const FoldMap* folds)
{
    return is_stretch(doc, id) && marked_folded(doc.get(id), folds);
}

bool node_folded(const Document& doc, NodeId id, const FoldMap* folds)
{
    return list_item_folded(doc, id, folds) || stretch_folded(doc, id, folds);
}

std::vector<NodeId> stretches(const Document& doc, NodeId id, StretchFilter filter)
{
    return nodes_where(doc, id, filter == StretchFilter::WithSummary ? is_two_body_stretch : is_stretch);
}

bool has_two_body_stretch(const Document& doc, NodeId id)
{
    return any_node_where(doc, id, is_two_body_stretch);
}

NodeId stretch_first_text(const Document& doc, NodeId stretch, StretchForm form)
{
    if (!is_stretch(doc, stretch))
        return kNoNode;
    const NodeId summary = stretch_summary(doc, stretch);
    if (form == StretchForm::Short)
        return first_text_node(doc, summary);

    for (const NodeId child : doc.get(stretch).children) {
        // Skipped by id rather than by place, so the summary may stand anywhere among the
        // children.
        if (child == summary)
            continue;
        if (const NodeId text = first_text_node(doc, child); text != kNoNode)
            return text;
    }
    return kNoNode;
}

// Stretches inside a hidden form are asked too, so the answer can hold a block along with blocks
// below it. With `SummariesOnly` a folded stretch adds nothing, as its summary is on show.
std::vector<NodeId> hidden_stretch_blocks(const Document& doc, const FoldMap* folds, HiddenForms which)
{
    // A stretch without a summary shows only its label while folded, so all its children are hidden then.
    std::vector<NodeId> hidden;
    for (const NodeId stretch : stretches(doc, doc.root, StretchFilter::All)) {
        const NodeView node = doc.get(stretch);
        const NodeId summary = stretch_summary(doc, stretch);
        for (const NodeId child : node.children)
            if (hides_child(doc, node, child, folds) && (which == HiddenForms::All || child == summary))
                hidden.push_back(child);
    }
    return hidden;
}

std::vector<NodeId> blocks_out_of_sight(const Document& doc, ViewFolds view)
{
    std::vector<NodeId> hidden = hidden_stretch_blocks(doc, view.folds, HiddenForms::All);
    for (const NodeId item : foldable_list_items(doc, doc.root))
        if (list_item_folded(doc, item, view.folds))
            std::ranges::copy(doc.get(item).children, std::back_inserter(hidden));
    // The set has no order of its own, so the blocks added here follow none, and the whole answer
    // is not in document order.
    if (view.sections)
        for (const NodeId section : *view.sections)
            if (doc.has(section))
                std::ranges::copy_if(doc.get(section).children, std::back_inserter(hidden),
                                     [&](NodeId child) { return !is_heading_kind(doc.get(child).kind); });
    return hidden;
}

namespace {

/// Whether the folds of a view keep one of a block's children out of sight, as `blocks_out_of_sight` says.
bool child_out_of_sight(const Document& doc, NodeView parent, NodeView child, ViewFolds view)
{
    return hides_child(doc, parent, child.id, view.folds) ||
           (view.sections && view.sections->contains(parent.id) && !is_heading_kind(child.kind));
}

NodeId last_text_block_in_sight(const Document& doc, ViewFolds view)
{
    // The last in document order is the first met from the end where the blocks below a block are looked at
    // before it.
    struct Step {
        NodeId id;
        std::size_t children_left;
    };
    std::vector<Step> path = {{doc.root, doc.get(doc.root).children.size()}};
    while (!path.empty()) {
        Step& step = path.back();
        const NodeView node = doc.get(step.id);
        if (step.children_left > 0) {
            // Counted down before the push, so that the step goes on with the sibling before once
            // this child is done. The push may move the steps in memory and leave `step` dangling,
            // so nothing uses it afterwards.
            const NodeView child = doc.get(node.children[--step.children_left]);
            if (child.id == node.children[step.children_left] && !child_out_of_sight(doc, node, child, view))
                path.push_back({child.id, child.children.size()});
            continue;
        }
        // Reached once no child is left to try, which puts a block's own text behind that of the
        // blocks below it.
        if (is_text_node_kind(node.kind))
            return node.id;
        path.pop_back();
    }
    return kNoNode;
}

}  // namespace

NodeId text_block_in_sight(const Document& doc, ViewFolds view, DocumentEnd end)
{
    if (!doc.has(doc.root))
        return kNoNode;
    if (end == DocumentEnd::Last)
        return last_text_block_in_sight(doc, view);
    TreeWalk walk(doc, doc.root);
    for (const NodeView node : walk) {
        // The root is not asked, having no parent to hide it. Skipping the children of a hidden
        // block passes over all below it, which is out of sight with it.
        if (node.id != doc.root && child_out_of_sight(doc, doc.get(node.parent), node, view))
            walk.skip_children();
        else if (is_text_node_kind(node.kind))
            return node.id;
    }
    return kNoNode;
}

// Asks each parent about the child just left, so a folded node does not hide itself. A fold
// further up may still hide the node once the one answered is opened. Above the root, `get` gives
// an empty paragraph, whose id `kNoNode` ends the loop.
NodeId fold_hiding(const Document& doc, NodeId id, const FoldMap* folds)
{
    while (doc.has(id)) {
        const NodeView parent = doc.get(doc.get(id).parent);
        if (hides_child(doc, parent, id, folds))
            return parent.id;
        id = parent.id;
    }
    return kNoNode;
}

}  // namespace quorvel
