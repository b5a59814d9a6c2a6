#include <cstddef>
#include <random>
#include <string>
#include <string_view>

#include "layout/tables/cell_measurement.h"
#include "pass_fixture.h"

namespace quorvel {
namespace {

/// Cells measured alone, as a table's plan measures them.
using CellMeasures = PassFixture;

TEST_F(CellMeasures, TellTheNarrowestWidthOfOneLineOfTextAsMeasuringItThereWould)
{
    // Runs of every kind and font, spaces before, between and after words, tabs and line breaks, numbers,
    // letters that lean over their neighbours, and words long enough to be cut; a cell whose natural
    // measure is one line tells its narrowest width with every word whole without being measured there.
    constexpr std::string_view kPieces[] = {"a",
                                            "word",
                                            "longer words",
                                            "  ",
                                            " two  spaces ",
                                            "\t",
                                            "tab\tin",
                                            "1,250",
                                            "x\u00a0y",
                                            "caf\u00e9",
                                            "W",
                                            "a-b/c",
                                            "fij ffl",
                                            "line\nbreak",
                                            "Typo",
                                            "AVAVA",
                                            "\u05e9\u05dc\u05d5\u05dd",
                                            "an address://example.org/long/path/of/many/parts"};
    constexpr InlineKind kKinds[] = {InlineKind::Text, InlineKind::Strong, InlineKind::Em,
                                     InlineKind::Code, InlineKind::Link,   InlineKind::Strike};
    std::mt19937 random(11);
    flow::AlikeCells alike;
    std::size_t told = 0;
    constexpr int kCells = 600;
    for (int index = 0; index < kCells; ++index) {
        const NodeId cell = add(root, NodeKind::Cell);
        doc.edit(cell).level = static_cast<int>(random() % 2);
        std::string text;
        for (std::uint32_t run = 0, runs = 1 + random() % 4; run < runs; ++run) {
            const std::string_view piece = kPieces[random() % std::size(kPieces)];
            const InlineKind kind = kKinds[random() % std::size(kKinds)];
            InlineSpan& span = doc.append_text(cell, piece, kind);
            if (kind == InlineKind::Link)
                span.set_href("https://example.org/");
            span.marks = static_cast<Marks>(random() % 8);
            text += piece;
        }
        const flow::CellMeasure natural = flow::measure_cell(pass, cell, 560, alike);
        if (natural.narrowest < 0)
            continue;
        ++told;
        EXPECT_EQ(natural.narrowest, flow::narrowest_width(pass, cell, flow::WordCuts::None, alike)) << text;
    }
    // Most cells are one line at that width, and tell it.
    EXPECT_GT(told, kCells / 2);
}

TEST_F(CellMeasures, ReadTheGlyphsOfTheirOwnTextAsFarAsTheGlyphsThemselvesReach)
{
    // A cell of its own text is measured from the glyphs that it would set, without making them; one that
    // names a style, which changes nothing here, is measured from its glyphs. Both read alike: lines of
    // words, numbers, tabs and breaks, and words cut across many lines, or so long that the places of their
    // glyphs, which are floats, no longer hold the sums of their widths.
    std::mt19937 random(5);
    const auto identifier = [&](std::size_t letters) {
        std::string text;
        while (text.size() < letters)
            text += static_cast<char>(random() % 3 == 0 ? 'A' + random() % 26 : 'a' + random() % 26);
        return text;
    };
    const std::string texts[] = {"a word",
                                 "1,250.75",
                                 "two  spaces",
                                 "tab\tin",
                                 "line\nbreak and more words than fit on one line of a narrow cell",
                                 "caf\u00e9 \u05e9\u05dc\u05d5\u05dd",
                                 identifier(60),
                                 "words and " + identifier(3'000),
                                 identifier(50'000),
                                 identifier(50'000) + " " + identifier(40)};
    for (const std::string& text : texts) {
        const NodeId own = add(root, NodeKind::Cell, text);
        const NodeId styled = add(root, NodeKind::Cell, text);
        doc.edit(styled).set_style(SharedString("no-such-variant"));
        for (const double width : {560.0, 120.0, 1.0}) {
            SCOPED_TRACE(text.substr(0, 40) + " at " + std::to_string(width));
            flow::AlikeCells alike;
            const flow::CellMeasure read = flow::measure_cell(pass, own, width, alike);
            const flow::CellMeasure set = flow::measure_cell(pass, styled, width, alike);
            EXPECT_EQ(read.width, set.width);
            EXPECT_EQ(read.height, set.height);
            EXPECT_EQ(read.baseline, set.baseline);
            EXPECT_EQ(read.one_line, set.one_line);
            EXPECT_EQ(read.anchor, set.anchor);
            EXPECT_EQ(read.right_part, set.right_part);
            EXPECT_EQ(read.breaks.least, set.breaks.least);
            EXPECT_EQ(read.breaks.beyond, set.breaks.beyond);
        }
        // Its narrowest forms, found from its characters where they tell them, as its glyphs are set there.
        for (const flow::WordCuts cuts : {flow::WordCuts::LongOnes, flow::WordCuts::None}) {
            flow::AlikeCells alike;
            EXPECT_EQ(flow::narrowest_width(pass, own, cuts, alike),
                      flow::narrowest_width(pass, styled, cuts, alike, flow::Wanted::All))
                << text.substr(0, 40) << (cuts == flow::WordCuts::LongOnes ? ", long words cut" : "");
        }
        // And those read beside its natural measure, a window of characters at a time, alike.
        flow::AlikeCells alike;
        const flow::CellMeasure natural = flow::measure_cell(pass, own, 560, alike);
        if (natural.narrowest >= 0) {
            EXPECT_EQ(natural.narrowest,
                      flow::narrowest_width(pass, styled, flow::WordCuts::None, alike, flow::Wanted::All))
                << text.substr(0, 40);
        }
        if (natural.cut_width) {
            EXPECT_EQ(*natural.cut_width,
                      flow::narrowest_width(pass, styled, flow::WordCuts::LongOnes, alike, flow::Wanted::All))
                << text.substr(0, 40) << ", long words cut";
        }
    }
}

}  // namespace
}  // namespace quorvel
