/*
 * Checks what a point on a page leads to: a caret, an address or a timestamp. The last argument is
 * added to the pointer's y, so 15 with 200 means 215 on the page. Where typing alone does not give
 * a case, the tests change the layout by hand.
 */
#include <gmock/gmock.h>

#include "document/node_building.h"
#include "layout/hit_tests.h"
#include "layout/typewriter.h"

namespace quorvel {
namespace {

using testing::FieldsAre;

TEST(HitTest, PicksTheNearerSideOfAGlyphOnTheLineUnderThePointer)
{
    test::Typewriter page;
    const NodeId text = page.type(220, "a long line\nab\n\n");
    const auto offset_at = [&](double x, double y) {
        const Caret caret = hit_test(page.layout, x, y, 200).value();
        EXPECT_EQ(caret.node, text);
        return caret.offset;
    };
    // The second glyph spans 10 to 20, so its exact middle, 15, already counts as the far side.
    EXPECT_EQ(offset_at(14.9, 15), 1);
    EXPECT_EQ(offset_at(15, 15), 2);
    EXPECT_EQ(offset_at(100, 30), 14) << "the line above is closer, but not under the pointer";
    EXPECT_EQ(offset_at(100, 55), 15) << "never behind the end of a line";
    // This is 150 on the page, 70 above the first line, and still gives its start; 0 on the page
    // gives no caret.
    EXPECT_EQ(offset_at(0, -50), 0);
    EXPECT_FALSE(hit_test(page.layout, 0, 0, 0));
}

TEST(HitTest, EachKindOfReferenceGivesItsAddress)
{
    test::Typewriter page;
    const NodeId text = page.type(
        20,
        {{.kind = InlineKind::Link, .text = "aa", .attributes = SpanAttributes{.href = "/a", .rel = "next"}},
         {.text = "bb", .attributes = SpanAttributes{.datetime = "2020-01-02"}},
         {.kind = InlineKind::FootnoteRef, .text = "c", .attributes = SpanAttributes{.href = "n1"}},
         {.kind = InlineKind::Cite, .text = "d", .attributes = SpanAttributes{.href = "key"}},
         {.kind = InlineKind::Cite, .text = "e", .attributes = SpanAttributes{.href = "#key2"}},
         {.text = "f"}});
    page.layout.links = {"https://found.org"};
    page.layout.glyphs.back().kind = InlineKind::Link;
    // Link numbers count from 1; this glyph's span has no address of its own.
    page.layout.glyphs.back().link = 1;
    // Leaves a gap from 3 to 10 before the next glyph; x 7 falls into it and must still find the
    // link.
    page.layout.glyphs.front().advance = 3;

    // A footnote's address gains "#fn:", a cite's gains "#" unless it has one; 81 is just past the
    // last glyph.
    const std::pair<double, std::string_view> cases[] = {
        {7, "/a"},   {25, "none"}, {45, "#fn:n1"}, {55, "#key"}, {65, "#key2"}, {75, "https://found.org"},
        {81, "none"}};
    for (const auto& [x, address] : cases)
        EXPECT_EQ(hit_test_link(page.doc, page.layout, x, 5, 10).value_or("none"), address) << x;
    // Below its line at 20 the link still answers at 26, but no longer at 27.
    EXPECT_THAT(hit_test_link_ex(page.doc, page.layout, 5, 26, 0).value(),
                FieldsAre("/a", "next", InlineKind::Link, text, 0, 0));
    EXPECT_FALSE(hit_test_link(page.doc, page.layout, 5, 27, 0));

    EXPECT_EQ(hit_test_timestamp(page.doc, page.layout, 25, 5, 10), "2020-01-02");
    EXPECT_FALSE(hit_test_timestamp(page.doc, page.layout, 5, 5, 10));
}

TEST(HitTest, APictureLeadsToItsDetectedAddressItsLinkOrItself)
{
    test::Typewriter page;
    const NodeId text = page.type(500, {inline_image("cat.png", "")});
    page.layout.links = {"https://found.org"};
    PositionedImage& picture =
        page.layout.images.emplace_back(PositionedImage{.node = text, .w = 50, .h = 50});
    const auto address = [&] { return hit_test_link(page.doc, page.layout, 25, 25, 0); };

    EXPECT_FALSE(address());
    // The settings add up from here, each outranking the one before: the picture's own source, its
    // span's address, then the layout's link.
    picture.in_link = true;
    EXPECT_EQ(address(), "cat.png");
    page.doc.edit(text).spans[0].set_href("/cats");
    EXPECT_EQ(address(), "/cats");
    picture.link = 1;
    EXPECT_EQ(address(), "https://found.org");
}

}  // namespace
}  // namespace quorvel
