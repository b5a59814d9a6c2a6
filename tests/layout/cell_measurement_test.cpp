#include <cstddef>
#include <random>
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

}  // namespace
}  // namespace quorvel
