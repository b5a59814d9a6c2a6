/*
 * Checks the helpers that make runs, find and set titles and links on nodes, and read table
 * attributes from loose text. The tests on nodes build a small document, call a helper and compare
 * either the ids it gives back or the outline text of the tree. The tests on attributes walk
 * tables of input and expected result, and print the input when one fails.
 */
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "document/node_building.h"
#include "support/document_outline.h"

namespace quorvel {
namespace {

using testing::ElementsAre;
using testing::Pointee;

TEST(NodeBuilding, ObjectsAreOneCharacterAndImagesAreClamped)
{
    // The height of 5000 is cut to 4096, and the -5 leaves nothing in the outline.
    const std::vector spans{inline_image("a.png", "A", -5, 5000), inline_math("x^2", true)};

    EXPECT_EQ(spans_outline(spans), "img[src=a.png alt=A height=4096] math[src=x^2 display=true]");
    for (const InlineSpan& span : spans)
        EXPECT_EQ(span.text, "\uFFFC");
}

TEST(NodeBuilding, RelHoldsWholeWordsOnly)
{
    // Spaces and tabs part the words, in any number and at either end.
    for (const char* rel : {"author", "nofollow  author", "\tauthor\tme "})
        EXPECT_TRUE(rel_has(rel, "author")) << rel;
    // A newline parts no words, so "me\nauthor" is one word, and letter case counts.
    for (const char* rel : {"", " ", "authors", "Author", "me\nauthor"})
        EXPECT_FALSE(rel_has(rel, "author")) << rel;
    // An empty word is not found even between two spaces.
    EXPECT_FALSE(rel_has(" a  b ", ""));
}

TEST(NodeBuilding, AnImageLinksOnlyThroughOneBareLink)
{
    const InlineSpan bare = inline_link("", "/x");
    EXPECT_THAT(image_link_href(Node{.spans = {bare}, .kind = NodeKind::Image}), Pointee(SharedString("/x")));
    EXPECT_FALSE(image_link_href(Node{.spans = {bare}, .kind = NodeKind::Paragraph}));

    // In turn: no run, two links, a link with text, one without an address, another kind of run
    // with an address, and a link with a further attribute.
    const std::vector<InlineSpan> others[] = {
        {},
        {bare, bare},
        {inline_link("text", "/x")},
        {inline_link("", "")},
        {{.kind = InlineKind::Cite, .attributes = SpanAttributes{.href = "/x"}}},
        {{.kind = InlineKind::Link, .attributes = SpanAttributes{.href = "/x", .rel = "me"}}},
    };
    for (const auto& spans : others)
        EXPECT_FALSE(image_link_href(Node{.spans = spans, .kind = NodeKind::Image})) << spans_outline(spans);
}

TEST(NodeBuilding, SetsReplacesAndRemovesAThreadTitle)
{
    Document doc;
    const NodeId thread = doc.create(NodeKind::Thread);
    // A numbered heading that comes first in the thread does not count as its title.
    doc.create(NodeKind::NumberedHeading, thread);
    EXPECT_EQ(thread_title(doc, thread), kNoNode);

    const NodeId title = set_thread_title(doc, thread, "First");
    EXPECT_EQ(set_thread_title(doc, thread, "Second"), title);
    EXPECT_EQ(thread_title(doc, thread), title);
    EXPECT_EQ(node_outline(doc, thread), R"(thread(h("Second") h1[level=0]))");

    // An empty title takes the node out of the thread, but its id can still be read, now without a
    // parent.
    EXPECT_EQ(set_thread_title(doc, thread, ""), kNoNode);
    EXPECT_EQ(node_outline(doc, thread, Attributes::none()), "thread(h1)");
    EXPECT_EQ(doc.get(title).parent, kNoNode);
}

TEST(NodeBuilding, GivesNoTitleToWhatIsNoThread)
{
    Document doc;
    const NodeId section = doc.create(NodeKind::Section);

    EXPECT_EQ(set_thread_title(doc, section, "Title"), kNoNode);
    EXPECT_EQ(set_thread_title(doc, 99, "Title"), kNoNode);
    // The one node is the section: neither refused call may leave a title node behind.
    EXPECT_EQ(doc.nodes.size(), 1u);
}

TEST(NodeBuilding, ListsTheSpansAWriterWouldDropInDocumentOrder)
{
    Document doc;
    const NodeId figure = doc.create(NodeKind::Figure, doc.create(NodeKind::Doc));
    // The rule is made before the image but follows it in the document, as the image lies inside
    // the earlier figure. Order of ids would give the wrong list.
    const NodeId rule = doc.create(NodeKind::Rule, doc.root);
    const NodeId image = doc.create(NodeKind::Image, figure);
    for (const NodeId id : {rule, image, doc.create(NodeKind::Caption, figure), doc.create(NodeKind::Table)})
        doc.append_text(id, "x");

    // The 99 was there before the call and must stay in front: results are appended.
    std::vector<NodeId> ids{99};
    collect_unwritten_spans(
        doc, [](NodeView node) { return accepts_inline(node.kind); }, ids);
    EXPECT_THAT(ids, ElementsAre(99, image, rule));
}

TEST(TableAttributes, Columns)
{
    // Without a comma the text is read letter by letter, so "Center" gives c and r, while
    // "LEFT,RIGHT" is read as words. A group in braces is skipped, and one left open swallows the
    // rest, as in "c{lr".
    const std::pair<const char*, const char*> cases[] = {
        {"left, center right,", "lcr"},
        {"decimal,odd,END,l", "drl"},
        {"|l|p{3cm}|r|", "llr"},
        {"XcS", "lcd"},
        {"c{lr", "c"},
        {"LEFT,RIGHT", "lr"},
        {"Center", "cr"},
        {"", ""},
    };
    for (const auto& [text, letters] : cases)
        EXPECT_EQ(canonical_cols(text), letters) << text;
}

TEST(TableAttributes, VerticalAlignment)
{
    const std::pair<const char*, const char*> cases[] = {
        {" Text-Top ", "top"}, {"centre", "middle"}, {"B", "bottom"}, {"base\tline", "baseline"}, {"up", ""},
    };
    for (const auto& [text, word] : cases)
        EXPECT_EQ(canonical_valign(text), word) << text;
}

TEST(TableAttributes, Width)
{
    // 12.5 rounds up to 13, and .3 gives 1 and not 0, which stands for no width. The 400 nines are
    // more than an integer holds and must still end at 100.
    const std::pair<std::string, int> cases[] = {
        {" 50% ", 50}, {"full", 100}, {"250%", 100}, {std::string(400, '9') + "%", 100},
        {"12.5%", 13}, {"50.%", 50},  {".3%", 1},
    };
    for (const auto& [text, percent] : cases)
        EXPECT_EQ(table_width_percent(text), percent) << text;
    for (const char* text : {"", "50", "%", ".%", "0%", "-5%", "+5%", "5 %", "1.2.3%", "1e1%", "Full"})
        EXPECT_EQ(table_width_percent(text), 0) << text;
}

}  // namespace
}  // namespace quorvel
