// Seeded deletions of long selections across documents of many blocks of every kind of container: what
// stays is what lay outside the selection, whole and in order, and the tree holds together.

#include <cstddef>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "document/text_queries.h"
#include "editing/text_editing.h"
#include "foundation/utf8.h"
#include "support/document_outline.h"
#include "support/outline_reader.h"

namespace quorvel {
namespace {

/// The pieces a document is made of, each a few blocks, several holding others.
constexpr std::string_view kPieces[] = {
    R"(p("plain" em"ly said"))",
    R"(h[level=2]("a heading"))",
    R"(ol(li[level=1]("first") li[level=2]("second" ul(li("inner") li("inner too"))) li[level=3]("third")))",
    R"(table(tr(th("left") th("right")) tr(td("one") td("two"))))",
    R"(section(h("within") p("a part") section(h("deeper") p("more"))))",
    R"(stretch(summary(p("folded line")) p("the body")))",
    R"(quote("quoted" strong" words"))",
    R"(codeblock("int x;"))",
};

// One number is drawn for each piece, so a seed always rebuilds the same document. The pieces are
// joined into a single outline and read in one go, and the selection that comes with the result is
// dropped.
Document random_document(std::mt19937& random, int pieces)
{
    std::string outline;
    for (int piece = 0; piece < pieces; ++piece) {
        outline += kPieces[random() % std::size(kPieces)];
        outline += ' ';
    }
    return read_outline(outline).doc;
}

Caret random_caret(const Document& doc, NodeId id, std::mt19937& random)
{
    const NodeView node = doc.get(id);
    // A remainder by zero is undefined, so a block without spans returns early with a caret that
    // names only the block.
    if (node.spans.empty())
        return {.node = id};
    const auto span = static_cast<std::uint32_t>(random() % node.spans.size());
    // The added one lets the end of the span be drawn too: a span of five characters gives offsets
    // 0 to 5.
    return {.node = id,
            .span = span,
            .offset = static_cast<std::uint32_t>(random() % (span_length(node.spans[span]) + 1))};
}

// Holds one element per character, so that a number from index_in_block can cut it directly; in
// UTF-8 the same number could fall inside a character.
std::u32string text_of(const Document& doc, NodeId id)
{
    return utf8_code_points(plain_text(doc.get(id)));
}

// Turns a span and an offset into one index over the whole block. In "plain" followed by "ly
// said", offset 2 of span 1 gives 5 + 2 = 7.
std::size_t index_in_block(const Document& doc, Caret caret)
{
    std::size_t index = caret.offset;
    for (std::uint32_t span = 0; span < caret.span; ++span)
        index += span_length(doc.get(caret.node).spans[span]);
    return index;
}

/// Every node below the root is listed by the parent it names, and only once.
void expect_sound_tree(const Document& doc, std::uint32_t seed)
{
    // The walk ends even if the links form a loop, because a node met a second time fails the
    // insertion and the assertion returns.
    std::set<NodeId> seen;
    std::vector<NodeId> pending{doc.root};
    while (!pending.empty()) {
        const NodeId id = pending.back();
        pending.pop_back();
        ASSERT_TRUE(seen.insert(id).second) << seed << ": node " << id << " is listed twice";
        for (const NodeId child : doc.get(id).children) {
            ASSERT_EQ(doc.get(child).parent, id) << seed;
            pending.push_back(child);
        }
    }
}

TEST(LargeDeletion, LeavesWhatLayOutsideTheSelectionWholeAndInOrder)
{
    for (std::uint32_t seed = 0; seed < 60; ++seed) {
        // The seed alone settles the document, the carets and the direction of the selection, so a
        // failure can be repeated from the seed it reports.
        std::mt19937 random(seed);
        // Some documents hold enough blocks at their top for the list of them to be shared by copies.
        const Document original =
            random_document(random, 1 + static_cast<int>(random() % (seed % 3 == 0 ? 400 : 40)));
        const std::string original_outline = document_outline(original);
        const std::vector<NodeId> blocks = text_nodes(original, original.root);
        std::size_t first = random() % blocks.size();
        std::size_t last = random() % blocks.size();
        if (first > last)
            std::swap(first, last);
        const Caret start = random_caret(original, blocks[first], random);
        Caret end = random_caret(original, blocks[last], random);
        // Two carets in one block may be drawn in reverse. They are compared by index in the
        // block, not by span, and a reversed pair becomes an empty selection, after which the
        // block must keep its whole text.
        if (first == last && index_in_block(original, end) < index_in_block(original, start))
            end = start;

        // The edit works on a copy, so the original stays as the reference for the checks below
        // and can itself be checked for changes.
        Document doc = original;
        // Either end may be the caret.
        Selection selection = random() % 2 == 0 ? Selection{start, end} : Selection{end, start};
        delete_selection(doc, selection);

        SCOPED_TRACE(seed);
        expect_sound_tree(doc, seed);
        EXPECT_EQ(document_outline(original), original_outline) << "the copy's deletion reached the original";
        const std::vector<NodeId> left = text_nodes(doc, doc.root);
        const std::set<NodeId> kept(left.begin(), left.end());
        // Both parts are cut from the original, as the edited document no longer holds the deleted
        // text. With "plainly said" selected from 2 to 7, the head is "pl", the tail is " said"
        // and the block must read "pl said".
        const std::u32string head = text_of(original, start.node).substr(0, index_in_block(original, start));
        const std::u32string tail = text_of(original, end.node).substr(index_in_block(original, end));
        for (std::size_t at = 0; at < blocks.size(); ++at) {
            const NodeId id = blocks[at];
            if (at < first || at > last) {
                ASSERT_TRUE(kept.contains(id)) << "block " << at << " outside the selection went";
                // The case of a single block has to come before those of the first and last, which
                // would each expect only half of its text. Across several blocks the two ends are
                // not joined: the first keeps the head and the last keeps the tail.
                EXPECT_EQ(text_of(doc, id), text_of(original, id));
            } else if (first == last) {
                EXPECT_EQ(text_of(doc, id), head + tail);
            } else if (at == first) {
                EXPECT_EQ(text_of(doc, id), head);
            } else if (at == last) {
                EXPECT_EQ(text_of(doc, id), tail);
            } else if (kept.contains(id)) {
                // A block between the ends may go or stay, but if it stays it must be empty.
                EXPECT_EQ(text_of(doc, id), U"") << "block " << at << " within the selection kept text";
            }
        }
        // What stays keeps its order.
        std::vector<NodeId> expected_order;
        // Filters the original order by what survived, so the comparison fails on a moved block
        // and also on one that the original did not have.
        for (const NodeId id : blocks)
            if (kept.contains(id))
                expected_order.push_back(id);
        EXPECT_EQ(left, expected_order);
        EXPECT_EQ(selection.anchor, selection.active);
        EXPECT_EQ(selection.active.node, start.node);
    }
}

}  // namespace
}  // namespace quorvel
