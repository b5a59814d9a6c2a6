#include <gtest/gtest.h>

#include "app/drawing/text_tally.h"
#include "document/tree_walk.h"
#include "markup/markup.h"

namespace quorvel::app {
namespace {

NodeId first_of(const Document& doc, NodeKind kind)
{
    for (const Node& node : TreeWalk(doc, doc.root))
        if (node.kind == kind)
            return node.id;
    return kNoNode;
}

TEST(TextTally, FollowsEditsMovesUndoAndOtherDocuments)
{
    Document doc = parse_markup("# One\n\nfirst words here\n\n## Two\n\n- an item\n- another item\n\nlast\n");
    TextTally tally;
    EXPECT_EQ(tally.count(doc), document_stats(doc));
    const Document before = doc;

    doc.append_text(first_of(doc, NodeKind::Paragraph), " and more");
    EXPECT_EQ(tally.count(doc), document_stats(doc));

    const NodeId list = first_of(doc, NodeKind::List);
    const NodeId owner = doc.get(list).parent;
    doc.detach(list);
    EXPECT_EQ(tally.count(doc), document_stats(doc));
    // Changed while out of the tree, then put back elsewhere.
    doc.append_text(doc.get(list).children.back(), " changed");
    doc.add_child(doc.root, list);
    EXPECT_EQ(tally.count(doc), document_stats(doc));
    EXPECT_NE(doc.get(list).parent, owner);

    doc = before;
    EXPECT_EQ(tally.count(doc), document_stats(doc));

    // A part that is out of the tree at the first count is counted once it is linked again.
    Document apart = before;
    apart.detach(list);
    TextTally first;
    EXPECT_EQ(first.count(apart), document_stats(apart));
    apart.add_child(apart.root, list);
    EXPECT_EQ(first.count(apart), document_stats(apart));

    for (const char* other : {"", "# Only a heading\n", "one two three\n"}) {
        doc = parse_markup(other);
        EXPECT_EQ(tally.count(doc), document_stats(doc)) << other;
    }
}

}  // namespace
}  // namespace quorvel::app
