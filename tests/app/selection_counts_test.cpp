#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/clipboard/selection_text_job.h"
#include "app/drawing/status_line.h"
#include "app/views/view_modes.h"
#include "app/views/view_slots.h"
#include "document/caret.h"
#include "document/folds.h"

namespace quorvel::app {
namespace {

/// Blocks of every kind a selection may cross, stretches and nested lists among them, in a seeded order.
std::string mixed_blocks(std::uint32_t seed, int blocks)
{
    std::mt19937 random(seed);
    std::string text;
    for (int block = 0; block < blocks; ++block) {
        const std::string n = std::to_string(block);
        switch (random() % 7) {
        case 0: text += "## Heading " + n + "\n\n"; break;
        case 1: text += "- item " + n + "\n  - nested item with two  words\n- another item\n\n"; break;
        case 2: text += "| one | two " + n + " |\n|---|---|\n| cell | ünï côdé |\n\n"; break;
        case 3: text += "```\ncode " + n + "\n\tindented\n```\n\n"; break;
        case 4:
            text += ":::stretch\n:::summary\nthe summary " + n + "\n:::\n\nthe full text " + n + "\n:::\n\n";
            break;
        case 5: text += "> quoted " + n + " words\n\n"; break;
        default: text += "A paragraph " + n + " of *plain* and **strong** words.\n\n"; break;
        }
    }
    return text;
}

/// The counts that the status line gives for a selection's copied text, counted here on their own.
std::string counts_of(std::string_view text)
{
    int words = 0;
    int chars = 0;
    bool after_space = true;
    for (const char c : text) {
        const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        words += !space && after_space ? 1 : 0;
        chars += !space && (static_cast<unsigned char>(c) & 0xC0U) != 0x80U ? 1 : 0;
        after_space = space;
    }
    return fmt::format("{} sel word{} · {} sel char{}", words, words == 1 ? "" : "s", chars,
                       chars == 1 ? "" : "s");
}

Caret random_caret(const Document& doc, std::span<const NodeId> blocks, std::mt19937& random)
{
    const NodeView node = doc.get(blocks[random() % blocks.size()]);
    if (node.spans.empty())
        return {.node = node.id};
    const auto span = static_cast<std::uint32_t>(random() % node.spans.size());
    return {.node = node.id,
            .span = span,
            .offset = static_cast<std::uint32_t>(random() % (span_length(node.spans[span]) + 1))};
}

class SelectionCounts : public AppFixture {
protected:
    Pane& pane() { return focused_pane(app()); }

    /// The counts that the status line settles on for the selection it has now.
    std::string settled_counts()
    {
        compute_status(app());
        EXPECT_TRUE(run_frames_until([this] { return !pane().status_counts.made_apart(); }));
        return compute_status(app()).right;
    }
};

// The counts of a selection are those of its copied text, whatever its shape, over the hidden parts of
// folded stretches and lists, whether the document is short enough to count it in the frame or so long that
// it is counted apart; and a selection changed while an earlier one is being counted gets its own counts.
TEST_F(SelectionCounts, AreThoseOfTheCopiedTextForSelectionsOfEveryShape)
{
    for (const int blocks : {40, 16000}) {
        for (const std::uint32_t seed : {1U, 2U}) {
            start_with(mixed_blocks(seed, blocks));
            const Document& doc = buffer().doc;
            std::mt19937 random(seed);
            for (const NodeId stretch : stretches(doc, doc.root))
                buffer().folds[stretch] = random() % 2 == 0;
            for (const NodeId item : foldable_list_items(doc, doc.root))
                buffer().folds[item] = random() % 2 == 0;
            const std::vector<NodeId> text_blocks = text_nodes_except(doc, {});
            ASSERT_FALSE(text_blocks.empty());

            const Selection whole = subtree_selection(doc, doc.root);
            std::vector<Selection> shapes = {whole, {whole.active, whole.anchor}};
            const NodeView block = doc.get(text_blocks[text_blocks.size() / 2]);
            shapes.push_back({{.node = block.id}, caret_at_end(block)});
            for (int i = 0; i < 12; ++i)
                shapes.push_back(
                    {random_caret(doc, text_blocks, random), random_caret(doc, text_blocks, random)});
            // The whole selection narrowed from where it began, as Shift and the arrows narrow it, whose
            // counts no frame waits for once the whole took longer than a frame waits.
            for (int i = 0; i < 4; ++i)
                shapes.push_back({whole.anchor, random_caret(doc, text_blocks, random)});
            int counted_apart = 0;
            for (std::size_t i = 0; i < shapes.size(); ++i) {
                // A few selections in a row, each counted no further than its frame allows, then the last.
                for (int burst = 0; burst < 3 && i + 1 < shapes.size(); ++burst) {
                    pane().sel = shapes[random() % shapes.size()];
                    compute_status(app());
                }
                pane().sel = shapes[i];
                if (pane().sel.empty())
                    continue;
                counted_apart += copied_apart(doc, pane().sel) ? 1 : 0;
                EXPECT_EQ(settled_counts(), counts_of(copied_text(app(), pane())))
                    << "blocks " << blocks << ", seed " << seed << ", selection " << i << ", apart "
                    << copied_apart(doc, pane().sel);
            }
            // The long document is long enough that its selections across blocks are counted apart.
            EXPECT_EQ(counted_apart > 0, blocks > 1000);
        }
    }
}

// Counts that stand for the selection shown leave no count of another selection under way: going to a long
// selection and straight back must not keep frames coming for a count that nothing will take.
TEST_F(SelectionCounts, OfASelectionComeBackToLeaveNoCountOfAnotherUnderWay)
{
    start_with(mixed_blocks(3, 40000));
    const Document& doc = buffer().doc;
    const std::vector<NodeId> text_blocks = text_nodes_except(doc, {});
    ASSERT_GT(text_blocks.size(), 2U);
    const Selection near = {{.node = text_blocks[0]}, caret_at_end(doc.get(text_blocks[1]))};
    pane().sel = near;
    const std::string counted = settled_counts();

    pane().sel = subtree_selection(doc, doc.root);
    compute_status(app());
    pane().sel = near;
    EXPECT_EQ(compute_status(app()).right, counted);
    EXPECT_FALSE(pane().status_counts.made_apart());
}

}  // namespace
}  // namespace quorvel::app
