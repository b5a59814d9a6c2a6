#include <gmock/gmock.h>

#include "layout/highlight_rects.h"
#include "layout/typewriter.h"

namespace quorvel {
namespace {

using testing::ElementsAre;

TEST(HighlightRects, ASelectionGivesOneRectangleALineWithinTheBand)
{
    test::Typewriter page;
    const NodeId text = page.type(20, "abc\ndef\nghi");
    // Runs from 9 back to 1: b, c and the line break, which is 10 wide too, give 30, then come 40
    // and 10.
    const Selection backwards{{text, 0, 9}, {text, 0, 1}};

    EXPECT_THAT(selection_rects(page.doc, page.layout, backwards, 8, page.extents),
                ElementsAre(SelRect{10, 0, 30, 16}, SelRect{0, 20, 40, 16}, SelRect{0, 40, 10, 16}));
    // The band goes by a line's y, here 40: the third rectangle overlaps it too, but its line is
    // at 60.
    EXPECT_THAT(selection_rects(page.doc, page.layout, backwards, 8, page.extents, {30, 50}),
                ElementsAre(SelRect{0, 20, 40, 16}));
    EXPECT_THAT(selection_rects(page.doc, page.layout, selection_at({text, 0, 1}), 0, page.extents),
                ElementsAre());
}

TEST(HighlightRects, ASelectionFollowsTheDocumentsOrderRatherThanItsIds)
{
    test::Typewriter page;
    const NodeId last = page.type(52, "cc");
    const NodeId outside = page.type(72, "dd");
    const NodeId first = page.type(12, "aa");
    const NodeId middle = page.type(32, "bb");
    // By order of creation the range would take in outside and miss middle.
    page.doc.edit(page.doc.root).children = {first, middle, last, outside};

    EXPECT_THAT(selection_rects(page.doc, page.layout, {{last, 0, 1}, {first, 0, 1}}, 0, page.extents),
                testing::UnorderedElementsAre(SelRect{10, 0, 10, 16}, SelRect{0, 20, 20, 16},
                                              SelRect{0, 40, 10, 16}));
}

TEST(HighlightRects, TouchingMatchesStayApartAndTheCurrentOneIsLeftOut)
{
    test::Typewriter page;
    const NodeId text = page.type(12, "ababab-");
    const auto match = [&](std::uint32_t at) { return Selection{{text, 0, at}, {text, 0, at + 2}}; };
    // These come back from left to right, and the two that meet at x 40 are not merged.
    const std::vector matches{match(4), match(0), match(2)};

    EXPECT_THAT(find_highlight_rects(page.layout, matches, match(0), 0, page.extents),
                ElementsAre(SelRect{20, 0, 20, 16}, SelRect{40, 0, 20, 16}));
}

}  // namespace
}  // namespace quorvel
