/*
 * Checks in exact coordinates where the layout engine puts pictures, floats, asides and collection
 * tiles. A test builds a small document under root, writing real bitmaps where their size matters,
 * and calls lay_out at some width. That call refreshes result, which expect_picture and the box
 * and text helpers read, so a change to the document, request or settings shows after the next
 * lay_out.
 */
#include <array>
#include <string>
#include <tuple>

#include "engine_fixture.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

using enum NodeKind;
using testing::DoubleNear;
using testing::ElementsAre;

class Pictures : public EngineFixture {
protected:
    Pictures() { request.base_path = dir.path(); }

    NodeId add_image(NodeId parent, std::string src)
    {
        const NodeId id = add(parent, NodeKind::Image);
        doc.edit(id).set_src(std::move(src));
        return id;
    }

    NodeId add_image(NodeId parent, int width, int height)
    {
        // The id that add is about to hand out names the file, so two pictures of one test don't
        // share a bitmap.
        const std::string name = std::to_string(doc.next_id()) + ".bmp";
        test::SoftwareCanvas(width, height).save(dir.path(name));
        return add_image(parent, name);
    }

    void expect_picture(std::size_t index, double x, double y, double w, double h) const
    {
        // at() throws if the layout has fewer pictures, which fails the test instead of reading
        // past the end.
        const PositionedImage& image = result.images.at(index);
        const auto near = [](double value) { return DoubleNear(value, 0.01); };
        EXPECT_THAT((std::array{image.x, image.y, image.w, image.h}),
                    ElementsAre(near(x), near(y), near(w), near(h)));
    }

    test::TempDir dir;
};

TEST_F(Pictures, AloneAreCentredWithinTheirLimitsOrLeaveAPlaceholder)
{
    const NodeId tall = add_image(root, 400, 600);
    const NodeId missing = add_image(root, "missing.png");
    const NodeId awaited = add_image(root, "https://example.org/awaited.png");
    const NodeId page = add(root, Page);
    doc.edit(page).set_width(2);
    doc.edit(page).set_height(3);
    for (const auto& [id, x, w, h] : {std::tuple{tall, 140, 320, 480},
                                      {missing, 120, 360, 120},
                                      {awaited, 140, 320, 180},
                                      {page, 0, 600, 900}}) {
        // The cut confines the layout to one block, so its picture is number 0 at y 0 despite the
        // blocks before it. The tall one shrinks from 400 by 600 to 320 by 480 and starts at (600
        // - 320) / 2 = 140.
        request.cut = id;
        lay_out();
        expect_picture(0, x, 0, w, h);
    }

    // Unlike the missing file above, a download known to have failed keeps no place.
    request.cut = add_image(root, "https://example.org/failed.png");
    images.remote_done("https://example.org/failed.png", false, "gone");
    EXPECT_TRUE(lay_out().images.empty());
}

TEST_F(Pictures, InARunShareRowsAtOneHeight)
{
    add_image(root, 800, 600);
    add_image(root, 400, 600);
    add_image(root, 800, 600);
    lay_out(1000);
    ASSERT_EQ(result.images.size(), 3u);
    // At 450 high the first two take 600 + 24 + 300 = 924 of 1000, leaving 38 on either side. The
    // third doesn't fit beside them, so it starts a row at 450 + 24.
    expect_picture(0, 38, 0, 600, 450);
    expect_picture(1, 662, 0, 300, 450);
    expect_picture(2, 200, 474, 600, 450);
}

TEST_F(Pictures, FloatBesideTextThatFindsRoomAndAboveBlocksThatNeedItAll)
{
    doc.edit(add_image(root, 100, 200)).set_float_side("right");
    const NodeId figure = add(root, Figure);
    doc.edit(figure).set_float_side("left");
    add_image(figure, 120, 300);
    const NodeId text = add(root, Paragraph, repeated("word ", 20));
    const NodeId item = add(root, ListItem, "item");
    const NodeId rule = add(root, Rule);
    lay_out();
    expect_picture(0, 500, 0, 100, 200);
    expect_picture(1, 0, 0, 120, 300);
    // Text keeps 16 clear of either float: 120 + 16 = 136 and 500 - 16 = 484.
    EXPECT_EQ(text_left(text), 136);
    EXPECT_LE(text_right(text), 484);
    EXPECT_EQ(text_left(kNoNode), 136);
    EXPECT_EQ(text_left(item), 136 + 28);
    EXPECT_EQ(box(rule).y, bottom(figure));

    // At a width of 288 too little room is left beside the floats, so the text starts below the
    // taller one.
    lay_out(18 * 16);
    EXPECT_GE(box(text).y, bottom(figure));
}

TEST_F(Pictures, FloatsOfOneSideStackAndABlockClearsThemAll)
{
    for (int count = 0; count < 2; ++count)
        doc.edit(add_image(root, 100, 200)).set_float_side("left");
    const NodeId code = add(root, CodeBlock, "x");
    lay_out();
    // A float leaves 14 below it: 200 + 14 = 214, then 214 + 200 + 14 = 428 for the code block.
    expect_picture(1, 0, 214, 100, 200);
    EXPECT_EQ(box(code).y, 428);
}

TEST_F(Pictures, AsidesGoToTheMarginThenFloatThenJoinTheFlowAsRoomShrinks)
{
    const NodeId first = add(root, Aside);
    const NodeId note = add(first, Paragraph, "note");
    const NodeId second = add(root, Aside);
    const NodeId text = add(root, Paragraph, "text");
    engine.settings.margin_fraction = 0.25;
    lay_out(1200);
    EXPECT_EQ(box(first).x, 920);
    EXPECT_EQ(box(second).y, bottom(first) + 10);
    EXPECT_EQ(box(text).y, 0);
    EXPECT_EQ(glyphs(note)[0].role, FontRole::small);
    EXPECT_EQ(glyphs(note)[0].color, engine.style().of(BlockRole::Aside).color);

    engine.settings.margin_fraction = 0;
    lay_out(600);
    EXPECT_EQ(box(first).x, 360);
    EXPECT_EQ(box(text).y, 0);
    // The text is one short line, so the height must reach past the floats.
    EXPECT_GT(result.height, bottom(second));
    lay_out(250);
    EXPECT_EQ(box(first).w, 250);
    EXPECT_GT(box(text).y, bottom(second));
}

TEST_F(Pictures, OfACollectionAreTilesInTheChosenOrder)
{
    const NodeId collection = add(root, Collection);
    for (const char* src : {"a/banana.png", "b\\Apple.png", "date.png", "cherry.png", "elder.png"})
        doc.edit(add_image(collection, src)).set_alt("label");
    lay_out(800);
    // Four tiles fill a row: 4 * 191 + 3 * 12 = 800. The fifth wraps below the first, whose id is
    // collection + 1 because ids are handed out in order.
    expect_picture(1, 203, 0, 191, 160);
    EXPECT_EQ(result.images[1].thumb, 191);
    EXPECT_EQ(result.images[1].owner, collection);
    expect_picture(4, 0, bottom(collection + 1) + 12, 191, 160);
    EXPECT_NEAR(text_left(kNoNode), (191 - font(FontRole::italic).measure("label")) / 2.0, 1);

    const CollectionViews views{{collection, {CollectionMode::List, CollectionSort::Name}}};
    request.collection_views = &views;
    lay_out(800);
    expect_picture(1, 0, 92, 80, 80);
    // Names are compared without their folders, behind either slash; by whole path a/banana.png
    // would come first.
    EXPECT_EQ(result.images[0].src, "b\\Apple.png");
    EXPECT_EQ(text_left(kNoNode), 92);
    EXPECT_EQ(collection_items(doc, collection, CollectionSort::NameDescending)[0].src, "elder.png");
}

}  // namespace
}  // namespace quorvel
