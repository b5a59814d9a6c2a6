/*
 * Checks the rows of a document's outline and the counts of its words, characters, blocks and
 * headings. The outline tests build a tree through the fixture and compare rows written as level
 * and label. The tests on counts go from fixed texts to a random walk, in which a counter that
 * lives through many edits must agree with a count made afresh.
 */
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include "document/node_building.h"
#include "document/outline.h"
#include "support/document_fixture.h"

namespace quorvel {
namespace {

using testing::ElementsAre;

class Outline : public DocumentFixture {
protected:
    /// Each row as its level and its label.
    std::vector<std::string> rows(const OutlineOptions& options = {}) const
    {
        std::vector<std::string> lines;
        for (const OutlineEntry& row : collect_outline(doc, options))
            lines.push_back(std::to_string(row.level) + " " + row.label);
        return lines;
    }
};

TEST_F(Outline, TextBeforeTheFirstHeadingGetsATopRow)
{
    // A document without content has no row at all, not even the top one.
    EXPECT_THAT(rows(), ElementsAre());

    const NodeId thread = add(root, NodeKind::Thread);
    EXPECT_THAT(rows(), ElementsAre("1 (top)"));
    EXPECT_THAT(rows({.fallback_title = "notes.md"}), ElementsAre("1 notes.md"));
    // The document's own title goes before the fallback, and "(top)" stands in when both are
    // missing.
    doc.meta.title = "Notes";
    EXPECT_THAT(rows({.fallback_title = "notes.md"}), ElementsAre("1 Notes"));
    EXPECT_TRUE(collect_outline(doc).front().top);

    // Once the thread has a title, its row takes the place of the top row.
    set_thread_title(doc, thread, "Subject");
    EXPECT_THAT(rows(), ElementsAre("1 Subject"));
    EXPECT_EQ(collect_outline(doc).front().section, thread);
}

TEST_F(Outline, ASectionAndItsFirstHeadingShareARow)
{
    const NodeId article = add(root, NodeKind::Article);
    // This heading comes first in the article but belongs to the aside, so it does not become the
    // article's title.
    add(add(article, NodeKind::Aside), NodeKind::Heading, "Aside");
    const NodeId title = add(article, NodeKind::NumberedHeading, "Title");
    // The heading's own level sets that of the shared row, giving 3 for an article that lies at
    // depth 1. The rows inside still go by nesting and stay at 2.
    doc.edit(title).level = 3;
    const NodeId untitled = add(article, NodeKind::Section);
    add(article, NodeKind::Heading);
    add(root, NodeKind::Heading, "After");

    ASSERT_THAT(rows(),
                ElementsAre("3 Title", "2 Aside", "2 (empty section)", "2 (empty header)", "1 After"));
    const std::vector<OutlineEntry> outline = collect_outline(doc);
    EXPECT_EQ(outline[0].node, title);
    EXPECT_EQ(outline[0].section, article);
    EXPECT_TRUE(outline[0].article && outline[0].has_subsections);
    // Without a heading, the row points at the section itself.
    EXPECT_EQ(outline[2].node, untitled);
    EXPECT_FALSE(outline[2].article || outline[2].has_subsections);
}

TEST_F(Outline, NestingIndentsOnlySoFar)
{
    NodeId section = root;
    for (int depth = 0; depth < 10; ++depth)
        section = add(section, NodeKind::Section);

    EXPECT_EQ(collect_outline(doc).back().level, kMaxOutlineLevel);
    EXPECT_EQ(enclosing_section(doc, add(section, NodeKind::Paragraph)), section);
    EXPECT_EQ(enclosing_section(doc, root), kNoNode);
}

TEST_F(Outline, WhatTheViewHidesHasNoRows)
{
    const NodeId section = add(root, NodeKind::Section);
    add(section, NodeKind::Heading, "Section");
    add(section, NodeKind::Heading, "Inside");
    add(add(root, NodeKind::Chrome), NodeKind::Heading, "Menu");
    const std::unordered_set<NodeId> folded{section};

    EXPECT_THAT(rows({.reader = true}), ElementsAre("1 Section", "2 Inside"));
    // Folding hides what is inside the section but keeps the section's own row. The menu is back,
    // as this view does not ask for the reader's one.
    EXPECT_THAT(rows({.folded = &folded}), ElementsAre("1 Section", "1 Menu"));
    EXPECT_TRUE(collect_outline(doc, {.folded = &folded}).front().folded);
}

TEST_F(Outline, StatsCountCodePointsAndWordsAcrossSpansButNotBlocks)
{
    // The second run goes on with the word begun in the first, so the two hold 2 words. Code
    // points are 9 + 3 = 12, both spaces counted and each accented letter as one.
    doc.append_text(add(root, NodeKind::Paragraph, "héllo  wö"), "rld", InlineKind::Em);
    // Without a parent the heading is no part of the document, and is not counted until it is
    // added below.
    const NodeId heading = add(kNoNode, NodeKind::Heading, "End");
    EXPECT_EQ(document_stats(doc), (DocumentStats{.words = 2, .chars = 12, .blocks = 1}));
    EXPECT_FALSE(document_has_headings(doc));

    doc.add_child(root, heading);
    // "End" adds 3 characters and a word of its own: the edge of a block ends a word, where the
    // edge of a run does not.
    EXPECT_EQ(document_stats(doc), (DocumentStats{.words = 3, .chars = 15, .blocks = 2, .headings = 1}));
    EXPECT_TRUE(document_has_headings(doc));
}

TEST_F(Outline, StatsCountTheWordsOfLongTextWhereverTheyBeginAndEnd)
{
    // Each list holds the runs of one paragraph. Words begin and end around multiples of eight
    // bytes, as in the second text, with words at bytes 8 and 16, and across runs: "eight by" and
    // "tes then more" make 4 words.
    const std::pair<std::vector<std::string>, std::uint32_t> cases[] = {
        {{"sevenby eightbyte\tnine\r\nten"}, 4},
        {{"        sixteen b"}, 2},
        {{"a b c d e f g h i j k l m n o p q"}, 17},
        {{"word\n\n\n\n\n\n\n\nword  "}, 2},
        {{"eight by", "tes then more"}, 4},
        {{"a span that ends ", " and one that begins after it"}, 10},
        {{"abcdefg", "hijklmnopq rst"}, 2},
    };
    for (const auto& [spans, words] : cases) {
        const NodeId paragraph = add(root, NodeKind::Paragraph, spans.front());
        for (std::size_t span = 1; span < spans.size(); ++span)
            doc.append_text(paragraph, spans[span], InlineKind::Em);
        EXPECT_EQ(node_text_stats(doc.get(paragraph)).words, words) << spans.front();
    }
}

/// A paragraph of many runs of a few characters each, spaces and empty runs among them, so that words begin
/// and end at the edges of runs and chunks.
struct RunsWalk {
    std::mt19937 random;
    Node node;

    std::string some_text()
    {
        static constexpr std::string_view kPieces[] = {"",    "a",  "bc", " ",   "\t",
                                                       "d e", "  ", "é",  "x\n", "$y$"};
        // Up to three pieces are joined, so a run may be empty, blank, or hold parts of several
        // words.
        std::string text;
        for (std::size_t piece = random() % 4; piece > 0; --piece)
            text += kPieces[random() % std::size(kPieces)];
        return text;
    }
    /// A place most often near where a chunk of runs may end, where an edit changes what a word across the
    /// chunks' edge reads.
    std::size_t some_run()
    {
        if (random() % 3 == 0)
            return random() % (node.spans.size() + 1);
        // Picks a multiple of half a chunk, from 0 up to the last one within the runs.
        const std::size_t edge = random() % (node.spans.size() / (kRunsChunk / 2) + 1) * (kRunsChunk / 2);
        // Moves at most two runs to either side of that edge. At edge 0 nothing is taken off, as
        // the unsigned sum would wrap, and the place is 0 to 4. The result may equal the size,
        // which is one past the last run.
        return std::min(node.spans.size(), edge + random() % 5 - std::min<std::size_t>(edge, 2));
    }

    void edit()
    {
        const std::size_t at = some_run();
        switch (random() % 6) {
        case 0:
            for (std::size_t run = random() % 2 == 0 ? 1 : random() % 300; run > 0; --run)
                node.spans.insert(node.spans.begin() + at, InlineSpan{.text = some_text()});
            break;
        case 1: {
            // The end is at or after the start and within the runs, so the range may be empty but
            // is valid.
            const std::size_t end = std::min(node.spans.size(), at + random() % 300);
            node.spans.erase(node.spans.begin() + at, node.spans.begin() + end);
            break;
        }
        case 2: node.kind = node.kind == NodeKind::Heading ? NodeKind::Paragraph : NodeKind::Heading; break;
        default:
            // The place may be one past the last run, where there is no text to replace.
            if (at < node.spans.size())
                node.spans[at].text = some_text();
        }
    }
};

TEST(RunsTextCount, CountsALongBlockAgainAsAWholeCountWouldThroughEditsUndoAndRedo)
{
    for (unsigned seed = 1; seed <= 4; ++seed) {
        RunsWalk walk{.random = std::mt19937(seed), .node = {}};
        walk.node.kind = NodeKind::Paragraph;
        for (std::size_t run = 0; run < 8 * kRunsChunk; ++run)
            walk.node.spans.push_back(InlineSpan{.text = walk.some_text()});

        // One counter serves the whole walk, so what it keeps from one node must not spoil the
        // count of the next.
        RunsTextCount count;
        std::vector<Node> states = {walk.node};
        std::size_t state = 0;
        for (int step = 0; step < 300; ++step) {
            // Undo and redo bring back states that share chunks with the one counted last.
            if (walk.random() % 4 == 0) {
                // Any state may come back, not just the one beside it, and the later ones are kept
                // until the next edit.
                state = walk.random() % states.size();
                walk.node = states[state];
            } else {
                walk.edit();
                // An edit after an undo drops the states that followed. Back at state 2 of 6,
                // states 0 to 2 stay and the new one becomes 3.
                states.resize(state + 1);
                states.push_back(walk.node);
                ++state;
            }
            ASSERT_EQ(count.count(walk.node), node_text_stats(walk.node))
                << "seed " << seed << " step " << step;
        }
    }
}

}  // namespace
}  // namespace quorvel
