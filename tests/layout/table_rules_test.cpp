#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "engine_fixture.h"
#include "layout/renderer.h"
#include "style/doc_style.h"

namespace quorvel {
namespace {

using enum NodeKind;

/// The rules of a table, drawn where the rules of a table seen through would be drawn one by one.
class TableRules : public EngineFixture, public testing::WithParamInterface<std::uint64_t> {
protected:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 160;
    static constexpr std::size_t kColumns[] = {3, 40, 700, 5000};

    TableRules()
    {
        seen_through.of(BlockRole::Table).border.a = Rgba::kOpaque - 1;
        draw_style.of(BlockRole::Table).border = {40, 40, 40};
        renderer.set_style(&draw_style);
    }

    /// Rows of seeded cells, some of them spanning columns or rows, the first perhaps of header cells.
    void fill()
    {
        std::mt19937_64 random(GetParam());
        const auto below = [&](std::uint64_t bound) { return random() % bound; };
        const std::size_t columns = kColumns[GetParam() % std::size(kColumns)];
        const std::size_t rows = 1 + below(4);
        const bool head = below(2) == 0;
        for (std::size_t row = 0; row < rows; ++row) {
            const NodeId tr = add(table, Row);
            for (std::size_t col = 0; col < columns;) {
                const NodeId cell =
                    add(tr, Cell, std::string(1 + below(9), 'a' + static_cast<char>(below(26))));
                if (row == 0 && head)
                    doc.edit(cell).level = 1;
                const std::size_t span = below(6) == 0 ? 2 + below(std::min<std::size_t>(columns, 40)) : 1;
                doc.edit(cell).set_colspan(static_cast<std::uint32_t>(span));
                if (below(9) == 0 && row + 1 < rows)
                    doc.edit(cell).set_rowspan(2);
                col += span;
            }
        }
    }

    std::vector<LayoutBox> rules_laid_out(const DocStyle& style, double width)
    {
        engine.set_style(&style);
        request.viewport = {};
        lay_out(width);
        return {result.table_rules.begin(), result.table_rules.end()};
    }

    /// The frame that the rules alone make, seen from `scroll`, moved right by `x_offset`.
    std::vector<Rgba> frame_of(const std::vector<LayoutBox>& rules, double scroll, float x_offset)
    {
        LayoutResult only_rules;
        only_rules.table_rules = rules;
        sheet.clear();
        renderer.draw(only_rules, scroll, x_offset);
        std::vector<Rgba> pixels;
        pixels.reserve(static_cast<std::size_t>(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels.push_back(sheet.pixel(x, y));
        return pixels;
    }

    const NodeId table = add(root, Table);
    const DocStyle opaque = default_style();
    DocStyle seen_through = default_style();
    DocStyle draw_style = default_style();
    test::SoftwareCanvas sheet{kWidth, kHeight};
    Renderer renderer{sheet.renderer(), sheet.fonts(), nullptr};
};

// Where a table is squeezed to less than a pixel a column, dozens of its rules fall on one pixel: those are
// left out of the layout, and what is drawn is what every one of them drawn in turn shows.
TEST_P(TableRules, LeaveOutOnlyRulesThatFillThePixelsOfTheOneBefore)
{
    fill();
    const std::size_t columns = kColumns[GetParam() % std::size(kColumns)];
    for (const double width : {600.0, 437.3}) {
        const std::vector<LayoutBox> every_one = rules_laid_out(seen_through, width);
        const std::vector<LayoutBox> drawn = rules_laid_out(opaque, width);
        const std::string name = std::to_string(columns) + " columns at " + std::to_string(width);
        if (columns * 2 < width) {
            EXPECT_EQ(drawn, every_one) << name;
        } else if (columns > width) {
            EXPECT_LT(drawn.size(), every_one.size()) << name;
        }
        const double row_top = box(doc.get(table).children.back()).y;
        for (const double scroll : {0.0, 0.37, -6.5, row_top, row_top - 0.1}) {
            for (const float x_offset : {0.0F, 3.0F, 25.0F}) {
                const std::string where = name + ", scrolled to " + std::to_string(scroll) + ", moved by " +
                                          std::to_string(x_offset);
                EXPECT_EQ(frame_of(drawn, scroll, x_offset), frame_of(every_one, scroll, x_offset)) << where;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeded, TableRules, testing::Range<std::uint64_t>(0, 8));

}  // namespace
}  // namespace quorvel
