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

}  // namespace
}  // namespace quorvel
