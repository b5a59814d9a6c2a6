#include <gmock/gmock.h>

#include "document/text_queries.h"
#include "layout/footnote_marks.h"
#include "layout/typewriter.h"

namespace quorvel {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;

InlineSpan reference_to(const char* key)
{
    return {.kind = InlineKind::FootnoteRef, .text = "1", .attributes = SpanAttributes{.href = key}};
}

NodeId add_note(Document& doc, const char* label)
{
    const NodeId note = doc.create(NodeKind::Footnote, doc.root);
    doc.edit(note).set_label(label);
    return note;
}

TEST(FootnoteMarks, EachKeyInViewGivesOneMarkUnlessItsNoteIsInViewToo)
{
    test::Typewriter page;
    page.type(60, {reference_to("a"), reference_to(""), reference_to("B"), reference_to("b")});
    page.type(20, {reference_to("a")});
    page.type(500, {reference_to("c")});
    page.layout.boxes = {{add_note(page.doc, "b"), 0, 200, 10, 20}};

    EXPECT_THAT(visible_footnote_marks(page.doc, page.layout, {0, 100}),
                ElementsAre(FieldsAre("a", 20, 4), FieldsAre("B", 60, 2), FieldsAre("b", 60, 3)));
    EXPECT_THAT(visible_footnote_keys(page.doc, page.layout, {0, 200}), ElementsAre("a"));
}

TEST(FootnoteMarks, NotesAreCopiedWholeInTheOrderOfTheKeys)
{
    Document doc;
    doc.create(NodeKind::Doc);
    const NodeId first = add_note(doc, "a");
    const NodeId second = add_note(doc, "b");
    doc.append_text(doc.create(NodeKind::ListItem, doc.create(NodeKind::List, second)), "deep");
    doc.append_text(doc.create(NodeKind::Paragraph, second), "after");

    std::vector<NodeId> ids;
    const Document notes = extract_footnotes(doc, std::vector<std::string>{"B", "gone", "a"}, &ids);
    EXPECT_THAT(ids, ElementsAre(second, first));
    ASSERT_EQ(notes.get(notes.root).children.size(), 2);
    const NodeView copy = notes.get(notes.get(notes.root).children[0]);
    EXPECT_EQ(copy.label(), "b");
    ASSERT_EQ(copy.children.size(), 2);
    EXPECT_EQ(plain_text(notes, notes.get(copy.children[0]).children.at(0)), "deep");
    EXPECT_EQ(plain_text(notes, copy.children[1]), "after");
}

TEST(FootnoteStrip, NeverCoversTheLineOfANoteThatItShowsIfThatCanBeHelped)
{
    const std::vector<double> heights{0, 30, 50, 70};
    const std::pair<std::vector<Band>, StripFit> cases[] = {
        {{}, {0, 0}},
        {{{10, 30}}, {1, 30}},
        {{{10, 30}, {100, 120}, {200, 220}}, {3, 70}},
        {{{10, 30}, {100, 120}, {440, 460}}, {2, 60}},
        {{{10, 30}, {440, 460}, {440, 460}}, {1, 60}},
        {{{10, 30}, {380, 490}}, {1, 30}},
        {{{470, 490}, {470, 490}}, {2, 50}},
    };
    for (const auto& [lines, fit] : cases)
        EXPECT_THAT(fit_footnote_strip(lines, heights, {.view_bottom = 500, .max_height = 100}),
                    FieldsAre(fit.count, fit.height));
}

TEST(FootnoteStrip, ColumnsAreBalancedAndEarlierOnesEndEarly)
{
    using Heights = std::vector<double>;
    EXPECT_THAT(balance_columns(Heights{1, 1, 1, 1}, 2), ElementsAre(0, 2));
    EXPECT_THAT(balance_columns(Heights{3, 1, 1, 1}, 2), ElementsAre(0, 1));
    EXPECT_THAT(balance_columns(Heights{1, 1, 1}, 2), ElementsAre(0, 1));
    EXPECT_THAT(balance_columns(Heights{1, 1, 1, 5, 2, 2}, 3), ElementsAre(0, 3, 4));
    EXPECT_THAT(balance_columns(Heights{1, 9}, 5), ElementsAre(0, 1));
    EXPECT_THAT(balance_columns(Heights{1}, 0), ElementsAre());
}

}  // namespace
}  // namespace quorvel
