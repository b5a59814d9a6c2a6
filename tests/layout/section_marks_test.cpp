#include <tuple>

#include <gtest/gtest.h>

#include "layout/glyph_runs.h"
#include "layout/section_marks.h"

namespace quorvel {
namespace {

TEST(SectionMarks, EstimatesWhatHasNoBoxAndStopsAtFolds)
{
    Document doc;
    const NodeId root = doc.create(NodeKind::Doc);
    const NodeId outer = doc.create(NodeKind::Section, root);
    doc.edit(doc.create(NodeKind::Heading, outer)).level = 12;
    const NodeId inner = doc.create(NodeKind::Section, outer);
    const NodeId text = doc.create(NodeKind::Paragraph, inner);
    const NodeId loose = doc.create(NodeKind::NumberedHeading, root);
    LayoutResult layout;
    layout.boxes = {{outer, 0, 100, 50, 300}, {loose, 0, 400, 50, 20}};

    NodePositions positions;
    const std::vector<SectionMark> all{{100, 8}, {120, 2}, {400, 1}};
    EXPECT_EQ(build_section_marks(doc, layout, {.line_height = 20}, &positions), all);
    EXPECT_EQ(positions.at(text), 120);

    const std::unordered_set<NodeId> folded{outer};
    const std::vector<SectionMark> shown{{100, 8}, {400, 1}};
    EXPECT_EQ(build_section_marks(doc, layout, {.folded_sections = &folded}), shown);
}

TEST(GlyphRuns, EndAtALineEndAndAtAGlyphThatFailsTheTest)
{
    LayoutResult layout;
    for (auto [code_point, x, y] :
         {std::tuple{U'a', 0.f, 20.f}, {U'a', 10, 20}, {U'-', 20, 20}, {U'a', 30, 20}, {U'a', 0, 40}})
        layout.glyphs.push_back({.code_point = code_point, .x = x, .y = y, .advance = 10});
    const GlyphExtent extents[] = {{12, 4}};

    const auto runs = glyph_runs(layout, {}, extents,
                                 [](const PositionedGlyph& glyph) { return glyph.code_point == U'a'; });
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].right, 20);
    EXPECT_EQ(runs[1].left, 30);
    EXPECT_EQ(runs[2].top, 28);
}

}  // namespace
}  // namespace quorvel
