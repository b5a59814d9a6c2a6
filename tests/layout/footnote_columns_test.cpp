#include <gmock/gmock.h>

#include "layout/footnote_columns.h"
#include "layout/layout_engine.h"
#include "support/software_canvas.h"

namespace quorvel {
namespace {

class FootnoteStripColumns : public testing::Test {
protected:
    /// A strip of one-line notes under a text column of this width, in a font of 16 pixels.
    FootnoteColumns strip_of(int notes, double text_width)
    {
        Document doc;
        doc.create(NodeKind::Doc);
        std::vector<std::string> keys;
        for (int i = 0; i < notes; ++i) {
            const NodeId note = doc.create(NodeKind::Footnote, doc.root);
            doc.edit(note).set_label(keys.emplace_back(std::to_string(i)));
            doc.append_text(note, "a");
        }
        return build_footnote_columns(engine, doc, keys,
                                      {.view_width = text_width + 2 * engine.settings.min_margin});
    }

    test::SoftwareCanvas canvas{1, 1};
    LayoutEngine engine{canvas.fonts(), nullptr};
};

TEST_F(FootnoteStripColumns, AreAsManyAsStayReadableAndHaveANote)
{
    const struct {
        int notes;
        double text_width;
        std::size_t count;
        double width;
    } cases[] = {{2, 600, 1, 600}, {2, 608, 2, 288}, {1, 2000, 1, 2000}, {20, 6160, 6, 1000}, {3, 10, 1, 40}};
    for (const auto& [notes, text_width, count, width] : cases) {
        const FootnoteColumns strip = strip_of(notes, text_width);
        EXPECT_EQ(strip.columns.size(), count) << text_width;
        EXPECT_EQ(strip.column_width, width) << text_width;
    }
    EXPECT_EQ(engine.settings, LayoutSettings{});
}

TEST_F(FootnoteStripColumns, TheStripGrowsOnlyWhenAColumnGainsANote)
{
    FootnoteColumns strip = strip_of(4, 608);
    const std::vector<OverlayNote>& notes = strip.notes;
    const double one = notes[0].bottom - notes[0].top + 2 * strip.pad;
    const double two = notes[1].bottom - notes[0].top + 2 * strip.pad;
    ASSERT_GT(two, one + 10);
    EXPECT_THAT(strip.strip_heights,
                testing::Pointwise(testing::DoubleNear(0.01), {0.0, one, one, two, two}));
    EXPECT_THAT(strip.columns.at(1), testing::FieldsAre(2, 32 + 288 + 32, notes[2].top, testing::_));

    arrange_columns(strip, 0);
    EXPECT_TRUE(strip.columns.empty());
    arrange_columns(strip, 9);
    EXPECT_EQ(strip.shown, 4);
}

}  // namespace
}  // namespace quorvel
