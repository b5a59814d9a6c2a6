/*
 * Checks the lookups that place a caret in laid-out text and move it between lines, on small pages
 * whose positions can be worked out by hand. The typewriter sets letters ten apart and lines
 * twenty apart, so an expected caret follows from the typed text. Some tests then write to the
 * layout's vectors directly, which leaves the index behind the glyphs, and the lookups must still
 * answer.
 */
#include <gmock/gmock.h>

#include "layout/caret_geometry.h"
#include "layout/glyph_index.h"
#include "layout/typewriter.h"
#include "layout/vertical_motion.h"

namespace quorvel {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;

TEST(GlyphIndex, ABandHoldsTheSameGlyphsWithAFreshOrAStaleIndex)
{
    test::Typewriter page;
    page.type(60, "a");
    page.type(20, "b\nc\nd\ne");
    // Glyph 0 lies at 60, b and its line break at 20, c at 40, d at 60 and e at 80. Glyphs at one
    // height keep their index order, so 0 comes just before 5.
    EXPECT_THAT(page.layout.glyph_order, ElementsAre(1, 2, 3, 4, 0, 5, 6, 7));
    // Both ends of the band count, and the answer comes in index order rather than by height.
    EXPECT_THAT(glyphs_in_band(page.layout, {40, 60}), ElementsAre(0, 3, 4, 5, 6));
    EXPECT_THAT(glyphs_in_band(page.layout, {60, 40}), ElementsAre());

    // Glyph 8 goes in after the order was made, which still lists eight glyphs, so the lookups
    // have to find it without the index.
    page.layout.glyphs.push_back({.y = 50, .node = 9});
    EXPECT_THAT(glyphs_in_band(page.layout, {40, 60}), ElementsAre(0, 3, 4, 5, 6, 8));
    EXPECT_THAT(glyphs_of_node(page.layout, 9), ElementsAre(FieldsAre(9, 8, 9)));
}

TEST(CaretGeometry, FallsBackFromGlyphsToLineStartsToTheBox)
{
    test::Typewriter page;
    const NodeId text = page.type(100, "abc");
    const NodeId empty = page.type(0, {});
    // The later start is listed first, so the lookup cannot stop at the first entry. Offset 7
    // needs the start at 6, and 880 less the scroll of 30 gives 850; span 1 lies past both, so the
    // start at 9 answers with 870.
    page.layout.line_starts = {{text, 0, 9, 5, 900}, {text, 0, 6, 5, 880}};
    page.layout.boxes = {{empty, 7, 200, 50, 20}};
    // This bullet has the default node, as the empty caret below has, and must not be taken for
    // that caret's glyph.
    page.layout.glyphs.push_back({.code_point = U'•'});
    const auto at = [&](Caret caret) { return caret_screen_pos(page.layout, caret, 30, 20); };

    EXPECT_THAT(at({text, 0, 1}), FieldsAre(10, 70, 20, true));
    // No glyph stands at offset 3, so the caret takes the right edge of c.
    EXPECT_THAT(at({text, 0, 3}), FieldsAre(30, 70, 20, true));
    EXPECT_THAT(at({text, 0, 7}), FieldsAre(5, 850, 20, true));
    EXPECT_THAT(at({text, 1, 0}), FieldsAre(5, 870, 20, true));
    EXPECT_THAT(at({empty, 0, 0}), FieldsAre(7, 185, 20, true));
    EXPECT_FALSE(at({99, 0, 0}).valid);
    EXPECT_FALSE(at({}).valid);
}

TEST(CaretGeometry, LineStartsFoundByHalvingAreThoseThatReadingThemAllFinds)
{
    // Two paragraphs' lines before the band, a third node between them, and one whose places fall, as
    // nothing lays out but a reader may write.
    LayoutResult layout;
    for (std::uint32_t line = 0; line < 40; ++line)
        layout.line_starts.push_back({1, line / 20, line % 20 * 7, 0, 10.0 * line});
    layout.line_starts.push_back({3, 0, 0, 0, 500});
    for (std::uint32_t line = 0; line < 30; ++line)
        layout.line_starts.push_back({2, 0, line * 5, 0, 600.0 + 10 * line});
    layout.line_starts.push_back({1, 2, 4, 0, 1000});
    layout.line_starts.push_back({1, 2, 0, 0, 1010});
    // The copy has to be taken before indexing, or it would carry the runs too and both lookups
    // would go the same way.
    LayoutResult unindexed = layout;
    index_glyphs(layout);
    ASSERT_GT(layout.line_start_runs.size(), 3u);
    ASSERT_TRUE(unindexed.line_start_runs.empty());

    // Node 4 has no lines, span 3 lies past every span, and the offsets run beyond the last
    // starts, 133 and 145, so misses and overruns are compared too.
    for (const NodeId node : {NodeId{1}, NodeId{2}, NodeId{3}, NodeId{4}})
        for (std::uint32_t span = 0; span < 4; ++span)
            for (std::uint32_t offset = 0; offset < 160; ++offset) {
                const Caret caret{node, span, offset};
                const auto halved = line_start_at_or_before(layout, caret);
                const auto read = line_start_at_or_before(unindexed, caret);
                ASSERT_EQ(halved.has_value(), read.has_value()) << node << " " << span << " " << offset;
                if (halved) {
                    EXPECT_EQ(std::tie(halved->node, halved->span, halved->offset, halved->y),
                              std::tie(read->node, read->span, read->offset, read->y))
                        << node << " " << span << " " << offset;
                }
            }
}

TEST(CaretGeometry, TheNearestCaretIsOnTheNearestLineHoweverFar)
{
    test::Typewriter page;
    EXPECT_FALSE(nearest_caret(page.layout, 0, 0));
    const NodeId top = page.type(20, "abcdef");
    const NodeId bottom = page.type(90'000, "g");
    // From 44'000 the top line is 43'980 away and the bottom one 46'000; from 46'000 the bottom
    // one is nearer, 44'000 against 45'980. Across, 38 is closest to 40, the place before e.
    EXPECT_EQ(nearest_caret(page.layout, 38, 44'000), (Caret{top, 0, 4}));
    EXPECT_EQ(nearest_caret(page.layout, 38, 46'000), (Caret{bottom, 0, 0}));
}

TEST(VerticalMotion, KeepsTheGoalAcrossShortLinesAndStopsAtTheEnds)
{
    test::Typewriter page;
    const NodeId first = page.type(20, "abcde\nf");
    const NodeId second = page.type(5000, "ghijk");
    // The bullet lies between the line of f and the second paragraph but belongs to no node, so
    // moving down has to pass over it.
    page.layout.glyphs.push_back({.code_point = U'•', .x = 30, .y = 60});

    Caret caret{first, 0, 3};
    EXPECT_FALSE(move_vertical(page.layout, caret, 30, VerticalDirection::Up));
    // The goal of 30 is handed in at each step, so stopping before f, at the left edge, does not
    // pull the next caret left: ghijk is entered at offset 3.
    for (Caret expected : {Caret{first, 0, 6}, Caret{second, 0, 3}}) {
        EXPECT_TRUE(move_vertical(page.layout, caret, 30, VerticalDirection::Down));
        EXPECT_EQ(caret, expected);
    }
    EXPECT_FALSE(move_vertical(page.layout, caret, 30, VerticalDirection::Down));
    EXPECT_TRUE(move_vertical(page.layout, caret, 30, VerticalDirection::Up) &&
                move_vertical(page.layout, caret, 30, VerticalDirection::Up));
    EXPECT_EQ(caret, (Caret{first, 0, 3}));
}

}  // namespace
}  // namespace quorvel
