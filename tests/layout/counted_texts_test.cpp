/*
 * Checks a cache of letter counts per top-level block against a fresh count while the document is
 * edited at random. Each step starts a pass, compares the counts still kept with a full walk of
 * the block, stores some of the missing ones, then makes at most one edit for the next pass to
 * notice. A short second part checks which view and which letters per line a kept count answers
 * for.
 */
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/document.h"
#include "layout/engine/counted_texts.h"
#include "markup/markup.h"

namespace quorvel::flow {
namespace {

/// The letters of a block and of every block inside it, one at least for each that holds no others.
std::size_t letters_in(const Document& doc, NodeId block)
{
    std::size_t letters = 0;
    // An explicit stack takes the place of recursion; the order of the walk does not matter to a
    // sum.
    std::vector<NodeId> left{block};
    while (!left.empty()) {
        const NodeView node = doc.get(left.back());
        left.pop_back();
        if (!node.children.empty()) {
            left.insert(left.end(), node.children.begin(), node.children.end());
            continue;
        }
        std::size_t own = 0;
        for (const InlineSpan& span : node.spans)
            own += span.text.size();
        // A leaf without text still counts as one, so leaves of 5, 0 and 3 letters give 5 + 1 + 3
        // = 9.
        letters += std::max<std::size_t>(1, own);
    }
    return letters;
}

/// Every node below the root.
std::vector<NodeId> nodes_below_root(const Document& doc)
{
    // The root is left out, so no edit picked from this list can move or detach it.
    std::vector<NodeId> nodes;
    std::vector<NodeId> left(doc.get(doc.root).children.begin(), doc.get(doc.root).children.end());
    while (!left.empty()) {
        const NodeId id = left.back();
        left.pop_back();
        nodes.push_back(id);
        const NodeView node = doc.get(id);
        left.insert(left.end(), node.children.begin(), node.children.end());
    }
    return nodes;
}

TEST(CountedTexts, KeepTheCountsOfNoBlockThatAnEditReachedAndThoseOfTheOthers)
{
    // Letters typed deep inside a block, paragraphs moved from one block to another, added and taken out,
    // between passes: what a pass finds kept is what the block's text holds now.
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        // A fixed seed makes a failure repeatable from the seed and step in its message.
        std::mt19937 random(seed);
        const auto pick = [&](std::size_t count) { return static_cast<std::size_t>(random() % count); };
        std::string text;
        for (int block = 0; block < 120; ++block) {
            switch (pick(4)) {
            case 0: text += "- one " + std::to_string(block) + "\n- two\n  - three deep\n\n"; break;
            case 1: text += "> quoted " + std::to_string(block) + "\n>\n> and more\n\n"; break;
            default: text += "Paragraph " + std::to_string(block) + " of words.\n\n";
            }
        }
        Document doc = parse_markup(text);
        CountedTexts counted;
        // Counts hits over all the steps: without them the comparison below would never run and
        // the test would pass emptily.
        std::size_t found = 0;
        for (int step = 0; step < 300; ++step) {
            counted.begin_pass(doc, 0);
            for (const NodeId block : doc.get(doc.root).children) {
                if (const TextCounts* kept = counted.find(block, 1)) {
                    ASSERT_EQ(kept->letters, letters_in(doc, block)) << "seed " << seed << ", step " << step;
                    ++found;
                } else if (pick(2) == 0) {
                    // Keeping about half of the misses leaves counted and uncounted blocks side by
                    // side in later passes.
                    counted.keep(block, {.letters_per_line = 1, .letters = letters_in(doc, block)});
                }
            }
            const std::vector<NodeId> nodes = nodes_below_root(doc);
            const NodeId node = nodes[pick(nodes.size())];
            switch (pick(4)) {
            case 0:
                if (NodeView view = doc.get(node); view.children.empty() && !view.spans.empty())
                    doc.edit(node).spans.front().text.insert(0, "xy");
                break;
            case 1:
                if (const NodeId to = nodes[pick(nodes.size())];
                    !doc.get(to).children.empty() && to != node) {
                    // Only a leaf is moved, so the target cannot lie inside it and no cycle can
                    // form.
                    if (doc.get(node).children.empty()) {
                        doc.detach(node);
                        doc.add_child(to, node);
                    }
                }
                break;
            case 2:
                if (!doc.get(node).children.empty())
                    doc.append_text(doc.create(NodeKind::Paragraph, node), "a paragraph added");
                break;
            default:
                // An only child stays, so this case never empties a parent.
                if (doc.get(node).children.empty() && doc.get(doc.get(node).parent).children.size() > 1)
                    doc.detach(node);
            }
        }
        // Most counts outlived the edits elsewhere.
        EXPECT_GT(found, 3'000u) << "seed " << seed;
    }
    // Another view, or a counted column of another width, finds nothing.
    Document doc = parse_markup("One.\n\nTwo.\n");
    CountedTexts counted;
    counted.begin_pass(doc, 0);
    const NodeId first = doc.get(doc.root).children.front();
    counted.keep(first, {.letters_per_line = 2, .letters = 4});
    EXPECT_EQ(counted.find(first, 3), nullptr);
    counted.begin_pass(doc, 1);
    EXPECT_EQ(counted.find(first, 2), nullptr);
    counted.begin_pass(doc, 0);
    // The count outlived the pass of view 1, so the miss after `forget_view` comes from that call
    // alone.
    ASSERT_NE(counted.find(first, 2), nullptr);
    counted.forget_view(0);
    counted.begin_pass(doc, 0);
    EXPECT_EQ(counted.find(first, 2), nullptr);
}

}  // namespace
}  // namespace quorvel::flow
