/*
 * Checks that nodes and runs behave as plain values although their attributes and small fields are
 * stored in a compact way. Copies must not see each other's writes, attributes not set must read
 * as defaults, and equality must go by values. The last test drives a node's runs through random
 * changes beside a plain vector and compares the two after each step.
 */
#include <cstddef>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "document/node.h"
#include "document/node_building.h"

namespace quorvel {
namespace {

TEST(Node, KeepsTheAttributesOfACopyApartFromItsOriginal)
{
    Node original;
    original.set_label("first");
    original.set_colspan(3);
    Node copy = original;
    // Written after the copy was made, so a label held in common would change in the original too.
    copy.set_label("second");

    EXPECT_EQ(original.label(), "first");
    EXPECT_EQ(copy.label(), "second");
    EXPECT_EQ(copy.colspan(), 3);

    const InlineSpan link = inline_link("a", "/a");
    InlineSpan changed = link;
    changed.set_href("/b");
    EXPECT_EQ(link.href(), "/a");
    EXPECT_EQ(changed.href(), "/b");
}

TEST(Node, ReadsTheDefaultsOfAttributesNeverSet)
{
    const Node node;
    EXPECT_EQ(node.colspan(), 1);
    EXPECT_EQ(node.rowspan(), 1);
    EXPECT_EQ(node.scale(), 1.0f);
    EXPECT_EQ(node.width(), 0);
    EXPECT_TRUE(node.src().empty());
    EXPECT_TRUE(InlineSpan{}.href().empty());
}

TEST(Node, IsEqualByItsAttributesHoweverTheyCameToTheirValues)
{
    const Node untouched;
    Node written_back;
    // Set and then emptied again, the style may leave storage behind that a node never written
    // lacks. Equality must look past that.
    written_back.set_style("wide");
    written_back.set_style("");
    Node given_defaults;
    given_defaults.set_colspan(1);
    given_defaults.set_src("");
    EXPECT_EQ(written_back, untouched);
    EXPECT_EQ(given_defaults, untouched);

    written_back.set_style("wide");
    EXPECT_NE(written_back, untouched);

    InlineSpan span;
    span.set_rel("author");
    span.set_rel({});
    EXPECT_EQ(span, InlineSpan{});
}

TEST(Node, KeepsItsKindAndLevelBesideItsRunsThroughEveryChangeOfThem)
{
    // The kind, the fold and the level lie in the last word of the runs' vector: every change of the runs,
    // in place and elsewhere, must leave them as they were, and the runs as a plain vector holds them.
    std::mt19937 random(64);
    Node node;
    node.kind = NodeKind::Cell;
    node.expanded = false;
    // Negative and too large for 16 bits, so a lost sign or a level cut short would show.
    node.level = -123456;
    std::vector<InlineSpan> expected;
    // The run depends on n alone, so two calls with the same n give equal runs, one for the node
    // and one for the vector. Texts are 0 to 39 characters long, and a multiple of 3 adds an
    // address.
    const auto run = [&](std::size_t n) {
        InlineSpan span;
        span.kind = static_cast<InlineKind>(n % kInlineKindCount);
        span.marks = static_cast<Marks>(n % 8);
        span.text = SpanText(std::string(n % 40, static_cast<char>('a' + n % 26)));
        if (n % 3 == 0)
            span.set_href("/" + std::to_string(n));
        return span;
    };
    for (std::size_t step = 0; step < 3000; ++step) {
        // One number decides the whole step: n % 8 picks the change and n / 8 the place. With n =
        // 83 and four runs, 83 % 8 = 3 erases, at 10 % 4 = 2.
        const std::size_t n = random();
        switch (n % 8) {
        case 0:
        case 1:
            node.spans.push_back(run(n));
            expected.push_back(run(n));
            break;
        case 2: {
            const std::size_t at = expected.empty() ? 0 : n / 8 % (expected.size() + 1);
            node.spans.insert(node.spans.begin() + at, run(n));
            expected.insert(expected.begin() + at, run(n));
            break;
        }
        case 3:
            if (!expected.empty()) {
                // The place must be that of a run that exists, so the size is taken without the
                // one added for an insert, and an empty vector is skipped, as it would divide by
                // zero.
                const std::size_t at = n / 8 % expected.size();
                node.spans.erase(node.spans.begin() + at);
                expected.erase(expected.begin() + at);
            }
            break;
        case 4: node.spans.shrink_to_fit(); break;
        case 5: {
            // Whole nodes are copied and moved, as the node table's pieces and undo do.
            Node copy = node;
            // Emptied first, so that the kind, the fold and the level can come back only with the
            // node moved in.
            node = Node{};
            node = std::move(copy);
            break;
        }
        case 6:
            if (n / 8 % 4 == 0) {
                node.spans.clear();
                expected.clear();
            }
            break;
        default:
            // A new vector made from the first runs is assigned over the old one: it must bring
            // its runs but not its own last word. The expected vector is cut afterwards, as the
            // copy reads from it.
            node.spans = InlineSpans(expected.begin(), expected.begin() + n / 8 % (expected.size() + 1));
            expected.resize(node.spans.size());
            break;
        }
        ASSERT_EQ(node.kind, NodeKind::Cell) << "step " << step;
        ASSERT_FALSE(node.expanded) << "step " << step;
        ASSERT_EQ(node.level, -123456) << "step " << step;
        ASSERT_EQ(node.spans, expected) << "step " << step;
    }
}

}  // namespace
}  // namespace quorvel
