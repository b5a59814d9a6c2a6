/*
 * Checks how the pages of a document are picked out, grouped and placed as sheets in a view 800
 * high, and how a scroll offset or point leads back to a page. Each test builds a document in the
 * fixture, and the layout tests pass its page list on to the layout, whose boxes, slots and scroll
 * answers are compared with exact numbers. The sizes are chosen so that the scaled results come
 * out whole.
 */
#include <gmock/gmock.h>

#include "layout/sheet_layout.h"

namespace quorvel {
namespace {

using testing::_;
using testing::ElementsAre;
using testing::FieldsAre;

class Sheets : public testing::Test {
protected:
    Sheets() { doc.create(NodeKind::Doc); }

    void add_pages(int count, int width, int height, NodeId parent = kNoNode)
    {
        for (int i = 0; i < count; ++i) {
            Node& page = doc.edit(doc.create(NodeKind::Page, parent == kNoNode ? doc.root : parent));
            page.set_width(width);
            page.set_height(height);
        }
    }

    SheetLayout lay_out(const SheetSettings& settings, double width = 800) const
    {
        return layout_sheets(doc, sheet_pages(doc), settings, {.view_width = width, .view_height = 800});
    }

    Document doc;
};

// An empty paragraph beside the pages does no harm, but one with words leaves the document without
// pages until it has a page label. A single page of zero width also empties the whole list.
TEST_F(Sheets, OnlyADocumentOfPagesAndTheirCompanionsHasPages)
{
    add_pages(2, 10, 20, doc.create(NodeKind::Section, doc.root));
    doc.append_text(doc.create(NodeKind::Heading, doc.root), "Title");
    const NodeId text = doc.create(NodeKind::Paragraph, doc.root);
    EXPECT_EQ(sheet_pages(doc).size(), 2);

    doc.append_text(text, "words");
    EXPECT_TRUE(sheet_pages(doc).empty());
    doc.edit(text).set_label("page-1");
    EXPECT_EQ(sheet_pages(doc).size(), 2);

    add_pages(1, 0, 20);
    EXPECT_TRUE(sheet_pages(doc).empty());
}

// A square page counts as upright; the wide page 3 stands alone and so leaves page 2 without a
// partner when there is no cover.
TEST_F(Sheets, SpreadsPairUprightNeighbours)
{
    add_pages(3, 10, 10);
    add_pages(1, 20, 10);
    add_pages(1, 10, 20);
    EXPECT_THAT(sheet_groups(sheet_pages(doc), {.mode = SheetMode::Spread}),
                ElementsAre(FieldsAre(0, 1), FieldsAre(1, 2), FieldsAre(3, 1), FieldsAre(4, 1)));
    EXPECT_THAT(sheet_groups(sheet_pages(doc), {.mode = SheetMode::Spread, .cover = false}),
                ElementsAre(FieldsAre(0, 2), FieldsAre(2, 1), FieldsAre(3, 1), FieldsAre(4, 1)));
}

TEST_F(Sheets, ASinglePageIsCentredInASlotThatGrowsWithIt)
{
    add_pages(2, 2000, 500);
    const SheetLayout fitted = lay_out({.mode = SheetMode::Single});
    // The width left is 800 - 2 * 16 = 768, so the scale is 0.384 and the height 192, centred at
    // (800 - 192) / 2 = 304.
    EXPECT_THAT(fitted.boxes, ElementsAre(FieldsAre(_, 16, 304, 768, 192), FieldsAre(_, 16, 1104, 768, 192)));
    EXPECT_EQ(fitted.height, 1600);
    EXPECT_EQ(sheet_page_scroll(fitted, 1, 16), 800);

    const SheetLayout zoomed = lay_out({.mode = SheetMode::Single, .fit = SheetFit::Zoom, .zoom = 4});
    EXPECT_THAT(zoomed.boxes[1], FieldsAre(_, 16, 2048, 8000, 2000));
    EXPECT_EQ(zoomed.width, 8032);
    EXPECT_NE(zoomed.generation, fitted.generation);
}

TEST_F(Sheets, ASpreadFromRightToLeftStillReportsItsFirstPage)
{
    add_pages(1, 100, 400);
    add_pages(1, 100, 200);
    const SheetLayout layout =
        lay_out({.mode = SheetMode::Spread, .fit = SheetFit::Page, .cover = false, .rtl = true});
    // Both pages take the height 768, so their widths are 192 and 384, and the pair starts at (800
    // - 576) / 2 = 112 with page 1 on the left.
    EXPECT_THAT(layout.boxes, ElementsAre(FieldsAre(_, 496, 16, 192, 768), FieldsAre(_, 112, 16, 384, 768)));
    EXPECT_EQ(sheet_current_page(layout, 5000, 800), 0);
    EXPECT_EQ(sheet_page_at(layout, 495, 16), 1);
    EXPECT_EQ(sheet_page_at(layout, 496, 16), 0);
    EXPECT_EQ(sheet_page_at(layout, 496, 784), kNoSheet);
}

TEST_F(Sheets, ThumbnailsStandCentredInRowsOfCells)
{
    add_pages(6, 100, 200);
    add_pages(1, 312, 100);
    const SheetLayout grid = lay_out({.mode = SheetMode::Grid}, 1000);
    EXPECT_THAT(grid.slots, ElementsAre(FieldsAre(0, 5, 10, 212), FieldsAre(5, 2, 222, 212)));
    EXPECT_THAT(grid.boxes[0], FieldsAre(_, 114, 16, 100, 200));
    // Page 6 is halved to 156 by 50 and stands at the bottom of its row, 378 + 50 = 428.
    EXPECT_THAT(grid.boxes[6], FieldsAre(_, 254, 378, 156, 50));
    EXPECT_EQ(grid.height, 444);
}

TEST_F(Sheets, ScrollingFindsPagesAndTheHeadingsBeforeThem)
{
    EXPECT_EQ(sheet_slot_at(lay_out({}), 0), kNoSheet);
    EXPECT_EQ(sheet_current_page(lay_out({}), 0, 800), kNoSheet);

    add_pages(1, 768, 100);
    const NodeId section = doc.create(NodeKind::Section, doc.root);
    add_pages(1, 768, 100, section);
    const NodeId closing = doc.create(NodeKind::Heading, doc.root);
    const SheetLayout layout = lay_out({});

    // Section and heading get boxes of no height after those of the pages: the section where its
    // page starts, 16 + 100 + 12 = 128, the closing heading at the end.
    EXPECT_THAT(layout.boxes,
                ElementsAre(_, _, FieldsAre(section, 0, 128, 800, 0), FieldsAre(closing, 0, 244, 800, 0)));
    for (const auto& [y, slot] : {std::pair(0.0, 0), {127, 0}, {128, 1}})
        EXPECT_EQ(sheet_slot_at(layout, y), slot);
    EXPECT_EQ(sheet_current_page(layout, 15, 300), 0);
    EXPECT_EQ(sheet_current_page(layout, 16, 300), 1);
    EXPECT_EQ(sheet_page_scroll(layout, 1, 16), 112);
    // There is no page 2, so the scroll is 0.
    EXPECT_EQ(sheet_page_scroll(layout, 2, 16), 0);
}

}  // namespace
}  // namespace quorvel
