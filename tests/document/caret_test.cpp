/*
 * Checks carets, which are a block, a run of text within it and an offset in code points. The
 * fixture builds a small tree whose ids do not follow document order. On it the tests compare
 * carets, repair those that point nowhere, step through runs, and select or slice text.
 */
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include "document/caret.h"
#include "document/node_building.h"
#include "support/document_fixture.h"
#include "support/document_outline.h"

namespace quorvel {
namespace {

using testing::ElementsAre;

class CaretTest : public DocumentFixture {
protected:
    CaretTest()
    {
        // The emphasised word becomes a second run, so last holds "hé " as run 0 and "wörld" as
        // run 1.
        doc.append_text(last, "wörld", InlineKind::Em);
        // The heading gets the highest id but the first place, so comparing ids would give the
        // wrong order.
        doc.insert_child(root, 0, first);
    }

    const NodeId list = add(root, NodeKind::List);
    const NodeId item = add(list, NodeKind::ListItem, "item");
    const NodeId nested = add(item, NodeKind::Paragraph);
    const NodeId rule = add(root, NodeKind::Rule);
    const NodeId last = add(root, NodeKind::Paragraph, "hé ");
    const NodeId first = add(kNoNode, NodeKind::Heading, "Created last");
};

TEST_F(CaretTest, ComparesInDocumentOrderWhateverTheIds)
{
    // The rule stands before last in the tree but holds no text, so its caret sorts behind those
    // in text blocks.
    const std::vector<Caret> ascending{{first, 0, 9}, {item, 0, 0}, {item, 0, 4}, {nested, 0, 0},
                                       {last, 0, 3},  {last, 1, 0}, {rule, 0, 0}};
    // Each pair is compared both ways; the expected value is 1, 0 or -1 by position in the list.
    for (std::size_t a = 0; a < ascending.size(); ++a)
        for (std::size_t b = 0; b < ascending.size(); ++b)
            EXPECT_EQ(caret_cmp(doc, ascending[a], ascending[b]), (a > b) - (a < b)) << a << " and " << b;

    EXPECT_EQ(ordered_range(doc, {{last, 0, 1}, {first, 0, 2}}), (CaretRange{{first, 0, 2}, {last, 0, 1}}));
}

TEST_F(CaretTest, CaretsOutsideTheTreeSortLastAndByTheirOffsetsAlone)
{
    doc.detach(list);
    const NodeId unlisted = add(kNoNode, NodeKind::Paragraph);
    // This node names root as its parent, but root does not list it as a child, so it is still
    // outside the tree.
    doc.edit(unlisted).parent = root;

    for (const NodeId lost : {nested, unlisted, kNoNode, doc.next_id()}) {
        EXPECT_EQ(caret_cmp(doc, {lost, 0, 0}, {last, 1, 5}), 1) << lost;
        // item went out with the list, so both carets are lost and only their offsets count:
        // different nodes compare as equal.
        EXPECT_EQ(caret_cmp(doc, {lost, 0, 1}, {item, 0, 1}), 0) << lost;
        EXPECT_EQ(caret_cmp(doc, {lost, 0, 1}, {item, 0, 2}), -1) << lost;
    }
}

TEST_F(CaretTest, RepairClampsWithinTheBlockOrGoesToTheFirstOne)
{
    // An offset that is too large stops at the end of its run, and a run that is too large goes to
    // the end of the last run. nested has no runs and gives 0, 0. The list holds no text itself
    // and 99 does not exist, so both go to the first text block.
    const std::pair<Caret, Caret> cases[] = {
        {{last, 0, 2}, {last, 0, 2}},     {{last, 0, 9}, {last, 0, 3}},  {{last, 7, 0}, {last, 1, 5}},
        {{nested, 2, 2}, {nested, 0, 0}}, {{list, 0, 1}, {first, 0, 0}}, {{99, 1, 1}, {first, 0, 0}},
    };
    const Stamp before = doc.stamp();
    for (auto [caret, repaired] : cases) {
        ensure_valid_caret(doc, caret);
        EXPECT_EQ(caret, repaired);
    }
    // Repair moved only the carets: the document may not change while it has a text block to
    // offer.
    EXPECT_EQ(doc.stamp(), before);

    // A block that an edit took out of the tree still exists, but typing into it would show nowhere.
    doc.detach(list);
    for (Caret caret : {Caret{item, 0, 2}, Caret{nested}}) {
        EXPECT_FALSE(is_caret_in_tree(doc, caret));
        ensure_valid_caret(doc, caret);
        EXPECT_EQ(caret, (Caret{first, 0, 0}));
    }
}

TEST(CaretRepair, GivesADocumentWithoutTextAParagraph)
{
    Document empty;
    Caret caret{7, 1, 1};
    ensure_valid_caret(empty, caret);
    EXPECT_EQ(document_outline(empty), "p");
    EXPECT_EQ(caret, Caret{empty.get(empty.root).children.back()});

    Document only_a_rule;
    only_a_rule.create(NodeKind::Rule, only_a_rule.create(NodeKind::Doc));
    // A rule cannot hold a caret, so a paragraph is added behind it.
    ensure_valid_caret(only_a_rule, caret);
    EXPECT_EQ(document_outline(only_a_rule), "hr p");
}

TEST_F(CaretTest, EnteringASpanIsAStepAndTheBlockIsNeverLeft)
{
    // Going from the end of one run to the start of the next costs a step. Five steps from 0, 1
    // pass 0, 2 and 0, 3, then 1, 0 and 1, 1, and end at 1, 2. If the block ends too soon, the
    // caret stays at its end and the result is false.
    const struct {
        Caret from;
        std::size_t steps;
        Caret to;
        bool completed;
    } cases[] = {
        {{last, 0, 3}, 1, {last, 1, 0}, true},      {{last, 0, 1}, 5, {last, 1, 2}, true},
        {{last, 1, 3}, 2, {last, 1, 5}, true},      {{last, 1, 3}, 3, {last, 1, 5}, false},
        {{nested, 0, 0}, 1, {nested, 0, 0}, false}, {{}, 0, {}, true},
    };
    for (auto [caret, steps, to, completed] : cases) {
        EXPECT_EQ(advance_caret(doc, caret, steps), completed);
        EXPECT_EQ(caret, to);
    }
}

TEST_F(CaretTest, ASubtreeIsSelectedFromItsFirstTextToItsLast)
{
    EXPECT_EQ(subtree_selection(doc, root), (Selection{{first, 0, 0}, {last, 1, 5}}));
    EXPECT_EQ(subtree_selection(doc, item), (Selection{{item, 0, 0}, {nested, 0, 0}}));
    // There is no text in a rule to select, so the selection is empty.
    EXPECT_EQ(subtree_selection(doc, rule), Selection{});
}

TEST_F(CaretTest, SkippingANodeSkipsAllBelowIt)
{
    EXPECT_THAT(text_nodes_except(doc, {}), ElementsAre(first, item, nested, last));
    // item and nested go with the list although they are not named themselves.
    EXPECT_THAT(text_nodes_except(doc, std::array{list, first}), ElementsAre(last));
}

TEST_F(CaretTest, SlicesCountCodePointsAndGiveFormulasAsTex)
{
    doc.append_span(last, inline_math("x^2", false));
    doc.append_span(last, inline_math("y", true));
    const NodeView node = doc.get(last);

    EXPECT_EQ(slice_node_text(node, {last, 0, 1}, {last, 1, 2}), "é wö");
    EXPECT_EQ(slice_node_text(node, {last, 1, 4}, {last, 9, 0}), "d$x^2$$$y$$");
    // A formula counts as one position, so offset 1 is already behind x^2, and the end lies before
    // y.
    EXPECT_EQ(slice_node_text(node, {last, 2, 1}, {last, 3, 0}), "");
    // An end before the start gives an empty text.
    EXPECT_EQ(slice_node_text(node, {last, 1, 3}, {last, 1, 2}), "");
}

TEST_F(CaretTest, CharactersAreReadAndClassedByCodePoint)
{
    EXPECT_EQ(char_at(doc.get(last), 1, 1), U'ö');
    // The end of a run and a run that does not exist both read as the null character.
    EXPECT_EQ(char_at(doc.get(last), 0, 3), U'\0');
    EXPECT_EQ(char_at(doc.get(last), 2, 0), U'\0');

    // The no-break space joins words. U+0120 has the low byte 20, which would look like a space if
    // the character were cut to one byte.
    for (const char32_t letter : {U'_', U'7', U'\u00A0', U'\u0120'})
        EXPECT_EQ(char_class(letter), CharClass::Word);
    EXPECT_EQ(char_class(U'\t'), CharClass::Space);
    EXPECT_EQ(char_class(U'-'), CharClass::Punctuation);
}

}  // namespace
}  // namespace quorvel
