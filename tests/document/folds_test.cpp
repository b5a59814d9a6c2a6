#include <gmock/gmock.h>

#include "document/folds.h"
#include "support/document_fixture.h"

namespace quorvel {
namespace {

using testing::ElementsAre;

class ListFolds : public DocumentFixture {
protected:
    const NodeId list = add(root, NodeKind::List);
    const NodeId outer = add(list, NodeKind::ListItem, "outer");
    const NodeId inner = add(add(outer, NodeKind::List), NodeKind::ListItem, "inner");
    const NodeId leaf = add(add(inner, NodeKind::List), NodeKind::ListItem, "leaf");
    const NodeId empty_list = add(leaf, NodeKind::List);
    const NodeId paragraph = add(leaf, NodeKind::Paragraph, "text");
};

TEST_F(ListFolds, OnlyAnItemWithSomethingNestedFolds)
{
    const FoldMap folds{{inner, true}, {leaf, true}, {list, true}};

    EXPECT_THAT(foldable_list_items(doc, root), ElementsAre(outer, inner));
    EXPECT_TRUE(has_foldable_list_items(doc, inner));
    EXPECT_FALSE(has_foldable_list_items(doc, leaf));
    EXPECT_TRUE(node_folded(doc, inner, &folds));
    EXPECT_FALSE(node_folded(doc, leaf, &folds));
    EXPECT_FALSE(node_folded(doc, list, &folds));
    EXPECT_EQ(list_item_descendants(doc, outer), 2u);
}

TEST_F(ListFolds, TheNearestFoldedItemHidesANodeButNotItself)
{
    doc.edit(outer).expanded = false;
    const FoldMap inner_folded{{inner, true}};
    const FoldMap outer_unfolded{{outer, false}};

    EXPECT_EQ(fold_hiding(doc, paragraph, nullptr), outer);
    EXPECT_EQ(fold_hiding(doc, outer, nullptr), kNoNode);
    EXPECT_EQ(fold_hiding(doc, paragraph, &inner_folded), inner);
    EXPECT_EQ(fold_hiding(doc, paragraph, &outer_unfolded), kNoNode);
}

TEST_F(ListFolds, TheOutermostListIsNotSoughtThroughOtherBlocks)
{
    const NodeId quoted_list = add(add(leaf, NodeKind::Quote), NodeKind::List);

    EXPECT_EQ(outermost_list(doc, leaf), list);
    EXPECT_EQ(outermost_list(doc, quoted_list), quoted_list);
    EXPECT_EQ(outermost_list(doc, paragraph), kNoNode);
    EXPECT_EQ(enclosing_list_item(doc, quoted_list), leaf);
}

class StretchFolds : public DocumentFixture {
protected:
    StretchFolds() { doc.edit(stretch).expanded = false; }

    const NodeId stretch = add(root, NodeKind::Stretch);
    const NodeId rule = add(stretch, NodeKind::Rule);
    const NodeId summary = add(stretch, NodeKind::Summary);
    const NodeId short_text = add(summary, NodeKind::Paragraph, "short");
    const NodeId long_text = add(stretch, NodeKind::Paragraph, "long");
    const NodeId plain_stretch = add(root, NodeKind::Stretch);
    const NodeId plain_body = add(plain_stretch, NodeKind::Paragraph, "only");
    const FoldMap toggled{{stretch, false}, {plain_stretch, true}};
};

TEST_F(StretchFolds, ExactlyOneFormShows)
{
    EXPECT_EQ(fold_hiding(doc, long_text, nullptr), stretch);
    EXPECT_EQ(fold_hiding(doc, short_text, nullptr), kNoNode);
    EXPECT_EQ(fold_hiding(doc, long_text, &toggled), kNoNode);
    EXPECT_EQ(fold_hiding(doc, short_text, &toggled), stretch);
    EXPECT_EQ(fold_hiding(doc, plain_body, &toggled), plain_stretch);
}

TEST_F(StretchFolds, HiddenBlocksAreTheFormsNotOnShow)
{
    EXPECT_THAT(stretches(doc, root), ElementsAre(stretch, plain_stretch));
    EXPECT_TRUE(has_two_body_stretch(doc, root));
    EXPECT_FALSE(has_two_body_stretch(doc, plain_stretch));

    EXPECT_THAT(hidden_stretch_blocks(doc, nullptr, HiddenForms::All), ElementsAre(rule, long_text));
    EXPECT_THAT(hidden_stretch_blocks(doc, nullptr, HiddenForms::SummariesOnly), ElementsAre());
    // A folded stretch without a summary shows its label alone: its whole body is hidden.
    EXPECT_THAT(hidden_stretch_blocks(doc, &toggled, HiddenForms::All), ElementsAre(summary, plain_body));
    EXPECT_THAT(hidden_stretch_blocks(doc, &toggled, HiddenForms::SummariesOnly), ElementsAre(summary));
}

TEST_F(StretchFolds, EachFormHasItsOwnFirstText)
{
    EXPECT_EQ(stretch_first_text(doc, stretch, StretchForm::Short), short_text);
    EXPECT_EQ(stretch_first_text(doc, stretch, StretchForm::Long), long_text);
    EXPECT_EQ(stretch_first_text(doc, plain_stretch, StretchForm::Short), kNoNode);
    EXPECT_EQ(stretch_first_text(doc, root, StretchForm::Long), kNoNode);
}

}  // namespace
}  // namespace quorvel
