#include <gtest/gtest.h>

#include "document/folds.h"
#include "document/outline.h"
#include "document/tree_walk.h"
#include "layout/page_chrome.h"
#include "markup/markup.h"

namespace quorvel {
namespace {

PageKinds counted_afresh(const Document& doc)
{
    bool messages = false;
    for (const NodeView node : TreeWalk(doc, doc.root))
        messages |= node.kind == NodeKind::Thread || node.kind == NodeKind::Message;
    return {.chrome_regions = static_cast<int>(chrome_regions(doc).size()),
            .headings = document_has_headings(doc),
            .messages = messages,
            .two_body_stretches = has_two_body_stretch(doc, doc.root),
            .summary = doc.get(doc.root).kind == NodeKind::Summary};
}

/// A page of prose between a navigation region, which holds a chrome region of its own, and a footer.
struct Page {
    Document doc;
    NodeId navigation = kNoNode;
    NodeId inner = kNoNode;
    NodeId paragraph = kNoNode;
    NodeId footer = kNoNode;

    Page()
    {
        doc.create(NodeKind::Doc);
        navigation = doc.create(NodeKind::Chrome, doc.root);
        const NodeId list = doc.create(NodeKind::List, navigation);
        inner = doc.create(NodeKind::Chrome, doc.create(NodeKind::ListItem, list));
        paragraph = doc.create(NodeKind::Paragraph, doc.root);
        doc.append_text(paragraph, "words");
        footer = doc.create(NodeKind::Chrome, doc.root);
    }
};

TEST(PageKindTally, FollowsEditsMovesUndoAndOtherDocuments)
{
    Page page;
    Document& doc = page.doc;
    PageKindTally tally;
    EXPECT_EQ(tally.count(doc), counted_afresh(doc));
    const Document before = doc;

    doc.append_text(page.paragraph, " and more");
    EXPECT_EQ(tally.count(doc), counted_afresh(doc));

    // A paragraph, which held no other node, comes to hold a region, and loses it.
    const NodeId held = doc.create(NodeKind::Chrome, page.paragraph);
    EXPECT_EQ(tally.count(doc), counted_afresh(doc));
    doc.detach(held);
    EXPECT_EQ(tally.count(doc), counted_afresh(doc));

    // Out of the navigation, the inner region is one of the outermost.
    const NodeId item = doc.get(page.inner).parent;
    doc.detach(page.inner);
    doc.add_child(doc.root, page.inner);
    EXPECT_EQ(tally.count(doc), counted_afresh(doc));

    // A heading put into a region while it is out of the tree is found when the region comes back.
    doc.detach(page.footer);
    EXPECT_EQ(tally.count(doc), counted_afresh(doc));
    doc.create(NodeKind::Heading, page.footer);
    doc.create(NodeKind::Message, page.footer);
    doc.add_child(item, page.footer);
    EXPECT_EQ(tally.count(doc), counted_afresh(doc));
    EXPECT_TRUE(tally.count(doc).headings);
    EXPECT_TRUE(tally.count(doc).messages);

    // A part changed while out of the tree, and made the root.
    doc.detach(page.footer);
    EXPECT_EQ(tally.count(doc), counted_afresh(doc));
    doc.detach(doc.get(page.footer).children.front());
    EXPECT_EQ(tally.count(doc), counted_afresh(doc));
    doc.root = page.footer;
    EXPECT_EQ(tally.count(doc), counted_afresh(doc));

    doc = before;
    EXPECT_EQ(tally.count(doc), counted_afresh(doc));

    // A stretch has two bodies only with a summary right under it, here among more children than a run.
    const NodeId stretch = doc.create(NodeKind::Stretch, page.navigation);
    for (int child = 0; child < 300; ++child)
        doc.create(NodeKind::Paragraph, stretch);
    const NodeId summary = doc.create(NodeKind::Summary, doc.create(NodeKind::Quote, stretch));
    EXPECT_EQ(tally.count(doc), counted_afresh(doc));
    EXPECT_FALSE(tally.count(doc).two_body_stretches);
    doc.detach(summary);
    doc.insert_child(stretch, 280, summary);
    EXPECT_EQ(tally.count(doc), counted_afresh(doc));
    EXPECT_TRUE(tally.count(doc).two_body_stretches);
    PageKindTally afresh;
    EXPECT_EQ(afresh.count(doc), counted_afresh(doc));
    doc.detach(stretch);
    EXPECT_EQ(tally.count(doc), counted_afresh(doc));
    EXPECT_EQ(afresh.count(doc), counted_afresh(doc));

    doc = before;
    for (const char* other : {"", "# Only a heading\n", "one two three\n"}) {
        doc = parse_markup(other);
        EXPECT_EQ(tally.count(doc), counted_afresh(doc)) << other;
    }
}

}  // namespace
}  // namespace quorvel
