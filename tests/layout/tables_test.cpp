#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "engine_fixture.h"
#include "layout/handles.h"

namespace quorvel {
namespace {

using enum NodeKind;

class Tables : public EngineFixture {
protected:
    std::vector<NodeId> add_row(std::initializer_list<std::string_view> texts, int level = 0)
    {
        const NodeId row = add(table, Row);
        std::vector<NodeId> cells;
        for (std::string_view text : texts) {
            cells.push_back(add(row, Cell, text));
            doc.edit(cells.back()).level = level;
        }
        return cells;
    }

    float width() const { return box(doc.get(table).children.back()).w; }

    const NodeId table = add(root, Table);
};

TEST_F(Tables, TakeTheirNaturalWidthUnlessGivenOne)
{
    const auto cells = add_row({"one two", "x"});
    doc.edit(table).align = "right";
    lay_out(800);
    EXPECT_EQ(box(cells[0]).w, font().measure("one two") + 2);
    EXPECT_FLOAT_EQ(box(cells[1]).x + box(cells[1]).w + 6, 800);
    for (const auto& [percent, expected] : {std::pair{50, 400}, {250, 800}}) {
        doc.edit(table).width = percent;
        lay_out(800);
        EXPECT_FLOAT_EQ(width(), expected);
    }
}

TEST_F(Tables, SetTheParagraphsOfAHeaderCellInBoldAsItsOwnText)
{
    const auto head = add_row({"Bird", ""}, 1);
    const auto body = add_row({"", "4"});
    const NodeId inner_head = add(head[1], Paragraph, "Count");
    const NodeId inner_body = add(body[0], Paragraph, "Heron");
    lay_out();
    for (const auto& [node, role] : {std::pair{head[0], FontRole::bold},
                                     {inner_head, FontRole::bold},
                                     {inner_body, FontRole::regular},
                                     {body[1], FontRole::regular}}) {
        ASSERT_FALSE(glyphs(node).empty());
        for (const PositionedGlyph& glyph : glyphs(node))
            EXPECT_EQ(glyph.role, role) << shown(node);
    }
}

TEST_F(Tables, WrapLongCellsRatherThanCutTheWordsOfShortOnes)
{
    const std::string prose = repeated("many words ", 30);
    const auto cells = add_row({"Status", prose, prose});
    const auto below = add_row({"x"});
    lay_out(400);
    EXPECT_FLOAT_EQ(width(), 400);
    EXPECT_EQ(shown(cells[0]), "Status");
    EXPECT_LE(text_right(cells[1]), text_left(cells[2]) - 12);
    EXPECT_LT(glyphs(cells[2]).back().y, box(below[0]).y - 5);
}

TEST_F(Tables, CutWordsOnlyInTheColumnsThatCannotBeNarrowedOtherwise)
{
    const auto head = add_row({"package", "popcon", "size", "description"}, kHeaderCell);
    const auto body = add_row({"installation", "V:919, I:999", "5989", "notification tool"});
    lay_out(300);
    EXPECT_FLOAT_EQ(width(), 300);
    EXPECT_EQ(shown(head[1]), "popcon");
    EXPECT_EQ(shown(head[2]), "size");
    EXPECT_EQ(shown(body[2]), "5989");
    EXPECT_EQ(shown(body[1]), "V:919, |I:999");
}

TEST_F(Tables, CutALongWordOnlyWhereTheOtherColumnsCannotGiveItRoom)
{
    const std::string word = "unattended-upgrades-of-packages";
    const auto cells =
        add_row({word, "V:297, I:462", "301", repeated("an enhancement package for updates ", 4)});
    lay_out(600);
    EXPECT_EQ(shown(cells[0]), word);
    EXPECT_EQ(shown(cells[2]), "301");
    lay_out(200);
    EXPECT_THAT(shown(cells[0]), testing::HasSubstr("|")) << "too narrow for the word: it is cut";
}

TEST_F(Tables, CutTheLongWordsOfNoMoreColumnsThanTheWidthNeeds)
{
    const std::string shorter = "unattended-upgrades-of-packages";
    const std::string longer = "apt/apt-get/apt-cache/apt-mark/aptitude/dselect";
    const auto cells = add_row({shorter, longer, repeated("a description of the package ", 4)});
    lay_out(600);
    EXPECT_EQ(shown(cells[0]), shorter);
    EXPECT_THAT(shown(cells[1]), testing::HasSubstr("|"));
}

TEST_F(Tables, KeepShortColumnsOnOneLineWhileAWideOneCanWrap)
{
    const NodeId counts = add_row({"V:919, I:999", repeated("a description of the package ", 12)})[0];
    for (const float view : {600.0f, 1200.0f}) {
        lay_out(view);
        EXPECT_EQ(shown(counts), "V:919, I:999") << view;
        EXPECT_FLOAT_EQ(width(), view);
    }
}

TEST_F(Tables, AlignAColumnOfNumbersOnTheDecimalPoint)
{
    doc.edit(table).cols = "r";
    const NodeId half = add_row({"12.5"})[0];
    const NodeId whole = add_row({"3"})[0];
    const NodeId large = add_row({"1,200.75"})[0];
    add_row({" "});
    lay_out();
    EXPECT_FLOAT_EQ(glyphs(half)[2].x, glyphs(large)[5].x);
    EXPECT_FLOAT_EQ(text_right(whole), glyphs(large)[5].x);
    EXPECT_EQ(shown(large), "1,200.75");

    add_row({"n/a"});
    lay_out();
    EXPECT_FLOAT_EQ(text_right(half), text_right(large));
}

TEST_F(Tables, RuleOffTheHeadAndLeaveSpanningCellsWhole)
{
    add_row({"a", "b"}, kHeaderCell);
    const auto body = add_row({"tall\ncell\nof\nmany\nlines", "x"});
    doc.edit(body[0]).rowspan = 2;
    doc.edit(body[1]).valign = "bottom";
    const NodeId last = add_row({"y"})[0];
    const NodeId wide = add_row({"a cell across both of the columns"})[0];
    doc.edit(wide).colspan = 2;
    lay_out();
    const auto rules_of_height = [&](float h) {
        return std::ranges::count(result.table_rules, h, &LayoutBox::h);
    };
    EXPECT_EQ(rules_of_height(2), 2);
    EXPECT_EQ(rules_of_height(1), 2 + 1 + 2);
    EXPECT_EQ(result.cell_fills.size(), 2u);
    EXPECT_THAT(shown(wide), testing::Not(testing::HasSubstr("|")));
    EXPECT_FLOAT_EQ(bottom(body[0]), bottom(last));
    EXPECT_GT(glyphs(body[1])[0].y, glyphs(body[0])[0].y + 10);
}

TEST_F(Tables, SeedWeightsThatKeepTheWidthsAndThenFollowThem)
{
    const auto cells = add_row({"short", "a good deal longer"});
    const float boundary = lay_out().column_handles.at(0).x;
    seed_table_weights(doc, result, table);
    EXPECT_FLOAT_EQ(doc.get(cells[0]).scale + doc.get(cells[1]).scale, 2);
    EXPECT_NEAR(lay_out().column_handles.at(0).x, boundary, 0.01);

    doc.edit(cells[0]).scale = 3;
    doc.edit(cells[1]).scale = 1;
    seed_table_weights(doc, result, table);
    lay_out();
    EXPECT_NEAR(result.column_handles.at(0).x, 0.75 * width(), 0.01);
}

TEST_F(Tables, FloatAtTheirOwnWidth)
{
    add_row({"a floated table"});
    doc.edit(table).float_side = "left";
    const NodeId text = add(root, Paragraph, "beside");
    lay_out();
    EXPECT_EQ(text_left(text), width() + 16);
    EXPECT_EQ(box(text).y, 0);
}

TEST_F(Tables, NestedDeeplyAreStillLaidOutAtOnce)
{
    NodeId inner = table;
    for (int depth = 0; depth < 60; ++depth) {
        const NodeId row = add(inner, Row);
        add(row, Cell, repeated("word ", 20));
        inner = add(add(row, Cell), Table);
    }
    const NodeId innermost = add(add(inner, Row), Cell, "x");
    lay_out();
    EXPECT_EQ(shown(innermost), "x");
}

}  // namespace
}  // namespace quorvel
