/*
 * Pins down which blocks folding hides, both for list items and for stretches, which show either a
 * summary or a long body. Two fixtures hang small trees under `root`, and their tests put the same
 * questions with no fold map and with maps that overrule the nodes' own `expanded` flags. In a
 * map, true means folded and false means open. The closing test grows random trees and compares a
 * direct search for the first and last text in sight with a list of the text blocks that are not
 * out of sight.
 */
#include <iterator>
#include <random>
#include <unordered_set>
#include <vector>

#include <gmock/gmock.h>

#include "document/caret.h"
#include "document/folds.h"
#include "support/document_fixture.h"

namespace quorvel {
namespace {

using testing::ElementsAre;

class ListFolds : public DocumentFixture {
protected:
    // Members are initialised in the order they are declared, so a parent has to stand above its
    // children here. The chain is list, outer, inner, leaf, with an unnamed list between one item
    // and the next.
    const NodeId list = add(root, NodeKind::List);
    const NodeId outer = add(list, NodeKind::ListItem, "outer");
    const NodeId inner = add(add(outer, NodeKind::List), NodeKind::ListItem, "inner");
    const NodeId leaf = add(add(inner, NodeKind::List), NodeKind::ListItem, "leaf");
    // An empty list and a paragraph give `leaf` children, yet neither makes it foldable, as the
    // first test expects.
    const NodeId empty_list = add(leaf, NodeKind::List);
    const NodeId paragraph = add(leaf, NodeKind::Paragraph, "text");
};

TEST_F(ListFolds, OnlyAnItemWithSomethingNestedFolds)
{
    // A map entry does not fold a node by itself: `leaf` has no nested item and `list` is no item,
    // so both stay unfolded despite their true.
    const FoldMap folds{{inner, true}, {leaf, true}, {list, true}};

    EXPECT_THAT(foldable_list_items(doc, root), ElementsAre(outer, inner));
    EXPECT_TRUE(has_foldable_list_items(doc, inner));
    EXPECT_FALSE(has_foldable_list_items(doc, leaf));
    EXPECT_TRUE(node_folded(doc, inner, &folds));
    EXPECT_FALSE(node_folded(doc, leaf, &folds));
    EXPECT_FALSE(node_folded(doc, list, &folds));
    // Counts `inner` and `leaf`; the item asked about is left out.
    EXPECT_EQ(list_item_descendants(doc, outer), 2u);
}

TEST_F(ListFolds, TheNearestFoldedItemHidesANodeButNotItself)
{
    doc.edit(outer).expanded = false;
    const FoldMap inner_folded{{inner, true}};
    const FoldMap outer_unfolded{{outer, false}};

    EXPECT_EQ(fold_hiding(doc, paragraph, nullptr), outer);
    EXPECT_EQ(fold_hiding(doc, outer, nullptr), kNoNode);
    // The flag of `outer` is still false, but `inner` is the nearer of the two to the paragraph,
    // so it is the answer.
    EXPECT_EQ(fold_hiding(doc, paragraph, &inner_folded), inner);
    // An entry of false outweighs the node's own `expanded = false`, so nothing is left to hide
    // the paragraph.
    EXPECT_EQ(fold_hiding(doc, paragraph, &outer_unfolded), kNoNode);
}

TEST_F(ListFolds, TheOutermostListIsNotSoughtThroughOtherBlocks)
{
    // The quote stops the climb to an outer list, so this list is its own outermost one, while the
    // search for the enclosing item passes through the quote to `leaf`.
    const NodeId quoted_list = add(add(leaf, NodeKind::Quote), NodeKind::List);

    EXPECT_EQ(outermost_list(doc, leaf), list);
    EXPECT_EQ(outermost_list(doc, quoted_list), quoted_list);
    EXPECT_EQ(outermost_list(doc, paragraph), kNoNode);
    EXPECT_EQ(enclosing_list_item(doc, quoted_list), leaf);
}

class StretchFolds : public DocumentFixture {
protected:
    // The constructor body runs after the member initialisers, also those written below it, so
    // `stretch` is already a valid id.
    StretchFolds() { doc.edit(stretch).expanded = false; }

    const NodeId stretch = add(root, NodeKind::Stretch);
    // The rule stands before the summary, so the summary is not the first child and the long form
    // has blocks on both sides of it.
    const NodeId rule = add(stretch, NodeKind::Rule);
    const NodeId summary = add(stretch, NodeKind::Summary);
    const NodeId short_text = add(summary, NodeKind::Paragraph, "short");
    const NodeId long_text = add(stretch, NodeKind::Paragraph, "long");
    const NodeId plain_stretch = add(root, NodeKind::Stretch);
    const NodeId plain_body = add(plain_stretch, NodeKind::Paragraph, "only");
    // Reverses both stretches: the one folded by its flag opens, and the open one without a
    // summary folds.
    const FoldMap toggled{{stretch, false}, {plain_stretch, true}};
};

TEST_F(StretchFolds, ExactlyOneFormShows)
{
    EXPECT_EQ(fold_hiding(doc, long_text, nullptr), stretch);
    EXPECT_EQ(fold_hiding(doc, short_text, nullptr), kNoNode);
    EXPECT_EQ(fold_hiding(doc, long_text, &toggled), kNoNode);
    // An open stretch hides too: its summary gives way to the long form, so the stretch is named
    // as what hides `short_text`.
    EXPECT_EQ(fold_hiding(doc, short_text, &toggled), stretch);
    EXPECT_EQ(fold_hiding(doc, plain_body, &toggled), plain_stretch);
}

TEST_F(StretchFolds, HiddenBlocksAreTheFormsNotOnShow)
{
    EXPECT_THAT(stretches(doc, root), ElementsAre(stretch, plain_stretch));
    EXPECT_TRUE(has_two_body_stretch(doc, root));
    EXPECT_FALSE(has_two_body_stretch(doc, plain_stretch));

    // The blocks listed are the stretch's direct children: with the map below it is `summary` that
    // appears, not the `short_text` inside it.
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

/// Seeded trees of stretches, lists and sections, some folded by the view and some by themselves: the first
/// and last blocks of text in sight are those of the list of every block in sight.
TEST(TextInSight, IsTheFirstAndLastOfEveryBlockInSight)
{
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 rng(seed);
        // `n` must be at least 1, since `n - 1` would wrap round at zero. `holders` meets this by
        // starting with the root.
        const auto below = [&](std::size_t n) {
            return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
        };
        Document doc;
        const NodeId root = doc.create(NodeKind::Doc);
        std::vector<NodeId> holders = {root};
        FoldMap folds;
        std::unordered_set<NodeId> sections;
        constexpr NodeKind kKinds[] = {NodeKind::Paragraph, NodeKind::Stretch,  NodeKind::Summary,
                                       NodeKind::List,      NodeKind::ListItem, NodeKind::Section,
                                       NodeKind::Heading,   NodeKind::Quote,    NodeKind::Rule};
        // Makes 2 to 41 blocks, as `below(40)` gives 0 to 39. Parents are drawn from blocks that
        // already exist, so no cycle can arise, but a kind may land under any holder, such as a
        // list item under a rule.
        for (std::size_t count = 2 + below(40); count > 0; --count) {
            const NodeKind kind = kKinds[below(std::size(kKinds))];
            const NodeId id = doc.create(kind, holders[below(holders.size())]);
            if (kind == NodeKind::Paragraph || kind == NodeKind::Heading)
                doc.append_text(id, "text");
            else
                holders.push_back(id);
            if (below(3) == 0)
                doc.edit(id).expanded = false;
            // About a quarter of the blocks get an entry, true or false, which may contradict the
            // flag set just above.
            if (below(4) == 0)
                folds[id] = below(2) == 0;
            if (kind == NodeKind::Section && below(2) == 0)
                sections.insert(id);
        }
        for (const bool with_sections : {false, true}) {
            const ViewFolds view{&folds, with_sections ? &sections : nullptr};
            // The slow answer to compare with: its ends are the expected blocks, and an empty list
            // stands for `kNoNode`, as `front()` and `back()` need an element.
            const std::vector<NodeId> shown = text_nodes_except(doc, blocks_out_of_sight(doc, view));
            EXPECT_EQ(text_block_in_sight(doc, view, DocumentEnd::First),
                      shown.empty() ? kNoNode : shown.front())
                << seed;
            EXPECT_EQ(text_block_in_sight(doc, view, DocumentEnd::Last),
                      shown.empty() ? kNoNode : shown.back())
                << seed;
        }
    }
}

}  // namespace
}  // namespace quorvel
