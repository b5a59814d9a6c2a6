#include "document/subtree_copy.h"

#include <vector>

#include "document/tree_walk.h"

namespace quorvel {

NodeId copy_subtree(const Document& source, NodeId id, Document& target, NodeId parent)
{
    std::vector<NodeId> path;  // The copies from the top down to the latest.
    TreeWalk walk(source, id);
    for (const NodeView node : walk) {
        path.resize(walk.depth());
        const NodeId above = path.empty() ? parent : path.back();
        // Made as a paragraph, because making a `Doc` node would replace the target's root.
        path.push_back(target.create(NodeKind::Paragraph, above));
        Node& copy = target.edit(path.back());
        copy = Node(node);
        copy.id = path.back();
        copy.parent = above;
        copy.children.clear();
    }
    return path.empty() ? kNoNode : path.front();
}

}  // namespace quorvel
