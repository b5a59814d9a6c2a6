/*
 * Checks the queries that find text nodes, footnotes and link targets in a document. Each test
 * builds a small tree under the fixture's root with add and labelled, then compares the ids a
 * query returns with the ids it kept. Near misses are placed beside the right node, so that a
 * query going by the wrong order or rule finds another node. Queries that find nothing return
 * kNoNode or an empty result.
 */
#include <string_view>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "document/node_building.h"
#include "document/text_queries.h"

namespace quorvel {
namespace {

using testing::ElementsAre;

struct TextQueries : testing::Test {
    Document doc;
    NodeId root = doc.create(NodeKind::Doc);

    // Text is appended only when there is some, so a node made without it has no spans.
    NodeId add(NodeKind kind, NodeId parent, std::string_view text = {})
    {
        const NodeId id = doc.create(kind, parent);
        if (!text.empty())
            doc.append_text(id, text);
        return id;
    }

    NodeId labelled(NodeKind kind, NodeId parent, std::string_view label)
    {
        const NodeId id = doc.create(kind, parent);
        doc.edit(id).set_label(label);
        return id;
    }
};

TEST_F(TextQueries, CollectsTextInsideTextButNotMessages)
{
    const NodeId list = add(NodeKind::List, root);
    const NodeId first = add(NodeKind::ListItem, list);
    const NodeId second = add(NodeKind::ListItem, list);
    const NodeId nested = add(NodeKind::Paragraph, first);
    // The message has text of its own and is still left out of the result, while the paragraph
    // inside it is found.
    const NodeId body = add(NodeKind::Paragraph, add(NodeKind::Message, root, "head"));

    std::vector<NodeId> ids{99};
    collect_text_nodes(doc, root, ids);
    // The 99 stays in front because ids are added to the list, not put in place of what it holds.
    // The nested paragraph comes before the second item, though it was made after it: the order is
    // that of the document. Both items are listed without having any text.
    EXPECT_THAT(ids, ElementsAre(99, first, nested, second, body));
    EXPECT_TRUE(text_nodes(doc, kNoNode).empty());
}

TEST_F(TextQueries, TheLastTextFoundFromTheEndIsTheLastInDocumentOrder)
{
    add(NodeKind::Paragraph, root, "first");
    const NodeId list = add(NodeKind::List, root);
    const NodeId item = add(NodeKind::ListItem, list, "item");
    // An item's own text comes before that of its children, so this paragraph and not the item is
    // the last text of the list.
    add(NodeKind::Paragraph, add(NodeKind::Quote, item), "deep inside the item");
    add(NodeKind::Rule, item);
    add(NodeKind::Rule, list);
    const NodeId row = add(NodeKind::Row, add(NodeKind::Table, root));
    add(NodeKind::Cell, row, "cell");
    // The table now ends in a row without cells, so a search from the end has to turn back to the
    // row before it. The section holding only a rule, added last under the root, asks the same one
    // level up.
    add(NodeKind::Row, doc.get(row).parent);
    add(NodeKind::Paragraph, add(NodeKind::Message, root, "head"));
    add(NodeKind::Rule, root);
    const NodeId empty = add(NodeKind::Section, root);
    add(NodeKind::Rule, empty);
    // A child that names no node is passed over, as a walk from the start passes over it.
    doc.edit(list).children.push_back(9999);

    // Every id serves as the top once, from the one for no node up to one not yet given out. Tops
    // without any text must give kNoNode.
    for (NodeId top = kNoNode; top <= doc.next_id(); ++top) {
        const std::vector<NodeId> all = text_nodes(doc, top);
        EXPECT_EQ(last_text_node(doc, top), all.empty() ? kNoNode : all.back()) << top;
    }
}

TEST_F(TextQueries, PlainTextIsTheNodesOwnSpans)
{
    const NodeId item = add(NodeKind::ListItem, root, "a");
    doc.append_text(item, "b", InlineKind::Strong);
    doc.append_span(item, inline_image("a.png", "alt"));
    add(NodeKind::Paragraph, item, "child");

    // The strong span adds its letters and nothing else, the image counts as one object
    // replacement character and not as its alt text, and the child's text is left out.
    EXPECT_EQ(plain_text(doc, item), "ab\uFFFC");
    EXPECT_EQ(plain_text(doc, kNoNode), "");
}

TEST_F(TextQueries, FindsTheFirstFootnoteCreatedEvenOutsideTheTree)
{
    labelled(NodeKind::Paragraph, root, "note1");
    const NodeId unlinked = labelled(NodeKind::Footnote, kNoNode, "note1");
    labelled(NodeKind::Footnote, root, "Note1");

    // The paragraph has the label but is no footnote. Of the two footnotes, the one made first
    // wins, though it has no parent and its label differs in case, while the later one matches to
    // the letter.
    EXPECT_EQ(find_footnote(doc, "Note1"), unlinked);
    EXPECT_EQ(find_footnote(doc, "note2"), kNoNode);
}

TEST_F(TextQueries, AnchorsGoByLabelThenTextThenHeading)
{
    add(NodeKind::Heading, root, "intro");
    const NodeId started = add(NodeKind::NumberedHeading, root, "Getting Started");
    const NodeId getting = add(NodeKind::Paragraph, root, "Getting");
    const NodeId intro = labelled(NodeKind::Section, root, "Intro");
    const NodeId note = add(NodeKind::Paragraph, labelled(NodeKind::Footnote, root, "1"), "A remark");
    const NodeId bare_fn = labelled(NodeKind::Paragraph, root, "fn:");
    const NodeId bare_cite = add(NodeKind::Paragraph, root, "cite:");
    labelled(NodeKind::Paragraph, root, "fn:x");
    labelled(NodeKind::Footnote, root, "empty");

    // Case does not matter, and the prefixes id: and cite: are dropped, even one after the other.
    // The label Intro wins over the earlier heading with that text. "#getting" finds the paragraph
    // with just that text before the heading that contains it, while "#started" has only the
    // heading to go by. "#FN:1" leads to the text inside the footnote. A bare "fn:" or "cite:" is
    // looked up as it stands.
    const std::pair<const char*, NodeId> cases[] = {
        {"#INTRO", intro},
        {"#id:intro", intro},
        {"#Cite:intro", intro},
        {"#id:cite:intro", intro},
        {"#getting started", started},
        {"#started", started},
        {"#getting", getting},
        {"#FN:1", note},
        {"#fn:", bare_fn},
        {"#cite:", bare_cite},
    };
    for (const auto& [href, id] : cases)
        EXPECT_EQ(find_anchor_node(doc, href), id) << href;
    // The "#" is required, percent signs are not decoded, and part of a paragraph's text is no
    // match as part of a heading's is. After "fn:" only footnotes count, so the paragraph labelled
    // fn:x is not found, nor is the footnote that has no text inside.
    for (const char* href : {"", "#", "intro", "#id:", "#remark", "#Getting%20Started", "#fn:x", "#fn:empty"})
        EXPECT_EQ(find_anchor_node(doc, href), kNoNode) << href;

    // The search depends on the document's root: without one, even a label that was found above is
    // not.
    doc.root = kNoNode;
    EXPECT_EQ(find_anchor_node(doc, "#intro"), kNoNode);
}

TEST_F(TextQueries, ATransclusionShowsTheFirstTextThatIsNoHeading)
{
    const NodeId section = add(NodeKind::Section, root);
    const NodeId heading = add(NodeKind::Heading, section, "Title");
    add(NodeKind::Paragraph, section);
    // The heading is passed over and the paragraph has no text, so there is nothing to show yet.
    EXPECT_EQ(transclude_text_node(doc, section), kNoNode);

    const NodeId body = add(NodeKind::Paragraph, section, "Body");
    EXPECT_EQ(transclude_text_node(doc, section), body);
    // A heading asked for directly is shown itself; headings are passed over only when looking
    // inside another node.
    EXPECT_EQ(transclude_text_node(doc, heading), heading);
    EXPECT_EQ(transclude_text_node(doc, doc.next_id()), kNoNode);
}

}  // namespace
}  // namespace quorvel
