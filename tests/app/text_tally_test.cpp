#include <functional>
#include <string>
#include <utility>
#include <vector>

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

/// A table of more rows than a run of children holds, as a long table is read.
std::string long_pipe_table(int rows)
{
    std::string text = "|n|word|note|\n|-|-|-|\n";
    for (int row = 0; row < rows; ++row)
        text += "|" + std::to_string(row) + "|cell text|  two  words |\n";
    return text;
}

TEST(TextTally, FirstCountOfEveryKindOfDocument)
{
    const std::vector<std::pair<const char*, std::string>> documents = {
        {"a table", "|a|b|\n|-|-|\n|one two|three|\n||four five six|\n"},
        {"a long table", long_pipe_table(700)},
        {"nested lists", "- one\n  - two words\n    - three\n- [ ] a task\n1. first\n2. second\n"},
        {"code", "text\n\n```cpp\nint main() {\n\treturn 0;\n}\n```\n\n    indented code\n"},
        {"mixed scripts", "# Überschrift\n\n日本語のテキスト と English\n\n"
                          "مرحبا بالعالم\n\ne\u0301 🙂 ok\n"},
        {"inline runs",
         "some **bold**words and *em* `code`x [a link](#here) end\n\n> a quote\n> of two lines\n"},
        {"stretches and blocks",
         ":::stretchtext\nthe summary\n\nthe full text\n:::\n\n:::note\ninside a note\n:::\n\nfoot[^1]\n\n"
         "[^1]: the footnote\n"},
    };
    for (const auto& [name, text] : documents) {
        Document doc = parse_markup(text);
        TextTally tally;
        EXPECT_EQ(tally.count(doc), document_stats(doc)) << name;
        // What the first count leaves behind serves the recount after an edit deep in the document.
        NodeId last = kNoNode;
        for (const Node& node : TreeWalk(doc, doc.root))
            if (!node.spans.empty())
                last = node.id;
        ASSERT_NE(last, kNoNode) << name;
        doc.append_text(last, " more words");
        EXPECT_EQ(tally.count(doc), document_stats(doc)) << name << ", after an edit";
    }
}

/// Far more blocks than a run of children holds, with a list as long among them.
Document wide_document()
{
    Document doc;
    doc.create(NodeKind::Doc);
    for (int block = 0; block < 1500; ++block) {
        const bool heading = block % 100 == 0;
        doc.append_text(doc.create(heading ? NodeKind::Heading : NodeKind::Paragraph, doc.root),
                        heading ? "Heading" : "some words in a block");
    }
    const NodeId list = doc.create(NodeKind::List, doc.root);
    for (int item = 0; item < 600; ++item)
        doc.append_text(doc.create(NodeKind::Paragraph, doc.create(NodeKind::ListItem, list)), "an item");
    return doc;
}

TEST(TextTally, FollowsEditsAmongVeryManyChildren)
{
    Document doc = wide_document();
    const NodeId list = doc.get(doc.root).children.back();
    const auto child = [&](NodeId parent, std::size_t index) { return doc.get(parent).children[index]; };
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"words in one block", [&] { doc.append_text(child(doc.root, 700), " more words"); }},
        {"in blocks of two runs",
         [&] {
             doc.append_text(child(doc.root, 3), " and");
             doc.append_text(child(doc.root, 1200), " so on");
         }},
        {"in an item deep in the list", [&] { doc.append_text(child(child(list, 450), 0), " changed"); }},
        {"a block added", [&] { doc.insert_child(doc.root, 10, doc.create(NodeKind::Heading)); }},
        {"then written in, after its run shifted", [&] { doc.append_text(child(doc.root, 10), "new"); }},
        {"far from it, among children no longer in the order made",
         [&] { doc.append_text(child(doc.root, 1400), " far"); }},
        {"the last in a run", [&] { doc.append_text(child(doc.root, 255), " end"); }},
        {"a block taken out", [&] { doc.detach(child(doc.root, 500)); }},
        {"then the block after it", [&] { doc.append_text(child(doc.root, 500), " after"); }},
        {"an item moved to the top",
         [&] {
             const NodeId item = child(list, 5);
             doc.detach(item);
             doc.add_child(doc.root, item);
         }},
    };
    TextTally tally;
    EXPECT_EQ(tally.count(doc), document_stats(doc));
    const Document before = doc;
    for (const auto& [name, edit] : edits) {
        edit();
        EXPECT_EQ(tally.count(doc), document_stats(doc)) << name;
    }
    doc = before;
    EXPECT_EQ(tally.count(doc), document_stats(doc)) << "undone";
    doc.append_text(child(doc.root, 900), " once more");
    EXPECT_EQ(tally.count(doc), document_stats(doc)) << "edited after undo";
}

}  // namespace
}  // namespace quorvel::app
