#include "document/tree_walk.h"

#include <utility>

namespace quorvel {

void TreeWalk::advance()
{
    if (!std::exchange(skip_children_, false))
        ancestors_.push_back({.id = current_});

    while (!ancestors_.empty()) {
        Ancestor& ancestor = ancestors_.back();
        const std::vector<NodeId>& children = doc_->get(ancestor.id).children;
        while (ancestor.next_child < children.size()) {
            current_ = children[ancestor.next_child++];
            if (doc_->has(current_))
                return;
        }
        ancestors_.pop_back();
    }
    current_ = kNoNode;
}

NodeId nearest_ancestor(const Document& doc, NodeId id, NodeKind kind)
{
    return self_or_ancestor(doc, doc.get(id).parent, kind);
}

NodeId self_or_ancestor(const Document& doc, NodeId id, NodeKind kind)
{
    for (; doc.has(id); id = doc.get(id).parent)
        if (doc.get(id).kind == kind)
            return id;
    return kNoNode;
}

NodeId first_child_of_kind(const Document& doc, NodeId id, NodeKind kind)
{
    for (const NodeId child : doc.get(id).children)
        if (doc.has(child) && doc.get(child).kind == kind)
            return child;
    return kNoNode;
}

}  // namespace quorvel
