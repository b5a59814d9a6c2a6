/*
 * Checks the walk over a document's nodes, the lookup of relatives and the search for an id in a
 * list. The fixture builds the same small tree for each of its tests, and visit turns a walk into
 * a string of tags and depths; the tests then put bad ids into the tree or grow it during the
 * walk.
 */
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "document/kinds.h"
#include "document/tree_walk.h"

namespace quorvel {
namespace {

// Members are initialized in the order of declaration, so doc must come first and a parent before
// its children.
struct TreeWalkTest : testing::Test {
    Document doc;
    NodeId root = doc.create(NodeKind::Doc);
    NodeId outer = doc.create(NodeKind::List, root);
    NodeId rule = doc.create(NodeKind::Rule, root);
    NodeId item = doc.create(NodeKind::ListItem, outer);
    NodeId inner = doc.create(NodeKind::List, item);

    std::string visit(NodeId top, NodeId closed = kNoNode) const
    {
        std::string visited;
        TreeWalk walk(doc, top);
        for (const NodeView node : walk) {
            visited += fmt::format("{}{} ", block_tag(node), walk.depth());
            // The closed node is already written down here, so only what lies beneath it is left
            // out.
            if (node.id == closed)
                walk.skip_children();
        }
        return visited;
    }
};

TEST_F(TreeWalkTest, GoesInDocumentOrderPastBadIdsAndSkippedChildren)
{
    // Neither kNoNode nor 99 names a node here; the walk must pass over both and still reach inner
    // between them.
    doc.edit(item).children = {kNoNode, inner, 99};

    EXPECT_EQ(visit(root), "doc0 ul1 li2 ul3 hr1 ");
    EXPECT_EQ(visit(root, outer), "doc0 ul1 hr1 ");
    EXPECT_EQ(visit(root, root), "doc0 ");
    EXPECT_EQ(visit(item), "li0 ul1 ");
    EXPECT_EQ(visit(99), "");
}

TEST_F(TreeWalkTest, FollowsChildrenAddedOnTheWayToAnyDepth)
{
    constexpr std::size_t kDepth = 100'000;
    std::size_t deepest = 0;
    TreeWalk walk(doc, inner);
    for (const NodeView node : walk) {
        deepest = walk.depth();
        // The child is added while the walk stands on its parent, so children must be looked up
        // after the loop body has run. Counting from inner at depth 0, the last one is made at
        // 99,999 and visited at 100,000.
        if (deepest < kDepth)
            doc.create(NodeKind::Quote, node.id);
    }
    EXPECT_EQ(deepest, kDepth);
}

TEST_F(TreeWalkTest, FindsRelativesByKind)
{
    // inner is itself a list, which tells the two lookups apart: one starts at the node, the other
    // at its parent.
    EXPECT_EQ(self_or_ancestor(doc, inner, NodeKind::List), inner);
    EXPECT_EQ(nearest_ancestor(doc, inner, NodeKind::List), outer);
    EXPECT_EQ(nearest_ancestor(doc, inner, NodeKind::Paragraph), kNoNode);
    EXPECT_EQ(first_child_of_kind(doc, root, NodeKind::Rule), rule);
    EXPECT_EQ(first_child_of_kind(doc, root, NodeKind::ListItem), kNoNode);
}

TEST(PositionOf, FindsAnIdAmongIdsInAnyOrder)
{
    struct Case {
        std::vector<NodeId> ids;
        NodeId id;
        std::optional<std::size_t> position;
    };
    const Case cases[] = {
        {{}, 3, std::nullopt},
        {{2, 5, 9, 14}, 9, 2},
        {{2, 5, 9, 14}, 2, 0},
        {{2, 5, 9, 14}, 14, 3},
        {{2, 5, 9, 14}, 7, std::nullopt},
        // Moved rows: halving lands elsewhere, and reading them in turn finds it.
        {{9, 2, 14, 5}, 5, 3},
        {{9, 2, 14, 5}, 9, 0},
        {{14, 9, 5, 2}, 5, 2},
        {{14, 9, 5, 2}, 6, std::nullopt},
    };
    for (const Case& each : cases)
        EXPECT_EQ(position_of(each.ids, each.id), each.position) << fmt::format("{}", each.id);
}

}  // namespace
}  // namespace quorvel
