#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "document/document_comparison.h"

namespace quorvel {
namespace {

/// A document of many paragraphs, so that its nodes fill several pieces of the node table.
Document long_document()
{
    Document doc;
    const NodeId root = doc.create(NodeKind::Doc);
    for (int i = 0; i < 5000; ++i)
        doc.append_text(doc.create(NodeKind::Paragraph, root), "words " + std::to_string(i));
    return doc;
}

struct Case {
    const char* name;
    std::function<void(Document&)> change;
    bool same;
};

TEST(SameTree, TellsAChangedTreeFromOneWhoseChangesCameToNothing)
{
    constexpr NodeId kLast = 5001;
    const Case cases[] = {
        {"nothing", [](Document&) {}, true},
        {"text changed and changed back",
         [](Document& doc) {
             doc.edit(kLast).spans[0].text = "other";
             doc.edit(kLast).spans[0].text = "words 4999";
         },
         true},
        {"text changed", [](Document& doc) { doc.edit(3000).spans[0].text += "x"; }, false},
        {"a fold", [](Document& doc) { doc.edit(2).expanded = false; }, false},
        {"the title", [](Document& doc) { doc.meta.title = "new"; }, false},
        {"a new paragraph", [](Document& doc) { doc.create(NodeKind::Paragraph, doc.root); }, false},
        {"a new paragraph taken out again",
         [](Document& doc) { doc.detach(doc.create(NodeKind::Paragraph, doc.root)); }, true},
        {"a paragraph taken out", [](Document& doc) { doc.detach(40); }, false},
        {"a paragraph taken out and put back",
         [](Document& doc) {
             doc.detach(40);
             doc.insert_child(doc.root, 38, 40);
         },
         true},
        {"a paragraph moved",
         [](Document& doc) {
             doc.detach(40);
             doc.add_child(doc.root, 40);
         },
         false},
        {"a changed node outside the tree",
         [](Document& doc) {
             const NodeId loose = doc.create(NodeKind::Paragraph, doc.root);
             doc.detach(loose);
             doc.append_text(loose, "loose");
         },
         true},
        {"a child its parent lost track of",
         [](Document& doc) {
             const NodeId item = doc.create(NodeKind::Paragraph, doc.root);
             doc.edit(item).parent = kNoNode;
         },
         false},
    };
    const Document read = long_document();
    for (const Case& c : cases) {
        Document changed = read;
        c.change(changed);
        EXPECT_EQ(same_tree(changed, read), c.same) << c.name;
        EXPECT_EQ(same_tree(read, changed), c.same) << c.name;
    }
}

TEST(SameTree, ComparesDocumentsThatShareNothing)
{
    Document other = long_document();
    EXPECT_TRUE(same_tree(other, long_document()));
    other.edit(4000).level = 2;
    EXPECT_FALSE(same_tree(other, long_document()));
}

}  // namespace
}  // namespace quorvel
