#include <gmock/gmock.h>

#include "layout/glyph_index.h"
#include "layout/paginator.h"

namespace quorvel {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;

/// Pages of 100 usable pixels, and lines that reach from 12 above their baseline to 4 below.
class Paginator : public testing::Test {
protected:
    void lines(std::initializer_list<double> baselines, FontRole role = FontRole::regular)
    {
        for (double baseline : baselines)
            column.glyphs.push_back({.y = baseline, .role = role});
    }

    std::vector<double> page_ends()
    {
        paged = paginate(column, spec, map);
        std::vector<double> ends;
        for (const PageBand& page : map.pages)
            ends.push_back(page.bottom);
        return ends;
    }

    LayoutResult column;
    PageSpec spec{.page_height = 120, .margin_top = 10, .margin_bottom = 10, .content_bottom = 180};
    LayoutResult paged;
    PageMap map;
};

TEST_F(Paginator, WithoutTextOrPicturesThereIsOnePage)
{
    column.boxes = {{1, 0, 150, 10, 10}};
    EXPECT_THAT(page_ends(), ElementsAre(100));
    EXPECT_EQ(paged.height, 120);
    EXPECT_TRUE(paged.boxes.empty());

    column.height = 90;
    spec.content_top = 24;
    spec.content_bottom = 0;
    EXPECT_THAT(page_ends(), ElementsAre(66));
}

TEST_F(Paginator, ACrossingLineMovesOnAndTakesItsHeadingsAlong)
{
    lines({12, 104});
    EXPECT_THAT(page_ends(), ElementsAre(92, 180));

    lines({84}, FontRole::heading);
    EXPECT_THAT(page_ends(), ElementsAre(72, 172));

    lines({64, 44, 28}, FontRole::heading);
    EXPECT_THAT(page_ends(), ElementsAre(32, 132)) << "the topmost heading would leave the page too empty";
}

TEST_F(Paginator, ACrossingPictureStartsTheNextPageEvenFromTheUpperHalf)
{
    lines({12});
    column.images = {{.y = 30, .w = 50, .h = 80}};
    EXPECT_THAT(page_ends(), ElementsAre(30, 130));
    EXPECT_EQ(paged.images[0].y, 130);
}

TEST_F(Paginator, ATallPictureIsShrunkAroundItsMiddle)
{
    column.images = {{.x = 100, .w = 400, .h = 184}};
    page_ends();
    const PositionedImage& picture = paged.images[0];
    EXPECT_THAT((std::array{picture.x, picture.y, picture.w, picture.h}), ElementsAre(200, 10, 200, 92));
}

TEST_F(Paginator, AFixedPageStartsAPageButNeverLeavesAnEmptyOne)
{
    lines({12});
    column.images = {{.y = 0, .h = 30, .page_width = 9}, {.y = 60, .h = 10, .page_width = 9}};
    EXPECT_THAT(page_ends(), ElementsAre(60, 160));
}

TEST_F(Paginator, PagesStandInSpreadsWithTheirShareOfEachBox)
{
    spec.columns = 2;
    spec.column_pitch = 300;
    spec.content_bottom = 300;
    lines({12, 52, 216});
    column.images = {{.y = 104, .w = 10, .h = 90}};
    column.quote_bars = {{7, 5, 50, 3, 170}};
    column.links = {"https://kept.org"};
    page_ends();

    EXPECT_THAT(map.pages, ElementsAre(FieldsAre(0, 100, 0), FieldsAre(100, 200, 0), FieldsAre(200, 300, 2)));
    EXPECT_EQ(paged.height, 240);
    EXPECT_EQ(paged.images[0].x, 300);
    EXPECT_THAT(glyphs_in_band(paged, {146, 146}), ElementsAre(2));
    EXPECT_THAT(paged.quote_bars, ElementsAre(LayoutBox{7, 5, 60, 3, 50}, LayoutBox{7, 305, 10, 3, 100},
                                              LayoutBox{7, 5, 130, 3, 20}));
    EXPECT_EQ(paged.links, column.links);
}

}  // namespace
}  // namespace quorvel
