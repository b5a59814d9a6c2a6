#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "document/text_queries.h"
#include "engine_fixture.h"
#include "fixture_pass.h"
#include "foundation/huge_pages.h"
#include "import/format_choice.h"
#include "layout/boxes_level_with.h"
#include "layout/engine/pass.h"
#include "layout/engine/stop_check.h"
#include "layout/handles.h"
#include "layout/tables/cell_measurement.h"
#include "layout/tables/table_plan.h"
#include "layout/tables/table_planner.h"
#include "support/heap_figures.h"
#include "support/shaped_tables.h"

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

    double width() const { return box(doc.get(table).children.back()).w; }

    const NodeId table = add(root, Table);
};

TEST_F(Tables, TakeTheirNaturalWidthUnlessGivenOne)
{
    const auto cells = add_row({"one two", "x"});
    doc.edit(table).set_align("right");
    lay_out(800);
    EXPECT_EQ(box(cells[0]).w, font().measure("one two") + 2);
    EXPECT_FLOAT_EQ(box(cells[1]).x + box(cells[1]).w + 6, 800);
    for (const auto& [percent, expected] : {std::pair{50, 400}, {250, 800}}) {
        doc.edit(table).set_width(percent);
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

// A cell is measured without the colours of its runs, which no measure shows; where it is placed, each glyph
// takes its colour, in a cell's own text, in a paragraph of a cell and in a table inside a cell alike.
TEST_F(Tables, SetTheGlyphsOfTheirCellsInTheColoursOfTheirRuns)
{
    constexpr Rgba kText{20, 20, 160, 255};
    constexpr Rgba kCode{200, 20, 20, 255};
    constexpr Rgba kLink{20, 120, 20, 255};
    DocStyle style = default_style();
    style.color = kText;
    for (BlockStyle& block : style.blocks)
        block.color = kText;
    style.inlines[static_cast<std::size_t>(InlineKind::Code)].color = kCode;
    style.inlines[static_cast<std::size_t>(InlineKind::Link)].color = kLink;
    engine.set_style(&style);
    const auto add_runs = [&](NodeId node) {
        doc.append_text(node, "plain words ");
        doc.append_text(node, "code", InlineKind::Code);
        doc.append_text(node, " and ");
        doc.append_text(node, "a link", InlineKind::Link).set_href("https://example.org/");
    };
    const auto cells = add_row({"", "", ""});
    add_runs(cells[0]);
    const NodeId paragraph = add(cells[1], Paragraph);
    add_runs(paragraph);
    const NodeId inner = add(add(add(cells[2], Table), Row), Cell);
    add_runs(inner);
    // Wide enough that no cell wraps, and narrow enough that each is measured again in its column.
    for (const double view : {900.0, 160.0}) {
        lay_out(view);
        for (const NodeId node : {cells[0], paragraph, inner}) {
            const std::vector<PositionedGlyph> set = glyphs(node);
            ASSERT_FALSE(set.empty()) << view;
            for (const PositionedGlyph& glyph : set) {
                const Rgba expected = glyph.kind == InlineKind::Code   ? kCode
                                      : glyph.kind == InlineKind::Link ? kLink
                                                                       : kText;
                EXPECT_EQ(glyph.color, expected) << view << ": " << shown(node);
            }
        }
    }
}

// A cell whose text names a picture, by a bare address or a link whose text is one, shows it below the text
// and is measured with it, so that the row stands as tall as what it shows.
TEST_F(Tables, StandAsTallAsThePicturesThatTheirCellsName)
{
    engine.settings.auto_links = engine.settings.auto_images = true;
    const auto cells = add_row({"see https://example.org/a.png", "", "plain"});
    doc.append_text(cells[1], "https://example.org/b.png", InlineKind::Link)
        .set_href("https://example.org/b.png");
    const auto below = add_row({"x", "y", "z"});
    lay_out(800);
    for (const NodeId cell : {cells[0], cells[1]}) {
        const auto picture = std::ranges::find(result.images, cell, &PositionedImage::node);
        ASSERT_NE(picture, result.images.end()) << shown(cell);
        EXPECT_GT(picture->h, 0) << shown(cell);
        EXPECT_LE(picture->y + picture->h, box(below[0]).y) << shown(cell);
    }
    EXPECT_EQ(std::ranges::count(result.images, cells[2], &PositionedImage::node), 0);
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

TEST_F(Tables, SqueezeCellsOfTheirOwnTextAsThoughEachWereMeasuredAtItsNarrowest)
{
    // The second table holds the same texts in paragraphs, so that each of its cells is measured at its
    // narrowest; the first takes the narrowest width of a cell that cannot break a line from its natural one.
    const std::vector<std::vector<std::string_view>> rows = {
        {"two words", "a few more words", "", "1,200.75"},
        {"no\u00a0break", "line\nbreak", "x", "a b c d e f"},
    };
    std::vector<NodeId> own;
    std::vector<NodeId> in_paragraphs;
    const NodeId measured = add(root, Table);
    for (const std::vector<std::string_view>& texts : rows) {
        const NodeId row = add(table, Row);
        const NodeId measured_row = add(measured, Row);
        for (const std::string_view text : texts) {
            own.push_back(add(row, Cell, text));
            in_paragraphs.push_back(add(measured_row, Cell));
            add(in_paragraphs.back(), Paragraph, text);
        }
    }
    for (const double view : {150.0, 220.0, 300.0}) {
        lay_out(view);
        EXPECT_THAT(shown(own[1]), testing::HasSubstr("|")) << view << ": squeezed";
        for (std::size_t index = 0; index < own.size(); ++index)
            EXPECT_FLOAT_EQ(box(own[index]).w, box(in_paragraphs[index]).w)
                << view << ": " << shown(own[index]);
    }
}

TEST_F(Tables, SqueezeCellsOfManyKindsOfRunsAsThoughEachWereMeasuredAtItsNarrowest)
{
    // Cells of their own runs take their narrowest widths from their natural measure where it is one line;
    // the same runs in a paragraph of a cell are measured at their narrowest. Runs of other fonts and kinds,
    // spaces before, after and between words, tabs, numbers and words long enough to be cut, in widths that
    // squeeze the columns to their narrowest and beyond.
    constexpr std::string_view kPieces[] = {
        "a",     "word",     "longer words", "  ", " two  spaces ", "\t",
        "1,250", "x\u00a0y", "caf\u00e9",    "W",  "a-b/c",         "averyveryverylongwordthatmustbecut"};
    constexpr InlineKind kKinds[] = {InlineKind::Text, InlineKind::Strong, InlineKind::Em, InlineKind::Code,
                                     InlineKind::Link};
    std::mt19937 random(7);
    const NodeId measured = add(root, Table);
    std::vector<NodeId> own;
    std::vector<NodeId> in_paragraphs;
    for (int row = 0; row < 12; ++row) {
        const NodeId tr = add(table, Row);
        const NodeId measured_tr = add(measured, Row);
        for (int col = 0; col < 4; ++col) {
            own.push_back(add(tr, Cell));
            in_paragraphs.push_back(add(add(measured_tr, Cell), Paragraph));
            for (std::uint32_t run = 0, runs = 1 + random() % 3; run < runs; ++run) {
                const std::string_view text = kPieces[random() % std::size(kPieces)];
                const InlineKind kind = kKinds[random() % std::size(kKinds)];
                for (const NodeId cell : {own.back(), in_paragraphs.back()}) {
                    InlineSpan& span = doc.append_text(cell, text, kind);
                    if (kind == InlineKind::Link)
                        span.set_href("https://example.org/");
                }
            }
        }
    }
    for (const double view : {60.0, 150.0, 240.0, 400.0}) {
        lay_out(view);
        for (std::size_t index = 0; index < own.size(); ++index)
            EXPECT_FLOAT_EQ(box(own[index]).w, box(doc.get(in_paragraphs[index]).parent).w)
                << view << ": " << shown(own[index]);
    }
}

TEST_F(Tables, StandCellsSqueezedBelowTheirNarrowestCharacterAsTallAsMeasuredLineByLine)
{
    // Thousands of columns squeeze each below a pixel, or below its narrowest character, where every
    // character takes a line: such cells are as tall as their characters' count tells, as the same texts in
    // paragraphs of cells, which are laid out line by line, show. Seeded words, numbers, a word that a
    // wider column cuts, and runs of other fonts, in tables of 30 to 600 columns at several widths.
    constexpr std::string_view kWords[] = {"the",
                                           "harbour",
                                           "1234",
                                           "caf\u00e9",
                                           "i",
                                           "W",
                                           "l1l1",
                                           "a-b/c",
                                           "x\u00a0y",
                                           "understanding",
                                           "averyveryverylongwordthatawidercolumncuts"};
    constexpr InlineKind kKinds[] = {InlineKind::Text, InlineKind::Text, InlineKind::Strong, InlineKind::Em};
    for (const std::size_t columns : {30, 140, 600}) {
        const NodeId own_table = add(root, Table);
        const NodeId measured = add(root, Table);
        std::mt19937 random(static_cast<std::uint32_t>(columns));
        std::vector<NodeId> own_rows;
        std::vector<NodeId> measured_rows;
        std::vector<NodeId> own;
        std::vector<NodeId> in_paragraphs;
        for (int row = 0; row < 3; ++row) {
            own_rows.push_back(add(own_table, Row));
            measured_rows.push_back(add(measured, Row));
            for (std::size_t col = 0; col < columns; ++col) {
                own.push_back(add(own_rows.back(), Cell));
                in_paragraphs.push_back(add(add(measured_rows.back(), Cell), Paragraph));
                const InlineKind kind = kKinds[random() % std::size(kKinds)];
                for (std::uint32_t word = 0, words = 1 + random() % 3; word < words; ++word) {
                    const std::string text =
                        std::string(kWords[random() % std::size(kWords)]) + (word + 1 < words ? " " : "");
                    for (const NodeId cell : {own.back(), in_paragraphs.back()})
                        doc.append_text(cell, text, kind);
                }
            }
        }
        for (const double view : {300.0, 700.0}) {
            const std::string what = std::to_string(columns) + " columns at " + std::to_string(view);
            const std::size_t broken_before = engine.work().cells_broken_again;
            lay_out(view);
            for (std::size_t row = 0; row < own_rows.size(); ++row)
                EXPECT_EQ(box(own_rows[row]).h, box(measured_rows[row]).h) << what << ", row " << row;
            std::map<NodeId, std::vector<PositionedGlyph>> by_node;
            for (const PositionedGlyph& glyph : result.glyphs)
                by_node[glyph.node].push_back(glyph);
            const double drop = box(measured).y - box(own_table).y;
            for (std::size_t index = 0; index < own.size(); ++index) {
                const std::vector<PositionedGlyph>& mine = by_node[own[index]];
                const std::vector<PositionedGlyph>& theirs = by_node[in_paragraphs[index]];
                ASSERT_EQ(mine.size(), theirs.size()) << what << ": " << text_of(mine);
                for (std::size_t at = 0; at < mine.size(); ++at)
                    ASSERT_NEAR(mine[at].y + drop, theirs[at].y, 1e-6) << what << ": " << text_of(mine);
            }
            // Where every column is narrower than a character, the cells of their own text found their
            // heights from their characters, most of them without being laid out again in their rooms.
            if (columns >= 140) {
                EXPECT_GT(engine.work().cells_broken_again - broken_before, own.size() / 2) << what;
            }
        }
    }
}

TEST_F(Tables, SqueezeAFewCellsThatMayBreakALineAsTheyWouldAmongMany)
{
    // The columns' widths follow from their widest cells alone, which the rows added to the second table do
    // not change; but they are many that may break a line, and so are found otherwise.
    const std::string description = repeated("a long description ", 4);
    const std::vector<std::vector<std::string_view>> rows = {
        {"a few words", "1,200.75", "an entry"},
        {"x", description, "y"},
    };
    const NodeId many = add(root, Table);
    std::vector<NodeId> few_cells;
    std::vector<NodeId> many_cells;
    for (const std::vector<std::string_view>& texts : rows) {
        const NodeId row = add(table, Row);
        const NodeId many_row = add(many, Row);
        for (const std::string_view text : texts) {
            few_cells.push_back(add(row, Cell, text));
            many_cells.push_back(add(many_row, Cell, text));
        }
    }
    for (int row = 0; row < 4100; ++row) {
        const NodeId many_row = add(many, Row);
        for (const std::string_view text : {"a b", "1", "a b"})
            add(many_row, Cell, text);
    }
    for (const double view : {200.0, 400.0}) {
        lay_out(view);
        EXPECT_THAT(shown(few_cells[4]), testing::HasSubstr("|")) << view << ": squeezed";
        for (std::size_t index = 0; index < few_cells.size(); ++index)
            EXPECT_FLOAT_EQ(box(few_cells[index]).w, box(many_cells[index]).w) << view << ": " << index;
    }
}

TEST_F(Tables, KeepShortColumnsOnOneLineWhileAWideOneCanWrap)
{
    const NodeId counts = add_row({"V:919, I:999", repeated("a description of the package ", 12)})[0];
    for (const double view : {600.0, 1200.0}) {
        lay_out(view);
        EXPECT_EQ(shown(counts), "V:919, I:999") << view;
        EXPECT_FLOAT_EQ(width(), view);
    }
}

TEST_F(Tables, AlignAColumnOfNumbersOnTheDecimalPoint)
{
    doc.edit(table).set_cols("r");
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

TEST_F(Tables, CountACellAlignedOtherwiseInAColumnOfNumbersOnlyWhereItHoldsMoreThanBlanks)
{
    // Each table's column is of right-aligned numbers and one cell aligned left: one that holds text makes
    // the column one of text; one that holds only blanks has no say.
    struct Case {
        std::string_view left;
        bool numbers;
    };
    std::vector<std::pair<Case, std::pair<NodeId, NodeId>>> tables;
    for (const Case& with : {Case{"n/a", false}, Case{"  ", true}}) {
        const NodeId own = add(root, Table);
        doc.edit(own).set_cols("r");
        const NodeId half = add(add(own, Row), Cell, "12.5");
        const NodeId large = add(add(own, Row), Cell, "1,200.75");
        doc.edit(add(add(own, Row), Cell, with.left)).set_align("left");
        tables.push_back({with, {half, large}});
    }
    lay_out();
    for (const auto& [with, cells] : tables) {
        const auto [half, large] = cells;
        if (with.numbers)
            EXPECT_FLOAT_EQ(glyphs(half)[2].x, glyphs(large)[5].x) << "beside \"" << with.left << '"';
        else
            EXPECT_FLOAT_EQ(text_right(half), text_right(large)) << "beside \"" << with.left << '"';
    }
}

TEST_F(Tables, GiveACellThatReadsAsAnotherButIsSetOtherwiseARoomOfItsOwn)
{
    // Each table's first cell is plain; the second has the same text, set in another font or beside more.
    const std::string_view text = "iiii";
    const std::vector<std::pair<std::string_view, std::function<NodeId(NodeId)>>> variants = {
        {"a header cell", [&](NodeId cell) { return doc.edit(cell).level = kHeaderCell, cell; }},
        {"a strong run", [&](NodeId cell) { return doc.edit(cell).spans[0].marks = kMarkStrong, cell; }},
        {"a run of code", [&](NodeId cell) { return doc.edit(cell).spans[0].kind = InlineKind::Code, cell; }},
        {"a paragraph below", [&](NodeId cell) { return add(cell, Paragraph, "iiii iiii"); }},
    };
    std::vector<std::pair<NodeId, NodeId>> set_otherwise;
    for (const auto& [what, vary] : variants) {
        const NodeId own_table = add(root, Table);
        add(add(own_table, Row), Cell, text);
        const NodeId cell = add(add(own_table, Row), Cell, text);
        set_otherwise.emplace_back(cell, vary(cell));
    }
    lay_out();
    for (std::size_t index = 0; index < variants.size(); ++index) {
        const auto [cell, content] = set_otherwise[index];
        EXPECT_THAT(shown(content), testing::Not(testing::HasSubstr("|"))) << variants[index].first;
        EXPECT_LE(text_right(content), box(cell).x + box(cell).w) << variants[index].first;
    }
}

TEST_F(Tables, RuleOffTheHeadAndLeaveSpanningCellsWhole)
{
    add_row({"a", "b"}, kHeaderCell);
    const auto body = add_row({"tall\ncell\nof\nmany\nlines", "x"});
    doc.edit(body[0]).set_rowspan(2);
    doc.edit(body[1]).set_valign("bottom");
    const NodeId last = add_row({"y"})[0];
    const NodeId wide = add_row({"a cell across both of the columns"})[0];
    doc.edit(wide).set_colspan(2);
    lay_out();
    const auto rules_of_height = [&](double h) {
        return std::ranges::count(result.table_rules, h, &LayoutBox::h);
    };
    EXPECT_EQ(rules_of_height(2), 2);
    EXPECT_EQ(rules_of_height(1), 2 + 1 + 2);
    EXPECT_EQ(result.cell_fills.size(), 2u);
    EXPECT_THAT(shown(wide), testing::Not(testing::HasSubstr("|")));
    EXPECT_FLOAT_EQ(bottom(body[0]), bottom(last));
    EXPECT_GT(glyphs(body[1])[0].y, glyphs(body[0])[0].y + 10);
}

TEST_F(Tables, DrawOnlyTheLinesThatTheirFrameAndRulesAskFor)
{
    add_row({"a", "b"}, kHeaderCell);
    add_row({"c", "d"});
    add_row({"e", "f"});
    // All four sides, a rule under each of the first two rows in both columns, one between the columns in
    // each row.
    constexpr std::size_t kAll = 4 + 2 * 2 + 3;
    struct Case {
        std::string_view frame;
        std::string_view rules;
        std::size_t lines;
    };
    for (const auto& [frame, rules, lines] : {Case{"", "", kAll},
                                              {"box", "all", kAll},
                                              {"void", "none", 0},
                                              {"hsides", "none", 2},
                                              {"VOID", "Rows", 4},
                                              {"void", "cols", 3},
                                              {"void", "groups", 2},
                                              {"lhs", "", 1 + 4 + 3},
                                              {"above", "none", 1},
                                              {"dotted", "some", kAll}}) {
        doc.edit(table).set_frame(std::string(frame));
        doc.edit(table).set_rules(std::string(rules));
        lay_out();
        EXPECT_EQ(result.table_rules.size(), lines) << frame << " " << rules;
    }
}

TEST_F(Tables, GiveColumnsTheShareOfTheirWidthThatTheirCellsAsk)
{
    // As a manual's list of options is set: an indent, the option, a gap and what it does.
    const auto cells =
        add_row({"", "-c", "", "If the option is present, commands are read from the string."});
    const auto widths = [&] {
        std::vector<double> edges;
        for (const NodeId cell : cells)
            edges.push_back(box(cell).x);
        edges.push_back(box(cells.back()).x + box(cells.back()).w);
        std::vector<double> sizes;
        for (std::size_t col = 0; col + 2 < edges.size(); ++col)
            sizes.push_back(edges[col + 1] - edges[col]);
        return sizes;
    };
    doc.edit(table).set_width(100);
    for (const auto& [cell, percent] : {std::pair{0, 11}, {1, 3}, {2, 12}, {3, 74}})
        doc.edit(cells[cell]).set_width(percent);
    lay_out(800);
    const std::vector<double> given = widths();
    EXPECT_NEAR(given[0], 88, 0.5);
    EXPECT_NEAR(given[2], 96, 0.5);
    // Three per cent is narrower than the option, which keeps its word whole.
    EXPECT_GE(box(cells[1]).w + 0.5, font().measure("-c"));
    EXPECT_EQ(glyphs(cells[1])[0].y, glyphs(cells[1])[1].y);
    EXPECT_NEAR(box(cells[3]).x + box(cells[3]).w + 6, 800, 0.5);

    // Columns that ask for nothing share what the others leave.
    for (const NodeId cell : {cells[1], cells[2], cells[3]})
        doc.edit(cell).set_width(0);
    doc.edit(cells[0]).set_width(50);
    lay_out(800);
    EXPECT_NEAR(widths()[0], 400, 0.5);
    EXPECT_NEAR(box(cells[3]).x + box(cells[3]).w + 6, 800, 0.5);
}

TEST_F(Tables, SetCellsWithoutAlignmentsLeftAndHeaderCellsAtTheFootOfTheirRowsOthersAtTheTop)
{
    const auto head = add_row({"tall\nheader\ncell", "short"}, kHeaderCell);
    const auto body = add_row({"tall\ndata\ncell", "short", "told"});
    doc.edit(body[0]).set_align("right");
    doc.edit(body[2]).set_valign("bottom");
    lay_out();
    const auto first_line = [&](NodeId cell) { return glyphs(cell).at(0).y; };
    const auto last_line = [&](NodeId cell) { return glyphs(cell).back().y; };
    EXPECT_NEAR(first_line(head[1]), last_line(head[0]), 1);
    EXPECT_FLOAT_EQ(first_line(body[1]), first_line(body[0]));
    EXPECT_NEAR(first_line(body[2]), last_line(body[0]), 1);
    EXPECT_FLOAT_EQ(text_left(body[1]), text_left(head[1]));
    EXPECT_GT(text_left(body[0]), text_left(head[0]));

    doc.edit(doc.get(body[0]).parent).set_valign("bottom");
    doc.edit(table).set_valign("middle");
    lay_out();
    EXPECT_NEAR(first_line(body[1]), last_line(body[0]), 1);
    EXPECT_GT(first_line(head[1]), first_line(head[0]));
    EXPECT_LT(first_line(head[1]), last_line(head[0]));
}

TEST_F(Tables, SetEachCellInTheColumnsAndRowsThatItTakes)
{
    const auto first = add_row({"tall", "b", "c"});
    doc.edit(first[0]).set_rowspan(2);
    const auto second = add_row({"beside the tall one", "d"});
    add_row({});
    const auto fourth = add_row({"e", "across two columns"});
    doc.edit(fourth[1]).set_colspan(2);
    lay_out();
    const auto column_of = [&](NodeId cell, NodeId above) {
        EXPECT_FLOAT_EQ(box(cell).x, box(above).x);
        EXPECT_GT(box(cell).y, box(above).y);
    };
    column_of(second[0], first[1]);
    column_of(second[1], first[2]);
    column_of(fourth[0], first[0]);
    column_of(fourth[1], second[0]);
    EXPECT_FLOAT_EQ(box(fourth[1]).x + box(fourth[1]).w, box(second[1]).x + box(second[1]).w);
    EXPECT_FLOAT_EQ(bottom(first[0]), bottom(second[0]));
    // The empty row has its least height between the second row and the fourth.
    EXPECT_GT(box(fourth[0]).y, bottom(second[0]) + 4);
}

TEST_F(Tables, SetEveryCellInASlotOfItsOwnWhereTheirSpansWouldMakeTooManySlots)
{
    std::vector<std::vector<NodeId>> rows;
    for (int row = 0; row < 5000; ++row) {
        rows.push_back(add_row({"a", "b"}));
        if (row % 7 == 0)
            doc.edit(rows.back()[0]).set_rowspan(3);
    }
    doc.edit(rows[2500][1]).set_colspan(1000);
    lay_out();
    for (const std::size_t row : {std::size_t{1}, std::size_t{2500}, std::size_t{4999}}) {
        EXPECT_FLOAT_EQ(box(rows[row][0]).x, box(rows[0][0]).x) << row;
        EXPECT_FLOAT_EQ(box(rows[row][1]).x, box(rows[0][1]).x) << row;
        EXPECT_FLOAT_EQ(box(rows[row][1]).w, box(rows[0][1]).w) << row;
        EXPECT_FLOAT_EQ(box(rows[row][0]).y, box(rows[row][1]).y) << row;
    }
}

TEST_F(Tables, WhoseSpansMakeTooManySlotsLayOutAsTheSameTableWithoutSpans)
{
    // Cells of many lengths, so that the columns are squeezed and many wrap: a plan that kept anything of
    // the cells it read before it found the spans too many would set them otherwise.
    const auto words = [](int count, std::string_view word) {
        std::string text;
        for (int at = 0; at < count; ++at)
            text += std::string(at > 0 ? " " : "") + std::string(word);
        return text;
    };
    std::vector<std::vector<NodeId>> rows;
    for (int row = 0; row < 5000; ++row) {
        const std::string first = words(1 + row % 13, "harbour");
        const std::string second = words(1 + row % 5, row % 3 == 0 ? "understanding" : "of");
        rows.push_back(add_row({first, second}));
        if (row % 7 == 0)
            doc.edit(rows.back()[0]).set_rowspan(3);
    }
    doc.edit(rows[2500][1]).set_colspan(1000);
    const auto places = [&] {
        std::map<NodeId, LayoutBox> boxes;
        for (std::size_t index = 0; index < result.boxes.size(); ++index)
            boxes[result.boxes[index].node] = result.boxes[index];
        std::map<NodeId, std::vector<std::pair<float, float>>> glyphs;
        for (const PositionedGlyph& glyph : result.glyphs)
            glyphs[glyph.node].emplace_back(glyph.x, glyph.y);
        std::vector<std::tuple<NodeId, double, double, double, double, std::size_t>> cells;
        for (const std::vector<NodeId>& row : rows) {
            for (const NodeId cell : row) {
                const LayoutBox& box = boxes.at(cell);
                cells.emplace_back(cell, box.x, box.y, box.w, box.h, glyphs[cell].size());
            }
        }
        return std::pair(cells, glyphs);
    };
    lay_out(400);
    const auto spanned = places();
    for (const std::vector<NodeId>& row : rows) {
        doc.edit(row[0]).set_rowspan(1);
        doc.edit(row[1]).set_colspan(1);
    }
    lay_out(400);
    const auto plain = places();
    ASSERT_EQ(spanned.first.size(), plain.first.size());
    for (std::size_t at = 0; at < plain.first.size(); ++at)
        ASSERT_EQ(spanned.first[at], plain.first[at]) << "cell " << at;
    EXPECT_EQ(spanned.second, plain.second);
}

TEST_F(Tables, LineUpTheFirstBaselinesOfTheCellsOfARowSetOnThem)
{
    const auto cells = add_row({"", "small", "also small"});
    const NodeId heading = add(cells[0], Heading, "Large");
    doc.edit(heading).level = 1;
    doc.edit(doc.get(cells[0]).parent).set_valign("baseline");
    doc.edit(cells[2]).set_valign("top");
    lay_out();
    EXPECT_FLOAT_EQ(glyphs(cells[1])[0].y, glyphs(heading)[0].y);
    EXPECT_LT(glyphs(cells[2])[0].y, glyphs(heading)[0].y);
}

TEST_F(Tables, SeedWeightsThatKeepTheWidthsAndThenFollowThem)
{
    const auto cells = add_row({"short", "a good deal longer"});
    const double boundary = lay_out().column_handles.at(0).x;
    seed_table_weights(doc, result, table);
    EXPECT_FLOAT_EQ(doc.get(cells[0]).scale() + doc.get(cells[1]).scale(), 2);
    EXPECT_NEAR(lay_out().column_handles.at(0).x, boundary, 0.01);

    doc.edit(cells[0]).set_scale(3);
    doc.edit(cells[1]).set_scale(1);
    seed_table_weights(doc, result, table);
    lay_out();
    EXPECT_NEAR(result.column_handles.at(0).x, 0.75 * width(), 0.01);
}

TEST_F(Tables, FloatAtTheirOwnWidth)
{
    add_row({"a floated table"});
    doc.edit(table).set_float_side("left");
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

/// A tall table squeezed into its width, as one of ten columns of a hundred thousand rows of words and
/// numbers is, keeps for each cell its record, its place among its column's cells widest first, its words
/// and its narrowest width: the plan reads the width of a cell from its record, and keeps it once, and its
/// words are known by the cell's number, which it keeps once too. Also where its columns are narrow enough
/// that the longest word is to be cut in every cell that holds it: those cells share its characters.
TEST_F(Tables, KeepFewBytesForEachCellOfATallSqueezedTable)
{
    if (!test::allocator_tells())
        GTEST_SKIP() << "the allocator here does not tell what it holds";
    constexpr std::array<std::string_view, 15> kWords = {
        "the",    "of",       "and",     "harbour", "letter", "margin",  "evening",      "reader",
        "window", "distance", "between", "morning", "café",   "written", "understanding"};
    constexpr int kColumns = 10;
    constexpr int kRows = 20'000;
    for (int row = 0; row < kRows; ++row) {
        const NodeId added = add(table, Row);
        for (int col = 0; col < kColumns; ++col) {
            const int number = row * kColumns + col;
            add(added, Cell,
                std::string(kWords[number % kWords.size()]) + " " + std::to_string(number % 10'000));
        }
    }
    FixturePass fixture{doc, engine, canvas.fonts()};
    for (const double width : {1000.0, 850.0}) {
        const std::size_t before = test::allocated();
        const flow::TablePlan plan = flow::plan_table(fixture.pass, doc.get(table), width);
        const std::size_t held = test::allocated() - before;
        ASSERT_EQ(plan.cells.size(), std::size_t{kColumns * kRows});
        ASSERT_GT(plan.facts.wrapped_cells(), plan.cells.size() / 2)
            << "the table is to be squeezed at " << width;
        // Its record of 12 bytes, its place of 8 among its column's, its words' record of 12, its narrowest
        // width and its share of its row's: some 39 bytes, where words' records of 16 took 43, a place that
        // kept its width beside 47, one that kept its rooms as floats too 51, one that kept the number of its
        // words beside 59, and a cell that kept its own copy of a word to be cut took some 50 more.
        EXPECT_LT(static_cast<double>(held) / static_cast<double>(plan.cells.size()), 40.0) << width;
    }
}

/// A wide table of a row of names over a row of words and numbers, as a spreadsheet's export of one record
/// has, keeps for each column its two cells and what it knows of their widths, and no room that the reading
/// of its rows left behind.
TEST_F(Tables, KeepForEachColumnOfAWideTableOnlyWhatItsCellsNeed)
{
    if (!test::allocator_tells())
        GTEST_SKIP() << "the allocator here does not tell what it holds";
    constexpr std::array<std::string_view, 6> kWords = {"harbour", "letter", "margin",
                                                        "evening", "reader", "of"};
    constexpr int kColumns = 20'000;
    const NodeId names = add(table, Row);
    const NodeId values = add(table, Row);
    for (int col = 0; col < kColumns; ++col) {
        add(names, Cell, "c" + std::to_string(col));
        add(values, Cell, std::string(kWords[col % kWords.size()]) + " " + std::to_string(col % 10'000));
    }
    FixturePass fixture{doc, engine, canvas.fonts()};
    const std::size_t before = test::allocated();
    const flow::TablePlan plan = flow::plan_table(fixture.pass, doc.get(table), 1000);
    const std::size_t held = test::allocated() - before;
    ASSERT_EQ(plan.grid.columns, std::uint32_t{kColumns});
    ASSERT_TRUE(plan.facts.knows_cut()) << "the table is to be squeezed past its narrowest widths";
    // Its two cells' records, slots and words, its list of them widest first, its vote and its counts of
    // widths natural, narrowest and cut: some 290 bytes, where the room of the longest row placed, and the
    // lists of columns and their votes grown by doubling, took 343.
    EXPECT_LT(static_cast<double>(held) / kColumns, 300.0);
}

/// A table taller than its band, laid out after each edit by an engine that keeps its plan and takes over
/// the rows' boxes of its last layout, and compared with what an engine that plans it afresh lays out.
/// A table of a plain cell in every slot, as most are, has each cell in the slot of its number, and its plan
/// keeps no slot beside each cell; one with spans or empty slots keeps them. Either way each cell stands
/// where the grid puts it, and the first cell at or below a row is found.
TEST_F(Tables, KeepSlotsBesideTheirCellsOnlyWhereSomeCellIsNotInTheSlotOfItsNumber)
{
    const auto planned_as_the_grid = [&](bool full) {
        FixturePass fixture{doc, engine, canvas.fonts()};
        const flow::TablePlan plan = flow::plan_table(fixture.pass, doc.get(table), 600);
        EXPECT_EQ(plan.cell_slots.empty(), full);
        const TableGrid grid = build_table_grid(doc, table);
        ASSERT_EQ(plan.cells.size(), grid.cells.size());
        for (std::size_t index = 0; index < grid.cells.size(); ++index)
            EXPECT_EQ(plan.place(plan.cells[index]), grid.cells[index]) << index;
        for (std::size_t row = 0; row <= grid.rows.size(); ++row) {
            const auto first =
                std::ranges::find_if(grid.cells, [&](const GridCell& cell) { return cell.row >= row; });
            EXPECT_EQ(plan.first_at_or_below(row) - plan.cells.begin(), first - grid.cells.begin()) << row;
        }
    };
    for (int row = 0; row < 4; ++row)
        add_row({"one", "two words", "3"});
    planned_as_the_grid(true);
    // A last row one cell short, of cells each at its place; then a cell spanning two columns, a row one cell
    // short again, and one spanning two rows.
    add_row({"short", "row"});
    planned_as_the_grid(false);
    doc.edit(add_row({"wide", "x"})[0]).set_colspan(2);
    add_row({"short", "row"});
    doc.edit(add_row({"tall", "a", "b"})[0]).set_rowspan(2);
    add_row({"c", "d"});
    planned_as_the_grid(false);
}

/// So many letters of `random`'s choosing.
std::string random_letters(std::mt19937& random, std::size_t letters)
{
    std::string text;
    for (std::size_t at = 0; at < letters; ++at)
        text += static_cast<char>('a' + random() % 26);
    return text;
}

/// Expects `counted` to give up, column by column, the same widths widest first as `alone` does.
void expect_same_widths_widest_first(flow::ColumnWidthCounts counted, flow::ColumnWidthCounts alone,
                                     std::uint32_t columns, const std::string& name)
{
    for (std::uint32_t col = 0; col < columns; ++col) {
        for (std::optional<double> widest = alone.widest(col); widest; widest = alone.widest(col)) {
            ASSERT_EQ(counted.widest(col), widest) << name << ", column " << col;
            alone.count(col, *widest, -1);
            counted.count(col, *widest, -1);
        }
        EXPECT_FALSE(counted.widest(col)) << name << ", column " << col;
    }
}

TEST_F(Tables, CountTheWidthsOfTheirCellsCutAsEachCountedAloneWould)
{
    // Seeded tables squeezed until their long words are cut: columns of which none, a few, most or all of
    // the cells hold a long word, under a short head, beside cells of spaced words with a long one among
    // them and cells that span two columns. The counts of the widths cut, which a column of which most cells
    // are cut makes afresh, give way widest first as those of each cell counted alone.
    std::mt19937 random(11);
    const auto word = [&](std::size_t letters) { return random_letters(random, letters); };
    for (const std::size_t rows : {1, 3, 40, 300}) {
        for (const std::size_t columns : {2, 3, 5}) {
            const NodeId shaped = add(root, Table);
            const NodeId head = add(shaped, Row);
            for (std::size_t col = 0; col < columns; ++col)
                doc.edit(add(head, Cell, "h" + std::to_string(col))).level = kHeaderCell;
            for (std::size_t row = 0; row < rows; ++row) {
                const NodeId cells = add(shaped, Row);
                for (std::size_t col = 0; col < columns; ++col) {
                    const std::uint32_t share = std::array{100u, 90u, 10u, 0u}[col % 4];
                    std::string text =
                        random() % 100 < share ? word(40 + random() % 40) : word(1 + random() % 8);
                    if (random() % 9 == 0)
                        text = word(4) + " " + word(25 + random() % 20) + " " + word(3);
                    const NodeId cell = add(cells, Cell, text);
                    if (col + 1 < columns && random() % 25 == 0) {
                        doc.edit(cell).set_colspan(2);
                        ++col;
                    }
                }
            }
            FixturePass fixture{doc, engine, canvas.fonts()};
            const flow::TablePlan plan = flow::plan_table(fixture.pass, doc.get(shaped), 250);
            ASSERT_TRUE(plan.facts.knows_cut()) << rows << " rows, " << columns << " columns";
            flow::ColumnWidthCounts alone(plan.grid.columns);
            for (const flow::TablePlan::Cell& cell : plan.cells) {
                if (cell.colspan == 1)
                    alone.count(plan.col(cell), plan.facts.narrowest_cut(plan, cell), 1);
            }
            expect_same_widths_widest_first(plan.facts.cut_counts(), alone, plan.grid.columns,
                                            std::to_string(rows) + " rows");
        }
    }
}

TEST_F(Tables, CutTheirCellsAtTheFirstCutAsEachMeasuredAloneWouldAfterTheEditsBeforeIt)
{
    // Seeded tables of identifiers, short words, spaced words with an identifier among them, code, a
    // paragraph of a cell's own and cells that span two columns, kept through edits in a few widths: cells
    // given other words, long and short, before the first cut and after, and a head typed wider a letter at a
    // time until the columns cut their long words, then taken back, undone and redone. Once a plan cuts,
    // each cell's width cut is what a measure of it alone with its long words cut finds, its columns count
    // those widths, and a fresh plan finds the same.
    std::mt19937 random(29);
    const auto identifier = [&](std::size_t letters) { return random_letters(random, letters); };
    const auto text_of = [&](std::uint32_t share) -> std::string {
        if (random() % 100 < share)
            return identifier(40 + random() % 50);
        switch (random() % 5) {
        case 0:
            return identifier(2 + random() % 6) + " " + identifier(30 + random() % 40) + " " + identifier(3);
        case 1: return identifier(1 + random() % 9);
        default: return identifier(2 + random() % 4) + " " + identifier(2 + random() % 5);
        }
    };
    for (const std::size_t rows : {1, 6, 120}) {
        for (const std::size_t columns : {2, 4}) {
            for (const double width : {260.0, 700.0, 1'400.0}) {
                const std::string name = std::to_string(rows) + " rows, " + std::to_string(columns) +
                                         " columns in " + std::to_string(static_cast<int>(width));
                doc = Document{};
                const NodeId grid = add(doc.create(Doc), Table);
                const NodeId head_row = add(grid, Row);
                std::vector<NodeId> heads;
                for (std::size_t col = 0; col < columns; ++col) {
                    heads.push_back(add(head_row, Cell, "h" + std::to_string(col)));
                    doc.edit(heads.back()).level = kHeaderCell;
                }
                std::vector<NodeId> plain;
                for (std::size_t row = 0; row < rows; ++row) {
                    const NodeId cells = add(grid, Row);
                    for (std::size_t col = 0; col < columns; ++col) {
                        const std::uint32_t share = std::array{90u, 40u, 5u, 0u}[col % 4];
                        NodeId cell = kNoNode;
                        switch (random() % 12) {
                        case 0:
                            cell = add(cells, Cell);
                            doc.append_text(cell, identifier(3) + " ");
                            doc.append_text(cell, identifier(45 + random() % 30), InlineKind::Code);
                            break;
                        case 1:
                            cell = add(cells, Cell);
                            add(cell, Paragraph, identifier(3) + " " + identifier(50 + random() % 20));
                            break;
                        default:
                            cell = add(cells, Cell, text_of(share));
                            plain.push_back(cell);
                            break;
                        }
                        if (col + 1 < columns && random() % 15 == 0) {
                            doc.edit(cell).set_colspan(2);
                            ++col;
                        }
                    }
                }
                const auto plan_afresh = [&] {
                    FixturePass fixture{doc, engine, canvas.fonts()};
                    return flow::plan_table(fixture.pass, doc.get(grid), width);
                };
                flow::TablePlan kept = plan_afresh();
                bool cut = false;
                const auto expect_cut_as_measured_alone = [&](const std::string& step) {
                    const flow::TablePlan fresh = plan_afresh();
                    EXPECT_EQ(kept.widths, fresh.widths) << name << ", " << step;
                    if (!kept.facts.knows_cut())
                        return;
                    cut = true;
                    FixturePass fixture{doc, engine, canvas.fonts()};
                    flow::AlikeCells alike;
                    const double longest = flow::longest_uncut_word(fixture.pass);
                    flow::ColumnWidthCounts alone(kept.grid.columns);
                    for (std::size_t index = 0; index < kept.cells.size(); ++index) {
                        const flow::TablePlan::Cell& cell = kept.cells[index];
                        const double whole = kept.facts.narrowest_whole(kept, cell);
                        const double measured =
                            whole > longest ? flow::ColumnFacts::narrowest_of(fixture.pass, kept, cell,
                                                                              flow::WordCuts::LongOnes, alike)
                                            : whole;
                        ASSERT_EQ(kept.facts.narrowest_cut(kept, cell), measured)
                            << name << ", " << step << ", " << index;
                        if (fresh.facts.knows_cut()) {
                            ASSERT_EQ(fresh.facts.narrowest_cut(fresh, fresh.cells[index]), measured)
                                << name << ", " << step << ", afresh, " << index;
                        }
                        if (cell.colspan == 1)
                            alone.count(kept.col(cell), measured, 1);
                    }
                    expect_same_widths_widest_first(kept.facts.cut_counts(), alone, kept.grid.columns,
                                                    name + ", " + step);
                };
                const auto change = [&](NodeId cell, const std::string& text, const std::string& step) {
                    const Document earlier = doc;
                    doc.edit(cell).spans.clear();
                    doc.append_text(cell, text);
                    FixturePass fixture{doc, engine, canvas.fonts()};
                    const std::array<NodeId, 1> changed{cell};
                    if (!flow::replan_cells(fixture.pass, doc.get(grid), changed, earlier, kept, width))
                        kept = plan_afresh();
                    expect_cut_as_measured_alone(step);
                };
                expect_cut_as_measured_alone("opened");
                const auto edit_some = [&](const std::string& when) {
                    for (int edit = 0; edit < 4 && !plain.empty() && !HasFailure(); ++edit) {
                        const NodeId cell = plain[random() % plain.size()];
                        const std::string before(doc.get(cell).spans.back().text.view());
                        const std::string step = when + ", edit " + std::to_string(edit);
                        const std::string long_word = identifier(60 + random() % 40);
                        change(cell, long_word, step + ", a long word");
                        change(cell, text_of(20), step + ", other words");
                        change(cell, before, step + ", undone");
                        change(cell, long_word, step + ", the long word redone");
                        change(cell, before, step + ", undone again");
                    }
                };
                edit_some("before the head grows");
                // Until a few letters past the one with which its columns first cut their long words.
                std::string typed = "h0";
                for (std::size_t after = 0; after < 6 && typed.size() < 400 && !HasFailure(); after += cut) {
                    typed += static_cast<char>('a' + typed.size() % 26);
                    change(heads.front(), typed, "head of " + std::to_string(typed.size()) + " letters");
                }
                edit_some("after the head grew");
                while (typed.size() > 2 && !HasFailure()) {
                    typed.pop_back();
                    change(heads.front(), typed, "head taken back to " + std::to_string(typed.size()));
                }
                EXPECT_TRUE(cut || HasFailure()) << name;
            }
        }
    }
}

TEST(KeptRooms, HoldOnlyRoomsTheBreakersHoldAndAllButThoseNearTheirEnds)
{
    // Seeded rooms of every reach, with ends on and between the steps the plan keeps them in, at nothing, at
    // no end and past the widest; rooms on either side of each end, as near as a double comes to it, and
    // seeded ones across. A room held must be one the breaker holds, and one it holds a step inside both
    // ends and short of the widest must be held, also as the walk of a column reads it.
    std::mt19937 random(72);
    std::uniform_real_distribution<double> reach(0, 5000);
    const double step = 1 / flow::KeptRooms::kSteps;
    const double widest = flow::KeptRooms::kWidest * step;
    std::vector<flow::BreakRooms> cases = {
        {.least = 101.3, .beyond = 102.7},
        {.least = 0, .beyond = std::numeric_limits<double>::infinity()},
        {.least = 73.5, .beyond = 73.5625},
        {.least = 4095.9, .beyond = std::numeric_limits<double>::infinity()},
        {.least = 12.25, .beyond = 9000},
        {.least = 0, .beyond = 0.01}};
    for (int drawn = 0; drawn < 400; ++drawn) {
        double least = reach(random);
        double beyond = least + std::abs(reach(random)) / (drawn % 4 == 0 ? 1000 : 10);
        if (drawn % 3 == 0)
            least = std::round(least * flow::KeptRooms::kSteps) * step;
        if (drawn % 5 == 0)
            beyond = std::numeric_limits<double>::infinity();
        cases.push_back({.least = least, .beyond = beyond});
    }
    for (const flow::BreakRooms& rooms : cases) {
        const flow::KeptRooms kept = flow::KeptRooms::within(rooms);
        std::vector<double> tried = {-1, 0, 1e9, widest, std::nextafter(widest, 0.0)};
        for (const double end : {rooms.least, rooms.beyond, rooms.least + step, rooms.beyond - step}) {
            if (std::isfinite(end)) {
                for (const double room : {std::nextafter(end, 0.0), end, std::nextafter(end, 1e9)})
                    tried.push_back(room);
            }
        }
        for (int drawn = 0; drawn < 20; ++drawn)
            tried.push_back(rooms.least + (reach(random) - 2500) / 100);
        for (const double room : tried) {
            const bool held = kept.hold(room);
            EXPECT_EQ(kept.hold_room(flow::KeptRooms::as_room(room)), held) << room;
            if (held) {
                EXPECT_TRUE(rooms.hold(room)) << rooms.least << " to " << rooms.beyond << " at " << room;
            }
            if (rooms.least + step <= room && room < rooms.beyond - step && room < widest - step) {
                EXPECT_TRUE(held) << rooms.least << " to " << rooms.beyond << " at " << room;
            }
        }
    }
    EXPECT_FALSE(flow::KeptRooms{}.hold(0));
    EXPECT_FALSE(flow::KeptRooms{}.hold(1e9));
}

TEST(CellsWidestFirst, KeepEachCellAtItsWidthThroughSeededMovesAndInsertions)
{
    // Columns of seeded cells, from one to thousands, of a few widths or of many, read in their order or
    // out of it, then moved to other widths, wider and narrower, to widths they share and to new ones, and
    // put in anew; each step leaves every cell once, at its width, widest first, and moves only the entries
    // between where the cell stood and where it stands.
    std::mt19937 random(72);
    for (const std::size_t cells : {1, 2, 17, 300, 4000}) {
        for (const int widths : {1, 3, 40, 5000}) {
            std::uniform_int_distribution<int> width_of(0, widths - 1);
            const auto drawn = [&] { return static_cast<float>(width_of(random)) + 0.25f; };
            std::vector<float> width(cells);
            flow::CellsWidestFirst column;
            std::vector<std::uint32_t> read(cells);
            for (std::uint32_t cell = 0; cell < cells; ++cell)
                read[cell] = cell;
            if (widths == 40)
                std::ranges::shuffle(read, random);
            for (const std::uint32_t cell : read) {
                width[cell] = drawn();
                column.add({cell, {}});
            }
            column.put_in_order([&](std::uint32_t cell) { return width[cell]; });
            const auto expect_sound = [&](const std::string& step) {
                ASSERT_TRUE(column.runs_sound()) << step;
                std::vector<std::uint32_t> listed;
                for (std::size_t place = 0; place < column.size(); ++place) {
                    const std::uint32_t cell = column.entries()[place].cell;
                    listed.push_back(cell);
                    ASSERT_EQ(column.width_at(place), width[cell]) << step << " at " << place;
                }
                std::ranges::sort(listed);
                std::vector<std::uint32_t> all(width.size());
                for (std::uint32_t cell = 0; cell < all.size(); ++cell)
                    all[cell] = cell;
                ASSERT_EQ(listed, all) << step;
                for (const float sought : {width.front(), drawn(), -1.0f}) {
                    const auto alike = column.alike(sought);
                    EXPECT_EQ(alike.size(), static_cast<std::size_t>(std::ranges::count(width, sought)))
                        << step;
                    EXPECT_EQ(column.wider_than(sought),
                              static_cast<std::size_t>(
                                  std::ranges::count_if(width, [&](float other) { return other > sought; })))
                        << step;
                }
            };
            expect_sound("read");
            for (int step = 0; step < 60; ++step) {
                const std::string name = std::to_string(cells) + " cells of " + std::to_string(widths) +
                                         " widths, step " + std::to_string(step);
                if (step % 7 == 6) {
                    const auto cell = static_cast<std::uint32_t>(width.size());
                    width.push_back(drawn());
                    column.insert({cell, {}}, width.back());
                    expect_sound(name + ", put in");
                    continue;
                }
                std::uniform_int_distribution<std::size_t> place_of(0, column.size() - 1);
                const std::size_t from = place_of(random);
                const std::uint32_t cell = column.entries()[from].cell;
                const std::vector<flow::WidthOfCell> before(column.entries().begin(), column.entries().end());
                width[cell] = step % 5 == 0 ? width[column.entries()[place_of(random)].cell] : drawn();
                const std::size_t to = column.move(from, width[cell]);
                ASSERT_EQ(column.entries()[to].cell, cell) << name;
                for (std::size_t place = 0; place < column.size(); ++place) {
                    if (place < std::min(from, to) || place > std::max(from, to)) {
                        EXPECT_EQ(column.entries()[place], before[place]) << name << " at " << place;
                    }
                }
                expect_sound(name);
            }
        }
    }
}

TEST(ColumnWidthCounts, CountManyWidthsAtOnceAsOneAtATime)
{
    // Seeded widths of a few columns, many alike and some of every bit, counted and some taken away again in
    // batches of every size, and a batch with a width below 0; a column taken away whole beside others, and
    // one of them of a width taken away before it was added; the counts then give way widest first alike.
    std::mt19937 random(5);
    const auto widths_of = [&](std::size_t count, std::uint32_t columns, std::uint32_t first = 0) {
        std::vector<flow::CountedWidth> widths;
        for (std::size_t at = 0; at < count; ++at)
            widths.push_back({first + static_cast<std::uint32_t>(random() % columns),
                              random() % 5 == 0 ? static_cast<double>(random() % 300) / 7.919
                                                : static_cast<double>(random() % 4000) / 64 +
                                                      (random() % 3 == 0 ? 300 : 0)});
        return widths;
    };
    constexpr std::uint32_t kColumns = 6;
    flow::ColumnWidthCounts one_at_a_time(kColumns);
    flow::ColumnWidthCounts at_once(kColumns);
    const auto count = [&](const std::vector<flow::CountedWidth>& widths, int by) {
        for (const flow::CountedWidth& each : widths)
            one_at_a_time.count(each.col, each.width, by);
        at_once.count_all(widths, by);
    };
    std::vector<std::vector<flow::CountedWidth>> batches;
    for (const std::size_t size : {1, 63, 64, 700, 5'000, 20'000})
        batches.push_back(widths_of(size, 3));
    batches.push_back(widths_of(300, kColumns));
    batches.back().front().width = -0.0;
    batches.back().back().width = -2.5;
    for (const auto& batch : batches)
        count(batch, 1);
    // Taken away: a small batch among many counted, and a large one.
    count(batches[1], -1);
    count(batches[5], -1);
    // Columns 3 to 5 each counted in a batch of their own, 4 and 5 with a width taken away too early; then
    // each taken away whole, 3 and 4 beside a share of the others.
    const std::vector<flow::CountedWidth> early = {{4, 1.5}, {5, 2.5}};
    count(early, -1);
    std::vector<std::vector<flow::CountedWidth>> whole;
    for (std::uint32_t col = 3; col < kColumns; ++col) {
        whole.push_back(widths_of(col == 3 ? 3'000 : 100, 1, col));
        count(whole.back(), 1);
    }
    whole[0].insert(whole[0].end(), batches[3].begin(), batches[3].end());
    whole[0].insert(whole[0].end(), whole[1].begin(), whole[1].end());
    count(whole[0], -1);
    count(whole[2], -1);
    count(early, 1);
    for (std::uint32_t col = 0; col < kColumns; ++col) {
        for (std::optional<double> widest = one_at_a_time.widest(col); widest;
             widest = one_at_a_time.widest(col)) {
            ASSERT_EQ(at_once.widest(col), widest) << col;
            one_at_a_time.count(col, *widest, -1);
            at_once.count(col, *widest, -1);
        }
        EXPECT_FALSE(at_once.widest(col)) << col;
    }
}

/// The glyphs of a layout that stand in the view, each with its place as it stands below the view's top.
std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, char32_t, double, double>>
glyphs_in_view(const LayoutResult& layout, const LayoutViewport& view)
{
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, char32_t, double, double>> shown;
    for (const PositionedGlyph& glyph : layout.glyphs) {
        if (glyph.y >= view.top && glyph.y < view.bottom)
            shown.emplace_back(glyph.node, glyph.span, glyph.offset, glyph.code_point, glyph.x,
                               glyph.y - view.top);
    }
    std::ranges::sort(shown);
    return shown;
}

class EditedTables : public Tables {
protected:
    EditedTables()
    {
        request.viewport = {0, 200, 100};
        request.earlier = &result;
    }

    void fill(int rows)
    {
        add_row({"n", "name", "kind"}, 1);
        for (int row = 0; row < rows; ++row)
            cells.push_back(add_row({std::to_string(row * 7 % 100), row % 3 ? "ab" : "cdef", "x"}));
    }

    void set_text(NodeId cell, std::string_view text)
    {
        doc.edit(cell).spans.clear();
        doc.append_text(cell, text);
    }

    /// Types a letter at the end of a cell, into its last run as a person's key would.
    void type_at_end(NodeId cell, char letter)
    {
        if (doc.get(cell).spans.empty()) {
            doc.append_text(cell, std::string(1, letter));
            return;
        }
        SpanText& text = doc.edit(cell).spans.back().text;
        text = std::string(text.view()) + letter;
    }

    /// Takes back the last letter of a cell's last run, as Backspace at its end would.
    void take_back_a_letter(NodeId cell)
    {
        SpanText& text = doc.edit(cell).spans.back().text;
        text = std::string(text.view().substr(0, text.size() - 1));
    }

    /// Lays the document out in the view's engine, and answers what a new engine lays out of it.
    LayoutResult lay_out_and_afresh()
    {
        lay_out(view_width);
        return laid_out_afresh();
    }

    /// A fresh plan and layout of the request, by another engine.
    LayoutResult laid_out_afresh()
    {
        LayoutEngine fresh{canvas.fonts(), &images};
        fresh.settings = engine.settings;
        fresh.set_style(&engine.style());
        LayoutRequest afresh = request;
        afresh.earlier = nullptr;
        return fresh.layout(doc, afresh);
    }

    /// Edits the table as a person does in a view that holds the row at its top, lays it out with the rows
    /// that the view may show first and goes where the held row went, and compares the glyphs in view with
    /// those of a fresh plan of the whole table, from the row held.
    void step_as_a_view(const std::string& what, const std::function<void()>& edit)
    {
        // As a view does: it holds the row at its top, where it is scrolled, and goes where that row
        // went.
        const HeldRow held = request.viewport.top > 0 ? result.boxes.row_at(request.viewport.top) : HeldRow{};
        request.held_row = held;
        request.band_rows_first = true;
        edit();
        lay_out(view_width);
        const double moved = result.band_top - request.viewport.band_top();
        request.viewport.top += moved;
        request.viewport.bottom += moved;
        request.held_row = {};
        request.band_rows_first = false;
        rows_were_left_out |= result.rows_left_out;
        expect_band_as_afresh(what, held);
    }

    /// A request for the whole document at the view's width, for a fresh engine.
    LayoutRequest whole_request() const
    {
        LayoutRequest whole = request;
        whole.width = view_width;
        whole.earlier = nullptr;
        whole.viewport = {0, 0, 1200};
        return whole;
    }

    /// The box of `node` in `layout`, where it has one.
    static std::optional<LayoutBox> box_in(const LayoutResult& layout, NodeId node)
    {
        for (std::size_t index = 0; index < layout.boxes.size(); ++index) {
            if (layout.boxes[index].node == node)
                return layout.boxes[index];
        }
        return std::nullopt;
    }

    /// The glyphs in view equal those of a fresh plan and layout of the whole table, from the row `held`.
    void expect_band_as_afresh(const std::string& what, const HeldRow& held)
    {
        // A fresh plan of the whole table places the rows that the view shows elsewhere down the page
        // where the rows above them were left out: the view is compared from the row it holds.
        const NodeId row = held.rows ? (*held.rows)[held.row] : doc.get(table).children.front();
        const double here = box(row).y;
        LayoutEngine fresh{canvas.fonts(), &images};
        fresh.settings = engine.settings;
        LayoutRequest afresh = whole_request();
        const std::optional<LayoutBox> there = box_in(fresh.layout(doc, afresh), row);
        ASSERT_TRUE(there) << what;
        afresh.viewport = request.viewport;
        afresh.viewport.top += there->y - here;
        afresh.viewport.bottom += there->y - here;
        const auto shown = glyphs_in_view(result, request.viewport);
        const auto expected = glyphs_in_view(fresh.layout(doc, afresh), afresh.viewport);
        ASSERT_EQ(shown.size(), expected.size()) << what;
        for (std::size_t index = 0; index < shown.size(); ++index) {
            const auto& [node, span, offset, code_point, x, y] = shown[index];
            const auto& [node_e, span_e, offset_e, code_point_e, x_e, y_e] = expected[index];
            ASSERT_EQ(std::tie(node, span, offset, code_point, x),
                      std::tie(node_e, span_e, offset_e, code_point_e, x_e))
                << what;
            ASSERT_NEAR(y, y_e, 1e-6) << what;
        }
    }

    /// The box of the row of `cell` in a layout of the whole table by another engine, where it has one.
    std::optional<LayoutBox> row_laid_out_whole(NodeId cell)
    {
        LayoutEngine probe{canvas.fonts(), &images};
        probe.settings = engine.settings;
        return box_in(probe.layout(doc, whole_request()), doc.get(cell).parent);
    }

    /// The offset of one of the glyphs of `cell` in view, picked by `random`; nothing where none is.
    std::optional<std::size_t> offset_in_band(NodeId cell, std::mt19937& random) const
    {
        std::vector<std::size_t> offsets;
        for (const auto& [node, span, offset, code_point, x, y] : glyphs_in_view(result, request.viewport)) {
            if (node == cell)
                offsets.push_back(offset);
        }
        if (offsets.empty())
            return std::nullopt;
        return offsets[random() % offsets.size()];
    }

    /// A frame or two that settle the rows, as a view lays out between keys, each band as a fresh layout's.
    void settle_a_little(const std::string& what, std::mt19937& random)
    {
        request.cells_to_band = true;
        request.measure_lines = 400;
        for (int frame = 0, frames = 1 + static_cast<int>(random() % 2); frame < frames; ++frame) {
            const HeldRow held = result.boxes.row_at(request.viewport.top);
            lay_out(view_width);
            expect_band_as_afresh(what + ", frame " + std::to_string(frame), held);
        }
        request.cells_to_band = false;
        request.measure_lines = 0;
    }

    /// The frames that settle the rows, until they are settled.
    void settle_rows()
    {
        request.cells_to_band = true;
        request.measure_lines = 400;
        for (int frame = 0; frame < 1'000; ++frame) {
            lay_out(view_width);
            if (!result.cells_unsettled)
                break;
        }
        request.cells_to_band = false;
        request.measure_lines = 0;
    }

    bool rows_were_left_out = false;

    void expect_as_planned_afresh(std::string_view edit)
    {
        const LayoutResult planned = lay_out_and_afresh();
        EXPECT_EQ(result.height, planned.height) << edit;
        EXPECT_EQ(result.boxes, planned.boxes) << edit;
        expect_rows_found_as_in(planned, edit);
        EXPECT_EQ(result.table_rules, planned.table_rules) << edit;
        ASSERT_EQ(result.column_handles.size(), planned.column_handles.size()) << edit;
        for (std::size_t index = 0; index < planned.column_handles.size(); ++index) {
            const ColumnHandle& a = result.column_handles[index];
            const ColumnHandle& b = planned.column_handles[index];
            EXPECT_EQ(std::tie(a.left, a.right, a.x, a.y), std::tie(b.left, b.right, b.x, b.y)) << edit;
        }
        ASSERT_EQ(result.glyphs.size(), planned.glyphs.size()) << edit;
        for (std::size_t index = 0; index < planned.glyphs.size(); ++index) {
            const PositionedGlyph& a = result.glyphs[index];
            const PositionedGlyph& b = planned.glyphs[index];
            ASSERT_EQ(std::tie(a.code_point, a.node, a.x, a.y), std::tie(b.code_point, b.node, b.x, b.y))
                << edit;
        }
    }

    /// What lies under a point at the right end of a row, as the view's pointer finds it, is as in `planned`.
    void expect_rows_found_as_in(const LayoutResult& planned, std::string_view edit)
    {
        std::vector<NodeId> rows;
        std::ranges::copy_if(doc.get(table).children, std::back_inserter(rows),
                             [&](NodeId child) { return doc.get(child).kind == NodeKind::Row; });
        for (const NodeId row : {rows.front(), rows[rows.size() / 2], rows.back()}) {
            const auto box = std::ranges::find(planned.boxes, row, &LayoutBox::node);
            ASSERT_NE(box, planned.boxes.end()) << edit;
            const double x = box->x + box->w - 1;
            const double y = box->y + box->h / 2;
            const auto under = [&](const LayoutResult& layout) {
                return find_box_level_with(layout, y, y, [&](const LayoutBox& each) {
                    return doc.get(each.node).kind == NodeKind::Row && each.x <= x && x < each.x + each.w;
                });
            };
            EXPECT_EQ(under(result), under(planned)) << edit;
            EXPECT_TRUE(under(result)) << edit;
        }
    }

    /// Types the keys into a cell after what `typed` holds, one at a time, each step against a fresh plan.
    void type_keys(NodeId cell, std::string& typed, std::string_view keys)
    {
        for (const char key : keys) {
            typed += key;
            set_text(cell, typed);
            expect_as_planned_afresh(typed);
        }
    }

    /// Takes the keys of `typed` back one at a time until it is `length` long, each step against a fresh
    /// plan.
    void take_back(NodeId cell, std::string& typed, std::size_t length)
    {
        while (typed.size() > length) {
            typed.pop_back();
            set_text(cell, typed);
            expect_as_planned_afresh("taken back to " + typed);
        }
    }

    /// Types into a cell one key at a time, until the cell no longer fits its column in the view; then, if
    /// asked, takes the keys back one at a time.
    void type_a_rows_worth(NodeId cell, bool then_take_back = false)
    {
        lay_out();
        std::string typed;
        type_keys(cell, typed,
                  "a row's worth of words typed into one cell, one key at a time, "
                  "until the words wrap in a column narrower than they are");
        if (then_take_back)
            take_back(cell, typed, 0);
    }

    /// The stamp of the run of the table's rows.
    std::uint64_t rows_stamp() const
    {
        const std::span<const BoxRun> runs = result.boxes.runs();
        const auto rows = std::ranges::find_if(runs, [&](const BoxRun& run) {
            return run.first < run.end && result.boxes.node(run.first) == doc.get(table).children.front();
        });
        return rows == runs.end() ? 0 : rows->stamp;
    }

    std::vector<std::vector<NodeId>> cells;
    double view_width = 600;
};

TEST_F(EditedTables, DrawAsAFreshPlanWouldAfterEachEdit)
{
    fill(60);
    doc.edit(table).set_cols("rll");
    lay_out();
    const Document before = doc;
    NodeId caption = kNoNode;
    const std::vector<std::pair<std::string_view, std::function<void()>>> edits = {
        {"a cell out of view made wider", [&] { set_text(cells[40][1], "abcdefghij"); }},
        {"the same cell made narrower", [&] { set_text(cells[40][1], "a"); }},
        {"a cell in view made wider", [&] { set_text(cells[1][2], "xx"); }},
        {"a new longest word", [&] { set_text(cells[50][2], "extraordinarily"); }},
        {"the longest word gone", [&] { set_text(cells[50][2], "x"); }},
        {"two cells at once", [&] { set_text(cells[3][1], "one two"), set_text(cells[45][2], "three"); }},
        {"a column of numbers given a word", [&] { set_text(cells[20][0], "n/a"); }},
        {"a column of numbers again", [&] { set_text(cells[20][0], "12.5"); }},
        {"a cell given an alignment", [&] { doc.edit(cells[2][1]).set_align("center"); }},
        {"a paragraph in a cell", [&] { add(cells[30][2], Paragraph, "a paragraph of its own"); }},
        {"a row added",
         [&] {
             add_row({"1", "new", "row"});
         }},
        {"a caption added", [&] { caption = add(table, Caption, "Rows"); }},
        {"the caption retitled", [&] { set_text(caption, "Rows and their kinds"); }},
        {"a row deleted", [&] { doc.detach(doc.get(cells[10][0]).parent); }},
        {"a row in view set on its baseline",
         [&] { doc.edit(doc.get(cells[2][0]).parent).set_valign("baseline"); }},
        {"a heading in a cell of that row", [&] { doc.edit(add(cells[2][2], Heading, "Large")).level = 1; }},
        {"a cell of that row made wider", [&] { set_text(cells[2][1], "a cell on the baseline"); }},
        {"a cell across two rows", [&] { doc.edit(cells[4][2]).set_rowspan(2); }},
        {"a cell in a row that it crosses", [&] { set_text(cells[5][1], "crossed"); }},
        {"a cell across two columns", [&] { doc.edit(cells[7][1]).set_colspan(2); }},
        {"a column given a share of the width", [&] { doc.edit(cells[9][2]).set_width(40); }},
        {"a cell typed into beside it", [&] { set_text(cells[9][1], "typed beside"); }},
        {"a cell typed into below it", [&] { set_text(cells[13][2], "typed below"); }},
        {"the share taken back", [&] { doc.edit(cells[9][2]).set_width(0); }},
        {"the table drawn without lines",
         [&] { doc.edit(table).set_frame("void"), doc.edit(table).set_rules("none"); }},
        {"a cell of words asked to align on its decimal point",
         [&] { doc.edit(cells[8][1]).set_align("decimal"); }},
        {"a number asked so", [&] { set_text(cells[8][1], "3.25"); }},
        {"a row put in among the others",
         [&] {
             const NodeId row = doc.get(add_row({"2", "put", "in"}).front()).parent;
             doc.detach(row);
             doc.insert_after(doc.get(cells[12][0]).parent, row);
         }},
        {"a cell below the row put in", [&] { set_text(cells[14][1], "below"); }},
        {"a cell above it", [&] { set_text(cells[11][1], "above"); }},
        {"a word made the longest of its column, and a wide cell in another",
         [&] {
             set_text(cells[6][1], "extraordinarily"), set_text(cells[9][2], repeated("other words ", 12));
         }},
        {"a cell too wide for the column of the view", [&] { set_text(cells[5][1], repeated("word ", 60)); }},
        {"the longest word made short among squeezed columns", [&] { set_text(cells[6][1], "a"); }},
        {"undo of all", [&] { doc = before; }},
    };
    for (const auto& [what, edit] : edits) {
        edit();
        expect_as_planned_afresh(what);
    }
    EXPECT_GT(engine.work().paragraphs_placed_in_moved_columns, 0u);
}

TEST_F(EditedTables, ShowThePicturesThatALongCellNamesAsAFreshPlanWould)
{
    // A cell of a long word is measured after an edit from its measure before; that its text holds no
    // picture's address is known from it, too, until an edit writes one.
    engine.settings.auto_images = true;
    fill(6);
    std::string text(40'000, 'w');
    set_text(cells[2][1], text);
    lay_out();
    const std::vector<std::tuple<std::string_view, std::function<void()>, std::size_t>> edits = {
        {"a letter at the start", [&] { text.insert(0, 1, 'a'); }, 0},
        {"an address in the middle", [&] { text.insert(20'000, " https://example.org/a.png "); }, 1},
        {"a letter at the start again", [&] { text.insert(0, 1, 'b'); }, 1},
        {"the address's mark broken", [&] { text.erase(text.find("://") + 1, 1); }, 0},
        {"a letter at the end", [&] { text += 'c'; }, 0},
        {"the mark made whole again", [&] { text.insert(text.find(":/") + 1, "/"); }, 1},
    };
    for (const auto& [what, edit, pictures] : edits) {
        edit();
        set_text(cells[2][1], text);
        expect_as_planned_afresh(what);
        EXPECT_EQ(result.images.size(), pictures) << what;
        // The cell's row is measured to hold the picture below its text.
        const auto row = std::ranges::find(result.boxes, doc.get(cells[2][1]).parent, &LayoutBox::node);
        ASSERT_NE(row, result.boxes.end()) << what;
        for (const PositionedImage& picture : result.images)
            EXPECT_GE(row->y + row->h, picture.y + picture.h) << what;
    }
}

TEST_F(EditedTables, FollowLettersInALongCellOfCharactersAlikeAndInAShortCellBesideItAsAFreshPlanWould)
{
    // A cell of a long word of characters alike, as a script set without spaces is, beside a short cell:
    // letters typed and erased at the long one's start, in its middle and at its end, undone and done
    // again, and letters typed into the short one and taken back, which move the long one's column. Each
    // step lays out as a fresh plan would, and a letter in the long cell breaks again only the lines about
    // it and a few places' worth after it, taking the rest from the measure before it.
    fill(4);
    constexpr std::string_view kCharacters[] = {"\u4e2d", "\u6587", "\u5b57", "\u6f22", "\u8a9e", "\u65e5"};
    std::mt19937 random(71);
    std::string word;
    for (int letter = 0; letter < 60'000; ++letter)
        word += kCharacters[random() % std::size(kCharacters)];
    const NodeId long_cell = cells[1][2];
    const NodeId short_cell = cells[1][1];
    set_text(long_cell, word);
    set_text(short_cell, "a cell");
    lay_out();
    std::string beside = "a cell";
    std::vector<std::string> states{word};
    std::size_t now = 0;
    // Where a character begins, a share of the way into the word.
    const auto at = [&](double share) {
        auto place = static_cast<std::size_t>(static_cast<double>(word.size() - 1) * share);
        while ((static_cast<unsigned char>(word[place]) & 0xc0) == 0x80)
            --place;
        return place;
    };
    const auto erase_at = [&](std::size_t place) {
        word.erase(place, static_cast<unsigned char>(word[place]) < 0x80 ? 1 : 3);
    };
    const std::pair<std::string_view, std::function<void()>> in_the_word[] = {
        {"a letter of its own at the start", [&] { word.insert(0, kCharacters[1]); }},
        {"a narrow letter at the start", [&] { word.insert(0, "i"); }},
        {"Backspace after the first letter", [&] { erase_at(0); }},
        {"a letter of its own in the middle", [&] { word.insert(at(0.5), kCharacters[2]); }},
        {"Backspace in the middle", [&] { erase_at(at(0.5)); }},
        {"a letter of its own at the end", [&] { word += kCharacters[3]; }},
        {"Backspace at the end", [&] { erase_at(at(1)); }},
    };
    const LayoutWork& work = engine.work();
    const std::size_t taken_before = work.lines_taken_evenly;
    const std::size_t resumed_before = work.measures_resumed;
    for (int step = 0; step < 24; ++step) {
        std::string what;
        const std::size_t choice = random() % 10;
        if (choice == 0 && now > 0) {
            what = "undone";
            word = states[--now];
        } else if (choice == 1 && now + 1 < states.size()) {
            what = "done again";
            word = states[++now];
        } else if (choice == 2) {
            what = "a letter in the short cell";
            beside += 'w';
        } else if (choice == 3 && beside.size() > 1) {
            what = "Backspace in the short cell";
            beside.pop_back();
        } else {
            const auto& [name, edit] = in_the_word[random() % std::size(in_the_word)];
            what = name;
            edit();
            states.resize(++now);
            states.push_back(word);
        }
        set_text(long_cell, word);
        set_text(short_cell, beside);
        const std::size_t broken_before = work.lines_broken_after_edits;
        expect_as_planned_afresh(what + ", step " + std::to_string(step));
        // The word's lines are a few thousand in its column; a letter breaks no more than a few hundred of
        // them in each measure of the cell, where the column stayed.
        if (what.find("short cell") == std::string::npos) {
            EXPECT_LT(work.lines_broken_after_edits - broken_before, 1'500u) << what << ", step " << step;
        }
    }
    EXPECT_GT(work.lines_taken_evenly, taken_before + 10'000);
    EXPECT_GT(work.measures_resumed, resumed_before);
}

/// Every line start of a node in a layout, those it notes and those it reads from a kept table, in order.
std::vector<std::tuple<std::uint32_t, std::uint32_t, double, double>>
line_starts_of(const LayoutResult& layout, NodeId node)
{
    std::vector<std::tuple<std::uint32_t, std::uint32_t, double, double>> starts;
    const auto note = [&](const LineStart& start) {
        if (start.node == node)
            starts.emplace_back(start.span, start.offset, start.x, start.y);
    };
    std::ranges::for_each(layout.line_starts, note);
    for (const auto& kept : layout.kept_line_starts) {
        for (std::size_t index = 0; index < kept->size(); ++index)
            note((*kept)[index]);
    }
    std::ranges::sort(starts);
    return starts;
}

TEST_F(EditedTables, SetOnlyTheBandOfALongCellBesideAShortOneUntilTheRowsSettle)
{
    // A row of a long cell of words and a long cell of characters alike, as a script set without spaces is,
    // with a short cell between them: letters typed into the short one and taken back move both long ones'
    // columns, which breaks every line of theirs at the new width. The view's layout, which puts the rows
    // in its band first, breaks their lines only down to below its band, as the rows' heights come from
    // the plan, and measures them at their new rooms only when the rows settle, as their rows run on far
    // below the band whatever their new heights; the layouts that settle the rows measure them a bounded
    // number of lines at a time, each going on where the last stopped, the band as a fresh layout shows it
    // all the while, and the layout that settles the rows then equals a fresh plan and layout, line starts
    // and all.
    // Letters in the long cells, undo, done again and scrolls come between, and between the layouts that
    // settle. Bare addresses are marked, and pictures shown for them, as a view does.
    fill(4);
    engine.settings.auto_links = true;
    engine.settings.auto_images = true;
    std::mt19937 random(87);
    std::string prose;
    while (prose.size() < 100'000)
        prose += random_letters(random, 1 + random() % 9) + (random() % 12 == 0 ? ". " : " ");
    constexpr std::string_view kCharacters[] = {"\u4e2d", "\u6587", "\u5b57", "\u6f22", "\u8a9e", "\u65e5"};
    std::string characters;
    for (int letter = 0; letter < 40'000; ++letter)
        characters += kCharacters[random() % std::size(kCharacters)];
    const NodeId long_words = cells[1][2];
    const NodeId long_characters = cells[1][0];
    const NodeId short_cell = cells[1][1];
    // One word, the widest of its column at its narrowest and at its natural width, so that each letter in it
    // moves the columns.
    std::string beside = "beside";
    set_text(long_words, prose);
    set_text(long_characters, characters);
    set_text(short_cell, beside);
    lay_out();
    std::vector<std::pair<std::string, std::string>> states{{prose, characters}};
    std::size_t now = 0;
    const LayoutWork& work = engine.work();
    const std::size_t set_to_band_before = work.cells_set_to_band;
    const std::size_t stopped_before = work.measures_stopped;
    const std::size_t ahead_before = work.tables_broken_ahead;
    // A few hundred lines a layout, of the thousands in each long cell.
    constexpr std::size_t kLinesMeasured = 400;
    // A measure stops at the first place it keeps past its bound: a few thousand characters on.
    constexpr std::size_t kLinesPastBound = 1'000;
    // Makes a step of those a person takes, by its `choice` of 12, in the texts, a letter in a long cell
    // within the first `share` of its text; answers whether it was in the short cell.
    const auto take_step = [&](std::string& what, std::size_t choice, std::size_t share = 1) {
        if (choice < 3) {
            what = "a letter in the short cell";
            beside += static_cast<char>('a' + random() % 26);
        } else if (choice < 5 && beside.size() > 1) {
            what = "Backspace in the short cell";
            beside.pop_back();
        } else if (choice == 5 && now > 0) {
            what = "undone";
            std::tie(prose, characters) = states[--now];
        } else if (choice == 6 && now + 1 < states.size()) {
            what = "done again";
            std::tie(prose, characters) = states[++now];
        } else if (choice == 7) {
            // Near the table's top, or to the long row's end, where the rows below it come into view.
            const std::size_t where = random() % 4;
            const LayoutBox row = box(doc.get(long_words).parent);
            const double top = where < 3 ? static_cast<double>(where) * 700 : row.y + row.h - 150;
            what = where < 3 ? "a scroll" : "a scroll to the long row's end";
            request.viewport = {top, top + 200, 100};
        } else {
            what = choice % 2 ? "a letter among the words" : "a letter among the characters";
            std::string& text = choice % 2 ? prose : characters;
            const std::size_t at = random() % (text.size() / 3 / share) * 3;
            text.insert(at,
                        choice % 2 ? std::string_view("e") : kCharacters[random() % std::size(kCharacters)]);
            states.resize(++now);
            states.emplace_back(prose, characters);
        }
        return what.find("short cell") != std::string::npos;
    };
    // Only the cells whose text changed are edited, as a person's key edits one.
    const auto edit_cells = [&] {
        for (const auto& [cell, text] :
             {std::pair{long_words, &prose}, std::pair{long_characters, &characters},
              std::pair{short_cell, &beside}}) {
            if (plain_text(doc.get(cell)) != *text)
                set_text(cell, *text);
        }
    };
    std::size_t settled_in_slices = 0;
    for (int step = 0; step < 30; ++step) {
        std::string what;
        const bool beside_edit = take_step(what, random() % 12);
        what += ", step " + std::to_string(step);
        const std::size_t broken_before = work.lines_broken_placing_cells;
        const std::size_t measured_before = work.lines_broken_measuring_cells;
        const std::size_t guessed_before = work.bytes_read_for_guessed_depths;
        const std::size_t searched_before = work.long_texts_searched_for_addresses;
        step_as_a_view(what, edit_cells);
        const std::size_t placed = work.lines_broken_placing_cells - broken_before;
        const std::size_t measured = work.lines_broken_measuring_cells - measured_before;
        const std::size_t guessed = work.bytes_read_for_guessed_depths - guessed_before;
        const std::size_t searched = work.long_texts_searched_for_addresses - searched_before;
        // Thousands of lines in each long cell; the band near the table's top holds a few dozen. Neither is
        // measured at its new room while its row runs on far below the band.
        if (beside_edit && request.viewport.top < 2'000) {
            EXPECT_LT(placed, 600u) << what;
            EXPECT_LT(measured, 100u) << what;
            // The depth below the band is guessed from what the band read, not from the whole of each text.
            EXPECT_LT(guessed, 40'000u) << what;
            // Nor is a long text that no letter changed searched again for an address.
            EXPECT_EQ(searched, 0u) << what;
        }
        // The rows settle a step a frame, as a view settles them: every cell measured at its new room, a long
        // cell's measure a bounded number of lines a frame, with the long cells' lines still broken only
        // down to below the band, and then those lines alone. A step may come between those frames, after
        // which they begin again, the measures going on from where they stopped.
        request.cells_to_band = true;
        request.measure_lines = kLinesMeasured;
        for (int frame = 0;; ++frame) {
            ASSERT_LT(frame, 1'000) << what;
            const std::size_t frame_placed_before = work.lines_broken_placing_cells;
            const std::size_t frame_measured_before = work.lines_broken_measuring_cells;
            const HeldRow held =
                request.viewport.top > 0 ? result.boxes.row_at(request.viewport.top) : HeldRow{};
            lay_out(view_width);
            EXPECT_LT(work.lines_broken_measuring_cells - frame_measured_before,
                      kLinesMeasured + kLinesPastBound)
                << what << ", frame " << frame;
            // The lines to the band's bottom, and those broken ahead below it, within the same bound.
            if (request.viewport.top < 2'000) {
                EXPECT_LT(work.lines_broken_placing_cells - frame_placed_before +
                              (work.lines_broken_measuring_cells - frame_measured_before),
                          600u + kLinesMeasured + kLinesPastBound)
                    << what;
            }
            if (!result.cells_unsettled)
                break;
            ++settled_in_slices;
            EXPECT_TRUE(result.rows_left_out) << what;
            expect_band_as_afresh(what + ", frame " + std::to_string(frame), held);
            if (random() % 2 == 0) {
                // Letters in the long cells land before where their measures stopped, as well as after: half
                // of these steps are letters among the words, whose measure stops, near their start.
                constexpr std::size_t kLetterAmongWords = 9;
                std::string between;
                if (random() % 2)
                    take_step(between, kLetterAmongWords, 10);
                else
                    take_step(between, random() % 12);
                between += " between the frames that settle, step " + std::to_string(step);
                request.cells_to_band = false;
                request.measure_lines = 0;
                step_as_a_view(between, edit_cells);
                request.cells_to_band = true;
                request.measure_lines = kLinesMeasured;
            }
        }
        request.cells_to_band = false;
        request.measure_lines = 0;
        const std::size_t settle_measured_before = work.lines_broken_measuring_cells;
        const std::size_t settle_placed_before = work.lines_broken_placing_cells;
        expect_as_planned_afresh(what);
        EXPECT_FALSE(result.rows_left_out) << what;
        EXPECT_EQ(work.lines_broken_measuring_cells, settle_measured_before) << what;
        // The layout that places the whole cells finds their lines broken ahead.
        if (request.viewport.top < 2'000) {
            EXPECT_LT(work.lines_broken_placing_cells - settle_placed_before, 600u) << what;
        }
        LayoutEngine fresh{canvas.fonts(), &images};
        fresh.settings = engine.settings;
        LayoutRequest afresh = request;
        afresh.earlier = nullptr;
        const LayoutResult planned = fresh.layout(doc, afresh);
        for (const NodeId cell : {long_words, long_characters})
            ASSERT_EQ(line_starts_of(result, cell), line_starts_of(planned, cell)) << what;
    }
    EXPECT_GT(work.cells_set_to_band, set_to_band_before);
    // The long cells were measured over several layouts, each going on from where the last stopped.
    EXPECT_GT(settled_in_slices, 10u);
    EXPECT_GT(work.measures_stopped, stopped_before + 10);
    EXPECT_GT(work.tables_broken_ahead, ahead_before + 2);
}

TEST_F(EditedTables, FindsAnAddressTypedIntoALongCellFromWhatEachLetterChanged)
{
    // A long cell of words held in pieces, typed into where it stands as a person's keys write it, bare
    // addresses marked as a view marks them: a letter that brings no address's mark is not searched for one
    // through the whole text, and the letters that write an address one at a time, and take its mark out
    // again, leave the glyphs in view linked as a fresh layout links them.
    fill(3);
    engine.settings.auto_links = true;
    std::mt19937 random(89);
    std::string prose;
    while (prose.size() < 200'000)
        prose += random_letters(random, 1 + random() % 9) + " ";
    const NodeId long_cell = cells[1][2];
    set_text(long_cell, prose);
    ASSERT_TRUE(doc.get(long_cell).spans.front().text.in_pieces());
    // Opened as a view opens it, which breaks the cell's lines only down to below its band.
    step_as_a_view("the view at the top", [] {});
    const LayoutWork& work = engine.work();
    const auto linked_in_view = [&](const LayoutResult& layout) {
        std::vector<std::pair<std::uint32_t, bool>> glyphs;
        for (const PositionedGlyph& glyph : layout.glyphs)
            if (glyph.node == long_cell && glyph.y >= request.viewport.top &&
                glyph.y < request.viewport.bottom)
                glyphs.emplace_back(glyph.offset, glyph.kind == InlineKind::Link);
        std::ranges::sort(glyphs);
        return glyphs;
    };
    const std::size_t at = prose.find(' ', 40) + 1;
    const std::string address = "https://example.org/x ";
    const auto type = [&](std::size_t place, std::string_view typed) {
        doc.edit(long_cell).spans.front().text.insert(place, typed);
    };
    // Each step with whether the text held no mark before it and holds none after it, which then reads only
    // what the step changed.
    struct Step {
        std::string what;
        std::function<void()> edit;
        bool unmarked = false;
    };
    std::vector<Step> steps;
    const std::size_t mark_ends = address.find("://") + 3;
    for (std::size_t letter = 0; letter < address.size(); ++letter)
        steps.push_back({"the address typed to " + address.substr(0, letter + 1),
                         [&, letter] { type(at + letter, address.substr(letter, 1)); },
                         letter + 1 < mark_ends});
    steps.push_back({"its mark's colon taken out",
                     [&] { doc.edit(long_cell).spans.front().text.erase(at + address.find(':'), 1); }});
    steps.push_back({"a letter far below the view", [&] { type(prose.size() - 100, "q"); }, true});
    steps.push_back({"the colon typed again", [&] { type(at + address.find(':'), ":"); }});
    for (const auto& [what, edit, unmarked] : steps) {
        const std::size_t searched_before = work.long_texts_searched_for_addresses;
        step_as_a_view(what, edit);
        LayoutEngine fresh{canvas.fonts(), &images};
        fresh.settings = engine.settings;
        LayoutRequest afresh = request;
        afresh.earlier = nullptr;
        EXPECT_EQ(linked_in_view(result), linked_in_view(fresh.layout(doc, afresh))) << what;
        if (unmarked) {
            EXPECT_EQ(work.long_texts_searched_for_addresses, searched_before) << what;
        }
    }
    EXPECT_TRUE(std::ranges::any_of(linked_in_view(result), [](const auto& glyph) { return glyph.second; }));
}

TEST_F(EditedTables, SetTheBandOfALongCellFromItsLinesBeforeAnEdit)
{
    // A long cell of words seen in its middle: a letter typed there, as a view lays out the rows in its band
    // first, sets the band from the lines broken down to it before, carried past the edit, rather than
    // breaking the cell's text from its start to the band again. Letters, spaces and Backspace land in the
    // band, above it and far below it; the layouts that settle the rows come between some of them, going on
    // with those lines. Every band equals a fresh layout's, and once the rows settle, the whole cell does,
    // line starts and all, with the lines carried past every edit.
    fill(3);
    std::mt19937 random(88);
    std::string prose;
    while (prose.size() < 400'000)
        prose += random_letters(random, 1 + random() % 9) + (random() % 12 == 0 ? ". " : " ");
    const NodeId long_cell = cells[1][2];
    set_text(long_cell, prose);
    // The view's first layout is in the cell's middle, as where a document opens at a place; a layout of the
    // whole by another engine tells where that is.
    const std::optional<LayoutBox> row = row_laid_out_whole(long_cell);
    ASSERT_TRUE(row);
    const double middle = row->y + row->h / 2;
    request.viewport = {middle, middle + 200, 100};
    step_as_a_view("the view in the cell's middle", [] {});
    const LayoutWork& work = engine.work();
    const std::size_t set_before = work.cells_set_from_lines_ahead;
    const std::size_t ahead_before = work.tables_broken_ahead;
    for (int step = 0; step < 40; ++step) {
        const std::optional<std::size_t> in_band = offset_in_band(long_cell, random);
        ASSERT_TRUE(in_band) << "step " << step;
        const std::size_t choice = random() % 10;
        const std::size_t at = choice < 7   ? *in_band
                               : choice < 9 ? random() % (*in_band + 1)
                                            : std::min(prose.size(), *in_band + 50'000 + random() % 20'000);
        std::string what;
        if (random() % 4 == 0 && at > 0) {
            what = "Backspace";
            prose.erase(at - 1, 1);
        } else {
            const bool space = random() % 4 == 0;
            what = space ? "a space" : "a letter";
            prose.insert(at, space ? std::string(" ") : random_letters(random, 1));
        }
        what += std::string(choice < 7   ? " in the band"
                            : choice < 9 ? " above it"
                                         : " far below it") +
                ", step " + std::to_string(step);
        const std::size_t placed_before = work.lines_broken_placing_cells;
        step_as_a_view(what, [&] { set_text(long_cell, prose); });
        // Two thousand lines stand above the band; a letter in it breaks none of them again to place it.
        if (choice < 7) {
            EXPECT_LT(work.lines_broken_placing_cells - placed_before, 100u) << what;
        }
        // A frame or two that settle the rows, going on with the lines carried past the letter.
        settle_a_little(what, random);
    }
    EXPECT_GT(work.cells_set_from_lines_ahead, set_before + 10);
    // Settled, the lines carried past the edits are the cell's, as a fresh layout breaks them.
    settle_rows();
    EXPECT_GT(work.tables_broken_ahead, ahead_before);
    expect_as_planned_afresh("settled");
    EXPECT_EQ(line_starts_of(result, long_cell), line_starts_of(laid_out_afresh(), long_cell));
}

TEST_F(EditedTables, CarryTheLinesOfALongCellOfCharactersAlikePastALetterThatMovesThemAll)
{
    // A long cell of characters of one width set as one word, seen some way into it: a letter typed in the
    // band pushes a character on from line to line, often through every line broken ahead of the band, so
    // that no line broken again meets one of those. The lines broken again down to there are the cell's
    // lines then, and the band is set from them, the rest left to be broken ahead as before, rather than
    // breaking the cell's text from its start again. Scrolls down come between. Every band equals a fresh
    // layout's, and once the rows settle, the whole cell does, line starts and all.
    fill(3);
    std::mt19937 random(89);
    constexpr std::string_view kCharacters[] = {"\u4e2d", "\u6587", "\u5b57", "\u6f22", "\u8a9e", "\u65e5"};
    std::string characters;
    for (int letter = 0; letter < 120'000; ++letter)
        characters += kCharacters[random() % std::size(kCharacters)];
    const NodeId long_cell = cells[1][2];
    set_text(long_cell, characters);
    const std::optional<LayoutBox> row = row_laid_out_whole(long_cell);
    ASSERT_TRUE(row);
    request.viewport = {row->y + 4'000, row->y + 4'200, 100};
    step_as_a_view("the view some way into the cell", [] {});
    const LayoutWork& work = engine.work();
    for (int step = 0; step < 24; ++step) {
        const std::optional<std::size_t> in_band = offset_in_band(long_cell, random);
        ASSERT_TRUE(in_band) << "step " << step;
        const std::size_t at = *in_band * 3;
        std::string what;
        // Now and then the view scrolls on down, into lines broken ahead after a letter, or far below them.
        if (step % 4 == 3) {
            const double down = step % 8 == 7 ? 20'000 : 7'000;
            request.viewport.top += down;
            request.viewport.bottom += down;
            step_as_a_view("a scroll down, step " + std::to_string(step), [] {});
            continue;
        }
        if (random() % 4 == 0 && at > 0) {
            what = "Backspace";
            characters.erase(at - 3, 3);
        } else {
            what = "a character";
            characters.insert(at, kCharacters[random() % std::size(kCharacters)]);
        }
        what += " in the band, step " + std::to_string(step);
        const std::size_t placed_before = work.lines_broken_placing_cells;
        step_as_a_view(what, [&] { set_text(long_cell, characters); });
        // Two hundred lines stand above the band; a letter in it breaks none of them again to place it.
        EXPECT_LT(work.lines_broken_placing_cells - placed_before, 100u) << what;
        // A frame or two that settle the rows, going on with the lines carried past the letter.
        settle_a_little(what, random);
    }
    settle_rows();
    expect_as_planned_afresh("settled");
    EXPECT_EQ(line_starts_of(result, long_cell), line_starts_of(laid_out_afresh(), long_cell));
    // And so are the cell's last lines.
    const LayoutBox settled_row = box(doc.get(long_cell).parent);
    request.viewport = {settled_row.y + settled_row.h - 300, settled_row.y + settled_row.h - 100, 100};
    step_as_a_view("a scroll to the cell's end", [] {});
}

TEST_F(EditedTables, KeepTheBoxesOfTheirRowsWhileNoRowMoves)
{
    fill(60);
    lay_out();
    const std::uint64_t first = rows_stamp();
    ASSERT_NE(first, 0u);
    const struct {
        std::string_view edit;
        std::function<void()> change;
        std::optional<bool> keeps_rows;
    } steps[] = {
        {"a key in a cell in view", [&] { set_text(cells[2][2], "xy"); }, true},
        {"keys that widen the table", [&] { set_text(cells[2][2], "wider than the others"); }, true},
        {"a key out of view", [&] { set_text(cells[40][1], "abc"); }, true},
        {"a row made taller", [&] { set_text(cells[2][2], repeated("words that wrap in their column ", 8)); },
         false},
        {"the row as it was", [&] { set_text(cells[2][2], "x"); }, false},
        {"the view scrolled",
         [&] {
             request.viewport = {400, 600, 100};
         },
         std::nullopt},
        {"a key after the scroll", [&] { set_text(cells[30][2], "yz"); }, true},
    };
    std::uint64_t stamp = first;
    for (const auto& step : steps) {
        step.change();
        expect_as_planned_afresh(step.edit);
        if (step.keeps_rows) {
            EXPECT_EQ(rows_stamp() == stamp, *step.keeps_rows) << step.edit;
        }
        stamp = rows_stamp();
    }
    // A layout for another view between two of this one's leaves this one's rows as they were.
    LayoutRequest other = request;
    other.earlier = nullptr;
    EXPECT_NE(engine.layout(doc, other).boxes.runs().front().stamp, stamp);
    expect_as_planned_afresh("after another view's layout");
    EXPECT_EQ(rows_stamp(), stamp);
}

// A layout whose rows a table takes over is left empty. Where its glyphs took megabytes, as a table
// squeezed to a character a line has them, the new layout writes on in their room, which alone goes back to
// the system once freed; a smaller room is kept for the layout after it.
TEST_F(EditedTables, WriteInTheRoomOfTheGlyphsOfTheLayoutWhoseRowsTheyTakeOverWhereItIsLarge)
{
    const NodeId head = add(table, Row);
    const NodeId body = add(table, Row);
    for (int col = 0; col < 3; ++col) {
        add(head, Cell, "c" + std::to_string(col));
        add(body, Cell, "harbour " + std::to_string(col));
    }
    const NodeId typed = doc.get(body).children[1];
    for (const int columns : {3, 20'000}) {
        for (int col = static_cast<int>(doc.get(head).children.size()); col < columns; ++col) {
            add(head, Cell, "c" + std::to_string(col));
            add(body, Cell, "harbour " + std::to_string(col % 1000));
        }
        const std::string name = std::to_string(columns) + " columns";
        lay_out();
        const PositionedGlyph* const room = result.glyphs.data();
        const GlyphRun* const lines_room = result.lines.data();
        const std::size_t capacity = result.glyphs.capacity();
        const bool large = capacity * sizeof(PositionedGlyph) >= kBlocksOfTheirOwn;
        ASSERT_EQ(large, columns > 3) << name;
        for (const std::string_view text : {"xy", "xyz"}) {
            set_text(typed, text);
            LayoutResult next = engine.layout(doc, request);
            ASSERT_FALSE(next.glyphs.empty()) << name << ", " << text;
            EXPECT_TRUE(result.boxes.empty()) << name << ", " << text;
            EXPECT_TRUE(result.glyphs.empty()) << name << ", " << text;
            EXPECT_TRUE(result.lines.empty()) << name << ", " << text;
            EXPECT_TRUE(result.line_starts.empty()) << name << ", " << text;
            if (large) {
                EXPECT_EQ(next.glyphs.data(), room) << name << ", " << text;
                EXPECT_EQ(result.glyphs.capacity(), 0u) << name << ", " << text;
                // The index, made after every glyph is placed, is written in that layout's room too, and
                // none of it is held beside the new layout's.
                EXPECT_EQ(next.lines.data(), lines_room) << name << ", " << text;
                for (const auto& [index, left] : {std::pair{"lines", result.lines.capacity()},
                                                  {"glyph order", result.glyph_order.capacity()},
                                                  {"node runs", result.node_runs.capacity()},
                                                  {"line start runs", result.line_start_runs.capacity()}})
                    EXPECT_EQ(left, 0u) << name << ", " << text << ": " << index;
            } else {
                EXPECT_EQ(result.glyphs.data(), room) << name << ", " << text;
                EXPECT_EQ(result.glyphs.capacity(), capacity) << name << ", " << text;
            }
            engine.recycle(std::exchange(result, std::move(next)));
            expect_as_planned_afresh(name + ", typed to " + std::string(text));
            if (!large)
                break;
        }
    }
}

TEST_F(EditedTables, LetWhatTheLayoutWhoseRowsTheyTakeOverDrewGoBeforeTheyArePlannedAndPlaced)
{
    // The header cells have fills, and every column its rules and handle: all of them in the layout before
    // are drawn anew, and are not to be held beside the plan while it measures the cells, nor beside the
    // new ones while the cells are placed.
    const NodeId head = add(table, Row);
    const NodeId body = add(table, Row);
    for (int col = 0; col < 20'000; ++col) {
        doc.edit(add(head, Cell, "c" + std::to_string(col))).level = 1;
        add(body, Cell, "harbour " + std::to_string(col % 1000));
    }
    lay_out();
    ASSERT_FALSE(result.table_rules.empty());
    ASSERT_FALSE(result.column_handles.empty());
    ASSERT_FALSE(result.cell_fills.empty());
    ASSERT_GE(result.glyphs.capacity() * sizeof(PositionedGlyph), kBlocksOfTheirOwn);
    int asked_while_placing = 0;
    engine.set_stop_asked([&] {
        // Until the rows are taken over; the glyphs' room is taken as the cells begin to be placed.
        if (!result.boxes.empty()) {
            asked_while_placing += result.glyphs.capacity() == 0 ? 1 : 0;
            EXPECT_EQ(result.table_rules.allocated_bytes(), 0u);
            EXPECT_EQ(result.column_handles.capacity(), 0u);
            EXPECT_EQ(result.cell_fills.allocated_bytes(), 0u);
        }
        return false;
    });
    set_text(doc.get(body).children[1], "xy");
    LayoutResult next = engine.layout(doc, request);
    engine.set_stop_asked({});
    EXPECT_GT(asked_while_placing, 0);
    EXPECT_TRUE(result.boxes.empty());
    engine.recycle(std::exchange(result, std::move(next)));
    expect_as_planned_afresh("typed in a table of 20,000 columns");
}

TEST_F(EditedTables, PlaceTheRowsThatMovedAsAFreshPlanWouldWhereTheRestStay)
{
    fill(60);
    lay_out();
    NodeId above = kNoNode;
    LayoutRequest other = request;
    other.earlier = nullptr;
    const std::vector<std::pair<std::string_view, std::function<void()>>> edits = {
        {"a row in view made taller, which takes a row out of view",
         [&] { set_text(cells[2][2], repeated("words that wrap in their column ", 8)); }},
        {"the row as it was", [&] { set_text(cells[2][2], "x"); }},
        {"a row out of view made taller", [&] { set_text(cells[40][1], repeated("more words ", 30)); }},
        {"a row made taller while the table widens",
         [&] { set_text(cells[3][0], "widest"), set_text(cells[45][2], repeated("taller ", 30)); }},
        {"a row out of view as it was while one in view grows",
         [&] { set_text(cells[45][2], "x"), set_text(cells[1][1], repeated("in view ", 30)); }},
        {"two edits, with a layout for another view between",
         [&] {
             set_text(cells[20][1], repeated("first ", 30));
             engine.layout(doc, other);
             set_text(cells[10][1], repeated("second ", 30));
         }},
        {"a row made taller and back again, with a layout for another view between",
         [&] {
             set_text(cells[25][1], repeated("again ", 30));
             engine.layout(doc, other);
             set_text(cells[25][1], "ab");
         }},
        {"a block put in above the table",
         [&] {
             above = add(root, Paragraph, "a paragraph above");
             doc.detach(above);
             doc.insert_child(root, 0, above);
         }},
        {"a row in view made taller below it", [&] { set_text(cells[1][1], "ab"); }},
        {"the block above made taller", [&] { set_text(above, repeated("a longer paragraph ", 20)); }},
    };
    for (const auto& [what, edit] : edits) {
        edit();
        expect_as_planned_afresh(what);
    }
}

TEST_F(EditedTables, PlaceRowsFarApartThatGrowAsAFreshPlanWouldAndLeaveAnEarlierLayoutsRowsWhereTheyLay)
{
    fill(300);
    lay_out();
    LayoutRequest other = request;
    other.earlier = nullptr;
    const LayoutResult other_view = engine.layout(doc, other);
    const std::vector<LayoutBox> other_boxes(other_view.boxes.begin(), other_view.boxes.end());
    const std::string tall = repeated("words that wrap in their column ", 8);
    const std::vector<std::pair<std::string_view, std::function<void()>>> edits = {
        {"a row far down made taller", [&] { set_text(cells[200][1], tall); }},
        {"rows side by side made taller",
         [&] { set_text(cells[62][1], tall), set_text(cells[63][2], tall); }},
        {"rows far apart made taller at once",
         [&] { set_text(cells[10][1], tall), set_text(cells[150][2], tall), set_text(cells[298][1], tall); }},
        {"the last row made taller", [&] { set_text(cells[299][2], tall); }},
        {"a row far down replaced by another",
         [&] {
             const NodeId row = doc.get(add_row({"1", "new", "row"}).front()).parent;
             const NodeId replaced = doc.get(cells[100][0]).parent;
             doc.detach(row);
             doc.insert_after(replaced, row);
             doc.detach(replaced);
         }},
        {"one of them as it was", [&] { set_text(cells[150][2], "x"); }},
        {"the rest as they were",
         [&] {
             for (const std::size_t row : {10, 62, 63, 200, 298, 299})
                 for (const std::size_t col : {1, 2})
                     set_text(cells[row][col], "x");
         }},
    };
    for (const auto& [what, edit] : edits) {
        edit();
        expect_as_planned_afresh(what);
    }
    EXPECT_TRUE(std::ranges::equal(other_view.boxes, other_boxes));
}

TEST_F(EditedTables, FollowARowsWorthOfTypingIntoACellOfAShortTable)
{
    fill(10);
    type_a_rows_worth(cells[5][1]);
}

TEST_F(EditedTables, GiveUpAtOnceWhereAskedToAndThenDrawAsAFreshPlanWould)
{
    // Asked to end in the middle of measuring a long table afresh, and in the middle of measuring again the
    // cells that an edit changed, after which the plan kept is half brought up to date. Each cell of the
    // middle column is a few paragraphs, which are blocks of their own to measure.
    constexpr int kRows = 400;
    constexpr int kParagraphs = 10;
    constexpr int kEdited = 250;
    std::vector<std::vector<NodeId>> paragraphs;
    for (int row = 0; row < kRows; ++row) {
        const std::string number = std::to_string(row);
        const NodeId tr = add(table, Row);
        add(tr, Cell, number);
        const NodeId middle = add(tr, Cell);
        paragraphs.emplace_back();
        for (int line = 0; line < kParagraphs; ++line)
            paragraphs.back().push_back(
                add(middle, Paragraph, "line " + std::to_string(line) + " of " + number));
        add(tr, Cell, "kind " + number);
    }
    static_assert(kEdited * kParagraphs > 2 * flow::StopCheck::kBlocksBetweenAsks);
    bool asked_to_stop = false;
    int asked = 0;
    engine.set_stop_asked([&] {
        ++asked;
        return asked_to_stop;
    });
    for (const bool kept_plan : {false, true}) {
        if (kept_plan) {
            lay_out();
            for (int row = 0; row < kEdited; ++row)
                for (const NodeId paragraph : paragraphs[static_cast<std::size_t>(row)])
                    set_text(paragraph, std::to_string(paragraph));
        }
        asked_to_stop = true;
        asked = 0;
        lay_out(view_width);
        EXPECT_TRUE(result.stopped) << kept_plan;
        EXPECT_TRUE(result.glyphs.empty()) << kept_plan;
        EXPECT_EQ(asked, 1) << kept_plan;
        asked_to_stop = false;
        expect_as_planned_afresh(kept_plan ? "after a layout of an edit that gave up"
                                           : "after one that gave up");
        EXPECT_FALSE(result.stopped) << kept_plan;
    }
}

TEST_F(EditedTables, AskWhetherToGiveUpAsTheyReadCellsAlikeAsOftenAsAsTheyLayOutBlocks)
{
    // The cells of a long table are mostly found alike with one measured before and not laid out, but each
    // counts toward the next ask as a block laid out does: a first layout asked to end while it reads them
    // gives up within as many cells as blocks, and the layout after it is a fresh plan's.
    constexpr int kRows = 30'000;
    fill(kRows);
    const int cells = 3 * (kRows + 1);
    int asked = 0;
    int stop_at = 0;
    engine.set_stop_asked([&] { return ++asked == stop_at; });
    for (const int ask : {1, 20, 60}) {
        asked = 0;
        stop_at = ask;
        lay_out();
        EXPECT_TRUE(result.stopped) << "at ask " << ask;
        EXPECT_EQ(asked, ask);
    }
    asked = 0;
    stop_at = 0;
    lay_out();
    ASSERT_FALSE(result.stopped);
    EXPECT_GE(asked, cells / static_cast<int>(flow::StopCheck::kBlocksBetweenAsks));
    expect_as_planned_afresh("after first layouts that gave up while they read the cells");
}

TEST_F(EditedTables, FollowARowsWorthOfTypingIntoACellOfALongTable)
{
    fill(60);
    type_a_rows_worth(cells[30][1]);
}

TEST_F(EditedTables, FollowACellTypedPastItsColumnsRoomAndBack)
{
    fill(60);
    const std::vector<std::pair<std::string_view, std::function<void()>>> tables = {
        {"alone", [] {}},
        {"beside a cell of another column that fits until the typing squeezes it",
         [&] { set_text(cells[20][2], repeated("other ", 8)); }},
        {"beside a wrapped cell of another column",
         [&] { set_text(cells[20][2], repeated("other words ", 12)); }},
        {"beside a cell of its own column that wraps",
         [&] { set_text(cells[50][1], repeated("more ", 30)); }},
        {"beside wrapped cells of every column, alike and not, and one across two",
         [&] {
             for (const int row : {10, 40, 55})
                 set_text(cells[row][2], repeated("alike ", 9));
             set_text(cells[45][2], repeated("unlike ", 11));
             set_text(cells[15][0], repeated("first ", 10));
             doc.edit(cells[25][1]).set_colspan(2);
             set_text(cells[25][1], repeated("across two columns ", 6));
         }},
        {"beside a column of numbers", [&] { doc.edit(table).set_cols("rll"); }},
    };
    for (const auto& [what, change] : tables) {
        SCOPED_TRACE(what);
        change();
        type_a_rows_worth(cells[30][1], true);
    }
}

TEST_F(EditedTables, FollowLettersTypedIntoATableSqueezedToACharacterALineAsAFreshPlanWould)
{
    // Hundreds of columns, each below its narrowest character, most of whose cells keep only the rooms in
    // which they stand a character a line: letters and spaces typed into cells at the start, the middle and
    // the end, then taken back, each step drawn as a fresh plan would draw it.
    constexpr std::string_view kWords[] = {"the", "harbour", "1234", "i", "W", "understanding"};
    std::mt19937 random(11);
    constexpr std::size_t kColumns = 400;
    for (int row = 0; row < 4; ++row) {
        const NodeId tr = add(table, Row);
        cells.emplace_back();
        for (std::size_t col = 0; col < kColumns; ++col) {
            std::string text(kWords[random() % std::size(kWords)]);
            if (random() % 2)
                text += " " + std::string(kWords[random() % std::size(kWords)]);
            cells.back().push_back(add(tr, Cell, text));
        }
    }
    lay_out(view_width);
    for (const NodeId cell : {cells[0][0], cells[1][kColumns / 2], cells[3][kColumns - 1]}) {
        const std::string before(doc.get(cell).spans.front().text.view());
        std::string typed = before;
        for (const char key : std::string_view("ab c")) {
            typed += key;
            set_text(cell, typed);
            expect_as_planned_afresh("typed " + typed);
        }
        while (typed.size() > 1) {
            typed.pop_back();
            set_text(cell, typed);
            expect_as_planned_afresh("taken back to " + typed);
        }
        set_text(cell, before);
        expect_as_planned_afresh("back to " + before);
    }
}

/// Rows of cells of seeded spans up to `most_spanned` columns, and between them a few columns of plain cells,
/// one over another, which wrap or stand a character a line as the letters typed into either kind move the
/// columns. Each step, and each letter taken back, is drawn as a fresh plan would draw it.
class SpanningTables : public EditedTables {
protected:
    void type_among_spans(unsigned most_spanned, std::size_t cells_a_row)
    {
        std::mt19937 random(most_spanned);
        std::vector<unsigned> spans(cells_a_row);
        for (unsigned& span : spans)
            span = random() % 4 == 0 ? 1 : 2 + random() % (most_spanned - 1);
        spans[1] = 1;
        std::vector<NodeId> spanning;
        std::vector<NodeId> plain;
        for (int row = 0; row < 4; ++row) {
            const NodeId tr = add(table, Row);
            for (const unsigned span : spans) {
                if (span == 1) {
                    plain.push_back(add(tr, Cell, repeated("ab ", 1 + row * 3)));
                    continue;
                }
                spanning.push_back(add(tr, Cell, row == 2 ? repeated("cd ", 12) : "x"));
                doc.edit(spanning.back()).set_colspan(span);
            }
        }
        lay_out(view_width);
        for (const NodeId cell : {spanning.front(), plain.front(), plain.back(), spanning.back()}) {
            const std::string before(doc.get(cell).spans.front().text.view());
            std::string typed = before;
            for (const char key :
                 std::string_view(" and words typed into it until it is wider than the page")) {
                typed += key;
                set_text(cell, typed);
                expect_as_planned_afresh("typed " + typed);
            }
            while (typed.size() > before.size()) {
                typed.pop_back();
                set_text(cell, typed);
                expect_as_planned_afresh("taken back to " + typed);
            }
        }
    }
};

TEST_F(SpanningTables, FollowLettersTypedAmongCellsThatSpanThousandsOfColumnsAsAFreshPlanWould)
{
    // Past the most columns that a cell may span: most columns are spanned by no cell alone.
    type_among_spans(1200, 12);
}

TEST_F(SpanningTables, FollowLettersTypedAmongCellsThatSpanAFewColumnsAsAFreshPlanWould)
{
    // Narrow enough for the plain cells to wrap rather than stand a character a line.
    type_among_spans(3, 5);
}

/// Tables of thousands of cells that lie in view whole, as a row of thousands of columns squeezed to the page
/// does, and so keep their plans for the letters typed into them. Letters go into the first, a middle and
/// the last cell, and into a cell spanning many columns, until the word typed into is the widest, so that
/// every column is scaled anew, and are taken back again; at the widest the document is stepped back and
/// forth as undo and redo do. Each step is drawn as a fresh plan would draw it.
class WideRows : public EditedTables, public testing::WithParamInterface<std::uint64_t> {
protected:
    struct Shape {
        std::size_t columns;
        std::size_t rows;
        bool spans;  ///< A first row of cells that span up to a few hundred columns each.
    };

    static Shape shape_for(std::uint64_t seed)
    {
        constexpr std::array<Shape, 7> shapes = {{{50'000, 1, false},
                                                  {10'000, 1, false},
                                                  {5'000, 2, true},
                                                  {1'000, 5, false},
                                                  {200, 30, true},
                                                  {20, 250, false},
                                                  {3, 1'400, false}}};
        return shapes[seed % shapes.size()];
    }

    WideRows()
    {
        // The whole table lies in the band, however tall.
        request.viewport = {0, 80'000, 100};
        view_width = 600;
    }

    void fill_wide(const Shape& shape, std::mt19937_64& random)
    {
        constexpr std::array<std::string_view, 5> words = {"alpha", "be", "gamma", "delta", "epsilon"};
        if (shape.spans) {
            const NodeId tr = add(table, Row);
            for (std::size_t col = 0; col < shape.columns;) {
                const std::size_t span = std::min<std::size_t>(shape.columns - col, 1 + random() % 300);
                spanning.push_back(add(tr, Cell, "spans " + std::to_string(span)));
                doc.edit(spanning.back()).set_colspan(static_cast<std::uint32_t>(span));
                col += span;
            }
        }
        for (std::size_t row = 0; row < shape.rows; ++row) {
            const NodeId tr = add(table, Row);
            std::vector<NodeId> row_cells;
            for (std::size_t col = 0; col < shape.columns; ++col) {
                const std::size_t number = random() % 10'000;
                row_cells.push_back(
                    add(tr, Cell, std::string(words[number % words.size()]) + " " + std::to_string(number)));
            }
            cells.push_back(std::move(row_cells));
        }
    }

    /// Types letters at the end of a cell until its last word is wider than any other, steps back to the
    /// document before them and forth again, and takes them back one at a time.
    void type_past_the_widest_and_back(NodeId cell, std::string_view where)
    {
        const Document before = doc;
        for (const char letter : std::string_view("wxyzwx")) {
            type_at_end(cell, letter);
            lay_out_and_expect_as_fresh(std::string(where) + ", typed " + letter);
        }
        const Document typed = doc;
        doc = before;
        lay_out_and_expect_as_fresh(std::string(where) + ", undone");
        doc = typed;
        lay_out_and_expect_as_fresh(std::string(where) + ", redone");
        for (int letter = 0; letter < 6; ++letter) {
            take_back_a_letter(cell);
            lay_out_and_expect_as_fresh(std::string(where) + ", taken back " + std::to_string(letter));
        }
    }

    void lay_out_and_expect_as_fresh(const std::string& step)
    {
        expect_as_planned_afresh(step);
        // Else the plan is kept because the table runs out of view, as other tests follow.
        ASSERT_LT(box(table).y + box(table).h, request.viewport.band_bottom()) << step;
    }

    /// Lays a table out once, types a letter into its last cell, and compares the cells that the letter has
    /// measured with those that the first layout did.
    void plan_again_for_the_first_letter(std::uint64_t seed)
    {
        std::mt19937_64 random(seed);
        fill_wide(shape_for(seed), random);
        lay_out(view_width);
        const std::size_t first_layout = engine.work().cells_measured;
        type_at_end(cells.back().back(), 'w');
        lay_out_and_expect_as_fresh("the first letter");
        const std::size_t first_letter = engine.work().cells_measured - first_layout;
        // Its own cell at each of its widths, and those whose lines the columns' new widths change.
        EXPECT_LT(first_letter * 20, first_layout) << first_letter << " of " << first_layout;
    }

    std::vector<NodeId> spanning;
};

TEST_P(WideRows, FollowLettersTypedPastTheWidestWordAndBackAsAFreshPlanWould)
{
    std::mt19937_64 random(GetParam());
    const Shape shape = shape_for(GetParam());
    fill_wide(shape, random);
    lay_out(view_width);
    const std::vector<NodeId>& last_row = cells.back();
    type_past_the_widest_and_back(last_row.back(), "the last cell");
    type_past_the_widest_and_back(cells.front().front(), "the first cell");
    type_past_the_widest_and_back(cells[cells.size() / 2][last_row.size() / 2], "a middle cell");
    if (!spanning.empty())
        type_past_the_widest_and_back(spanning[spanning.size() / 2], "a spanning cell");
}

/// The first letter after a table is opened plans again from the plan of its first layout only the cells that
/// it changes, as every letter after it does.
TEST_P(WideRows, PlanAgainOnlyTheCellsThatTheFirstLetterAfterTheirFirstLayoutChanges)
{
    plan_again_for_the_first_letter(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Seeded, WideRows, testing::Range<std::uint64_t>(0, 7));

/// The same in a long column cut into pages, which is laid out whole at every change.
class WideRowsInPages : public WideRows {
protected:
    WideRowsInPages() { request.pages = ColumnOfPages{}; }
};

TEST_P(WideRowsInPages, PlanAgainOnlyTheCellsThatTheFirstLetterAfterTheirFirstLayoutChanges)
{
    plan_again_for_the_first_letter(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Seeded, WideRowsInPages, testing::Range<std::uint64_t>(0, 7));

TEST_F(EditedTables, FollowTheFirstCellTypedWiderWhileWrappedCellsOfTheOtherColumnsNarrow)
{
    fill(60);
    // Some of them lose a line at one key and keep their lines over the next few; two read alike; in others
    // a line ends in a run of spaces, at a line break, or in a word cut for want of room.
    for (const auto& [row, col, text] :
         {std::tuple{10, 1, repeated("short words ", 9)}, std::tuple{25, 2, repeated("a few more words ", 7)},
          std::tuple{40, 2, repeated("a few more words ", 7)}, std::tuple{55, 1, repeated("w ", 40)},
          std::tuple{15, 1, repeated("runs  of   spaces ", 8)},
          std::tuple{20, 2, repeated("broken\nlines ", 9)},
          std::tuple{35, 1, "a " + repeated("unbrokenword", 12) + " after"}})
        set_text(cells[row][col], text);
    doc.edit(cells[45][2]).set_align("right");
    set_text(cells[45][2], repeated("set to the right ", 6));
    const NodeId first = doc.get(doc.get(table).children.front()).children.front();
    lay_out();
    std::string typed = "n";
    type_keys(first, typed, "umberedrowsofthetablewiderthanitwas");
    take_back(first, typed, 1);
}

TEST_F(EditedTables, BreakCellsThatComeToWrapAsTheirColumnNarrowsFromTheirWords)
{
    // A long cell squeezes the table from the first row on; below it, cells of the second column that fit,
    // from half its room to all of it, which the first column's letters make wrap a few at a time. Each
    // reads otherwise, so that none takes the measure of another.
    add_row({"n", repeated("the widest cell of the table ", 12)}, 1);
    std::vector<NodeId> fitting;
    for (int row = 0; row < 120; ++row)
        fitting.push_back(add_row(
            {"x", (row % 2 ? repeated("harbour ", 4 + row % 4) : repeated("of a stream ", 3 + row % 3)) +
                      std::to_string(row)})[1]);
    const NodeId first = doc.get(doc.get(table).children.front()).children.front();
    view_width = 520;
    lay_out();
    const LayoutWork before = engine.work();
    std::string typed = "n";
    type_keys(first, typed, "umberedrowsofthetable");
    // Each letter measures the cell typed in, in up to three forms, and breaks the others again from their
    // words, where they come to wrap too: most of them do, and fewer are measured whole than they are many.
    const LayoutWork after = engine.work();
    const std::size_t typed_forms = 3 * (typed.size() - 1);
    EXPECT_GT(after.cells_broken_again - before.cells_broken_again, fitting.size());
    EXPECT_LT(after.cells_measured - before.cells_measured, typed_forms + fitting.size());
    take_back(first, typed, 1);
}

/// A long table of a shape drawn from a seed.
class ShapedTable : public EditedTables {
protected:
    explicit ShapedTable(const test::TableShape& of) : shape(of)
    {
        const NodeId head = add(table, Row);
        for (const std::string& text : test::shaped_head(shape))
            doc.edit(add(head, Cell, text)).level = 1;
        for (std::size_t row = 0; row < shape.rows; ++row) {
            const NodeId row_node = add(table, Row);
            cells.emplace_back();
            for (std::size_t col = 0; col < shape.columns; ++col) {
                cells.back().push_back(add(row_node, Cell));
                put(cells.back().back(), test::shaped_cell(shape, {row, col}));
            }
        }
    }

    void put(NodeId cell, const test::ShapedCell& content)
    {
        using enum test::ShapedCellKind;
        if (content.kind == Empty)
            return;
        const InlineKind kind = content.kind == Code   ? InlineKind::Code
                                : content.kind == Link ? InlineKind::Link
                                                       : InlineKind::Text;
        InlineSpan& span = doc.append_text(cell, content.text, kind);
        if (kind == InlineKind::Link)
            span.set_href("https://example.org/" + content.text);
    }

    /// Lays the table out with the view on the row of `cell`.
    void look_at(NodeId cell)
    {
        const LayoutBox row = box(doc.get(cell).parent);
        request.viewport = {row.y - 150, row.y + 150, 100};
        lay_out(view_width);
    }

    std::size_t measured_by_a_fresh_plan()
    {
        LayoutEngine fresh{canvas.fonts(), &images};
        fresh.settings = engine.settings;
        LayoutRequest afresh = request;
        afresh.earlier = nullptr;
        fresh.layout(doc, afresh);
        return fresh.work().cells_measured;
    }

    /// Where the lines of each cell begin, in a fresh layout of the whole table.
    std::map<std::uint32_t, std::vector<std::pair<std::uint32_t, std::uint32_t>>> lines_of_cells()
    {
        LayoutEngine fresh{canvas.fonts(), &images};
        fresh.settings = engine.settings;
        LayoutRequest whole = request;
        whole.earlier = nullptr;
        whole.viewport = {};
        std::map<std::uint32_t, std::vector<std::pair<std::uint32_t, std::uint32_t>>> lines;
        std::map<std::uint32_t, double> last_baseline;
        for (const PositionedGlyph& glyph : fresh.layout(doc, whole).glyphs) {
            const auto [last, first] = last_baseline.try_emplace(glyph.node, glyph.y);
            if (glyph.node != 0 && (first || last->second != glyph.y))
                lines[glyph.node].emplace_back(glyph.span, glyph.offset);
            last->second = glyph.y;
        }
        return lines;
    }

    const test::TableShape shape;
};

/// Seeded tables of many shapes, from a library's reference of four columns to others of two to eight, with
/// empty cells, short ones, cells that wrap, code, links and words that no column can show, at several
/// widths.
class ShapedTables : public ShapedTable, public testing::WithParamInterface<std::uint64_t> {
protected:
    ShapedTables()
        : ShapedTable(GetParam() == 0 ? test::reference_shape(1'500)
                                      : test::table_shape(GetParam(), 1'000 + GetParam() * 200))
    {
        view_width = 450 + static_cast<double>(GetParam() % 3) * 250;
    }
};

TEST_P(ShapedTables, FollowLettersTypedInFourOfTheirCellsAsAFreshPlanWould)
{
    lay_out(view_width);
    const test::ShapedPlace widest = test::widest_word_cell(shape);
    const std::pair<std::string_view, NodeId> places[] = {
        {"the last cell", cells.back().back()},
        {"the first cell", doc.get(doc.get(table).children.front()).children.front()},
        {"a middle row's cell", cells[shape.rows / 2][shape.columns / 2]},
        {"the cell of the widest word", cells[widest.row][widest.col]},
    };
    for (const auto& [place, cell] : places) {
        look_at(cell);
        const std::size_t planned_afresh = measured_by_a_fresh_plan();
        for (const char letter : std::string_view("xyz")) {
            type_at_end(cell, letter);
            const std::size_t before = engine.work().cells_measured;
            const std::string what = std::string(place) + ", letter " + letter;
            expect_as_planned_afresh(what);
            // The cell, and those that wrap in the columns that its letter made wider or narrower.
            EXPECT_LT((engine.work().cells_measured - before) * 8, planned_afresh) << what;
        }
    }
}

TEST_P(ShapedTables, MeasureAgainOnlyTheCellsWhoseLinesALetterChanges)
{
    lay_out(view_width);
    // Its letters move every column a little, and the cells that wrap with them.
    const test::ShapedPlace widest = test::widest_word_cell(shape);
    const NodeId cell = cells[widest.row][widest.col];
    look_at(cell);
    auto lines_before = lines_of_cells();
    for (const char letter : std::string_view("xyz")) {
        type_at_end(cell, letter);
        const std::size_t before = engine.work().cells_measured;
        lay_out(view_width);
        const std::size_t measured = engine.work().cells_measured - before;
        const auto lines = lines_of_cells();
        const auto changed = std::ranges::count_if(lines, [&](const auto& entry) {
            return entry.first != cell && lines_before[entry.first] != entry.second;
        });
        // Its own cell is measured for each of its widths: natural, narrowest, with its long words cut, and
        // in its room.
        EXPECT_LE(measured, static_cast<std::size_t>(changed) + 4) << letter;
        lines_before = lines;
    }
}

// The reference's four columns, then from 3 to 8 and from 2 to 6.
INSTANTIATE_TEST_SUITE_P(Seeded, ShapedTables, testing::Range<std::uint64_t>(0, 12));

/// Where in a squeezed table the letters are typed.
enum class SqueezedPlace { HeadsFirstCell, LastCell, LongWordsCell };

/// Long tables whose columns a letter squeezes, as one that takes them past the page's width does, and then
/// lets go: a reference whose name column holds an identifier in every 900th row, a table of keys and ids of
/// 70 letters without a space, tables of six columns with code, links and cells that wrap, and tables whose
/// cells mix code and links into their words. Each seed is typed into at each of three places apart, so
/// that no one test walks them all.
class SqueezedTables : public ShapedTable,
                       public testing::WithParamInterface<std::tuple<std::uint64_t, SqueezedPlace>> {
protected:
    static test::TableShape shape_for(std::uint64_t seed)
    {
        if (seed >= 8)
            return test::mixed_runs_shape(300 + (seed - 8) * 150);
        switch (seed % 4) {
        case 0: return test::long_names_shape(2'700);
        case 1: return test::identifiers_shape(300 + seed * 40);
        default: return test::table_shape(seed % 4 == 2 ? 11 : 4, 700 + seed * 50);
        }
    }

    SqueezedTables() : ShapedTable(shape_for(seed()))
    {
        view_width = 520 + static_cast<double>(seed() / 4) * 90;
    }

    static std::uint64_t seed() { return std::get<0>(GetParam()); }

    /// A cell of a long word, other than the widest, which a few letters make the widest.
    NodeId long_word_cell() const
    {
        const test::ShapedPlace widest = test::widest_word_cell(shape);
        for (std::size_t row = 0; row < shape.rows; ++row) {
            for (std::size_t col = 0; col < shape.columns; ++col) {
                if (test::shaped_cell(shape, {row, col}).kind == test::ShapedCellKind::LongWord &&
                    (row != widest.row || col != widest.col))
                    return cells[row][col];
            }
        }
        return cells.back().back();
    }

    /// The cell that this test types into.
    NodeId place_to_type()
    {
        switch (std::get<1>(GetParam())) {
        case SqueezedPlace::HeadsFirstCell: return doc.get(doc.get(table).children.front()).children.front();
        case SqueezedPlace::LastCell: return cells.back().back();
        case SqueezedPlace::LongWordsCell: return long_word_cell();
        }
        return cells.back().back();
    }
};

TEST_P(SqueezedTables, FollowCellsTypedPastThePageAndBackAsAFreshPlanWould)
{
    lay_out(view_width);
    const NodeId cell = place_to_type();
    constexpr int kLetters = 24;
    bool squeezed = false;
    look_at(cell);
    const InlineSpans before = doc.get(cell).runs_kept();
    const std::size_t measured_before = engine.work().cells_measured;
    for (int letter = 0; letter < kLetters; ++letter) {
        const double was = width();
        type_at_end(cell, static_cast<char>('a' + letter % 26));
        expect_as_planned_afresh("letter " + std::to_string(letter));
        // A table as wide as the page grows no more: its columns give way.
        squeezed |= width() == was;
    }
    const InlineSpans typed = doc.get(cell).runs_kept();
    for (int letter = 0; letter < kLetters; ++letter) {
        take_back_a_letter(cell);
        expect_as_planned_afresh("taken back to letter " + std::to_string(letter));
    }
    for (const auto& [step, spans] : {std::pair{"redone", typed}, std::pair{"undone", before}}) {
        doc.edit(cell).spans = spans;
        expect_as_planned_afresh(step);
    }
    // Of the cells, only those whose lines the columns' moves changed were laid out again, each about once:
    // far fewer than a plan of the table lays out.
    EXPECT_LT(engine.work().cells_measured - measured_before, shape.rows * shape.columns / 2);
    EXPECT_TRUE(squeezed);
}

TEST_P(SqueezedTables, ShowTheRowsInViewAsAFreshPlanWouldAndSettleTheOthersLater)
{
    lay_out(view_width);
    const NodeId cell = place_to_type();
    constexpr int kLetters = 16;
    look_at(cell);
    for (int letter = 0; letter < kLetters; ++letter)
        step_as_a_view("letter " + std::to_string(letter),
                       [&] { type_at_end(cell, static_cast<char>('a' + letter)); });
    const InlineSpans all_typed = doc.get(cell).runs_kept();
    for (int letter = 0; letter < kLetters / 2; ++letter)
        step_as_a_view("taken back to letter " + std::to_string(letter), [&] { take_back_a_letter(cell); });
    step_as_a_view("redone", [&] { doc.edit(cell).spans = all_typed; });
    // A layout that does not put the band's rows first settles the others: all is then as planned afresh.
    expect_as_planned_afresh("settled");
    EXPECT_FALSE(result.rows_left_out);
    for (int letter = 0; letter < kLetters; ++letter)
        step_as_a_view("taken back again, letter " + std::to_string(letter),
                       [&] { take_back_a_letter(cell); });
    expect_as_planned_afresh("taken back and settled");
    // The letters typed here move a column whose cells wrap below the view, whose rows then wait to be
    // settled: the head's first cell moves the names, keys and mixed runs, and a long word the six columns
    // of 11. Six columns of 4 fit the page, with their letters, as no other of these tables does.
    const SqueezedPlace moving =
        seed() % 4 == 2 ? SqueezedPlace::LongWordsCell : SqueezedPlace::HeadsFirstCell;
    if (seed() % 4 != 3 && std::get<1>(GetParam()) == moving) {
        EXPECT_TRUE(rows_were_left_out);
    }
}

TEST_P(SqueezedTables, FollowLettersTakenBackFromATableOpenedSqueezedAsAFreshPlanWould)
{
    // Opened with the letters already typed, so that the first move of its columns meets what a fresh plan
    // kept of them: taking the letters back widens the columns, and cells that wrapped stop wrapping.
    const NodeId cell = place_to_type();
    const InlineSpans before = doc.get(cell).runs_kept();
    constexpr int kLetters = 24;
    for (int letter = 0; letter < kLetters; ++letter)
        type_at_end(cell, static_cast<char>('a' + letter % 26));
    const InlineSpans typed = doc.get(cell).runs_kept();
    lay_out(view_width);
    look_at(cell);
    for (int letter = 0; letter < kLetters; ++letter) {
        take_back_a_letter(cell);
        expect_as_planned_afresh("taken back to letter " + std::to_string(kLetters - letter - 1));
    }
    for (int letter = 0; letter < kLetters / 2; ++letter) {
        type_at_end(cell, static_cast<char>('a' + letter));
        expect_as_planned_afresh("typed again, letter " + std::to_string(letter));
    }
    for (const auto& [step, spans] : {std::pair{"undone", before}, std::pair{"redone", typed}}) {
        doc.edit(cell).spans = spans;
        expect_as_planned_afresh(step);
    }
}

/// Names each case by its seed and the place typed into.
std::string squeezed_case_name(const testing::TestParamInfo<SqueezedTables::ParamType>& info)
{
    static constexpr std::string_view kPlaces[] = {"HeadsFirstCell", "LastCell", "LongWordsCell"};
    return "Seed" + std::to_string(std::get<0>(info.param)) + "At" +
           std::string(kPlaces[static_cast<std::size_t>(std::get<1>(info.param))]);
}

// The reference of long names, keys and ids, and six columns of two seeds, each at several widths; then
// six columns whose words hold code and links, in fonts that reach otherwise below the baseline.
INSTANTIATE_TEST_SUITE_P(Seeded, SqueezedTables,
                         testing::Combine(testing::Range<std::uint64_t>(0, 10),
                                          testing::Values(SqueezedPlace::HeadsFirstCell,
                                                          SqueezedPlace::LastCell,
                                                          SqueezedPlace::LongWordsCell)),
                         squeezed_case_name);

/// Words drawn from a list by a seeded generator, alike for a seed on every machine.
class SeededWords {
public:
    /// `stream` tells apart the words of fixtures that share a seed.
    SeededWords(std::uint64_t seed, std::uint64_t stream, std::span<const std::string_view> list)
        : state_(seed * 0x9E3779B97F4A7C15ull + stream), list_(list)
    {
    }

    std::uint64_t next(std::uint64_t below)
    {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return (state_ >> 33) % below;
    }

    std::string word() { return std::string(list_[next(list_.size())]); }

    std::string words(std::size_t count)
    {
        std::string text;
        for (std::size_t at = 0; at < count; ++at)
            text += (at ? " " : "") + word();
        return text;
    }

private:
    std::uint64_t state_;
    std::span<const std::string_view> list_;
};

/// Long and wide tables whose columns letters move while a view shows a few of their rows: of 2 to 200
/// columns and 1 to 2,000 rows, numbered in the first, whose other cells are empty, short, long words without
/// a space, seeded sentences, or one sentence that wraps in row after row, so that the cells of the rows in
/// view are found among many alike, or among few.
class ViewedTables : public EditedTables, public testing::WithParamInterface<std::uint64_t> {
protected:
    ViewedTables() : seeded(GetParam(), 11, kWords)
    {
        static constexpr std::pair<std::size_t, std::size_t> kShapes[] = {{2, 2'000}, {3, 1'200}, {4, 1},
                                                                          {7, 600},   {40, 80},   {200, 10}};
        const auto [columns, rows] = kShapes[GetParam() % std::size(kShapes)];
        view_width = 480 + static_cast<double>(GetParam() % 3) * 220;
        const NodeId head = add(table, Row);
        for (std::size_t col = 0; col < columns; ++col)
            doc.edit(add(head, Cell, "head " + std::to_string(col))).level = 1;
        for (std::size_t row = 0; row < rows; ++row) {
            const NodeId tr = add(table, Row);
            for (std::size_t col = 0; col < columns; ++col) {
                // The first column numbers the rows, as many do, and a letter in its head moves the others.
                const NodeId cell = add(tr, Cell);
                if (const std::string text = col == 0 ? std::to_string(row) : seeded_text(); !text.empty())
                    doc.append_text(cell, text);
                if (!long_word && doc.get(cell).spans.size() == 1 &&
                    doc.get(cell).spans.front().text.view().starts_with("mm"))
                    long_word = cell;
                last = cell;
            }
        }
        first = doc.get(head).children.front();
    }

    std::string seeded_text()
    {
        // Odd seeds' cells read alike less often, and are found among fewer.
        const std::uint64_t kind = seeded.next(10);
        if (kind < 4 && (GetParam() % 2 == 0 || kind == 0))
            return "the same words that wrap in row after row of this column";
        switch (kind) {
        case 4: return std::string(18 + seeded.next(40), 'm') + "q";
        case 5: return "";
        case 6:
        case 7: return seeded.word();
        default: return seeded.words(3 + seeded.next(12));
        }
    }

    /// Takes the cell back to its runs `before` and on to those `typed` as a view would, then settles the
    /// rows out of view and takes it back again, each as a fresh plan would.
    void undo_redo_and_settle(NodeId cell, const InlineSpans& before, const InlineSpans& typed)
    {
        step_as_a_view("undone", [&] { doc.edit(cell).spans = before; });
        step_as_a_view("redone", [&] { doc.edit(cell).spans = typed; });
        // A layout that does not put the band's rows first settles the others.
        expect_as_planned_afresh("settled");
        EXPECT_FALSE(result.rows_left_out);
        doc.edit(cell).spans = before;
        expect_as_planned_afresh("undone and settled");
    }

    static constexpr std::string_view kWords[] = {"a", "of", "the", "stream", "harbour", "understanding",
                                                  "W"};
    SeededWords seeded;
    NodeId first = 0;
    NodeId last = 0;
    NodeId long_word = 0;
};

TEST_P(ViewedTables, ShowTheRowsInViewAsAFreshPlanWouldWhileLettersMoveTheirColumns)
{
    lay_out(view_width);
    // The head's first cell, the last cell, and a long word, which its letters make the widest.
    for (const NodeId cell : {first, last, long_word ? long_word : last}) {
        const LayoutBox row = box(doc.get(cell).parent);
        request.viewport = {row.y - 150, row.y + 150, 100};
        lay_out(view_width);
        const InlineSpans before = doc.get(cell).runs_kept();
        for (int letter = 0; letter < 20; ++letter)
            step_as_a_view("letter " + std::to_string(letter), [&] {
                type_at_end(cell, letter % 6 == 5 ? ' ' : static_cast<char>('a' + letter));
            });
        const InlineSpans typed = doc.get(cell).runs_kept();
        for (int letter = 0; letter < 10; ++letter)
            step_as_a_view("taken back, letter " + std::to_string(letter), [&] { take_back_a_letter(cell); });
        undo_redo_and_settle(cell, before, typed);
    }
}

TEST_P(ViewedTables, ShowTheRowsInViewAsAFreshPlanWouldWhileLettersTakenBackWidenTheirColumns)
{
    // The cell is typed into before the table is first laid out, so that the letters taken back move the
    // columns of a fresh plan, wider, and the letters typed again narrower. Each shape is typed into at two
    // of the three places.
    const NodeId places[] = {first, last, long_word ? long_word : last};
    const NodeId cell = places[(GetParam() + GetParam() / 6) % std::size(places)];
    const InlineSpans before = doc.get(cell).runs_kept();
    for (int letter = 0; letter < 20; ++letter)
        type_at_end(cell, letter % 6 == 5 ? ' ' : static_cast<char>('a' + letter));
    const InlineSpans typed = doc.get(cell).runs_kept();
    lay_out(view_width);
    const LayoutBox row = box(doc.get(cell).parent);
    request.viewport = {row.y - 150, row.y + 150, 100};
    lay_out(view_width);
    for (int letter = 0; letter < 20; ++letter)
        step_as_a_view("taken back, letter " + std::to_string(letter), [&] { take_back_a_letter(cell); });
    for (int letter = 0; letter < 8; ++letter)
        step_as_a_view("typed again, letter " + std::to_string(letter),
                       [&] { type_at_end(cell, static_cast<char>('a' + letter)); });
    undo_redo_and_settle(cell, before, typed);
}

INSTANTIATE_TEST_SUITE_P(Seeded, ViewedTables, testing::Range<std::uint64_t>(0, 12));

/// A table of seeded cells, whose words are drawn from a list, alike for a seed on every machine.
class SeededTable : public EditedTables, public testing::WithParamInterface<std::uint64_t> {
protected:
    /// `stream` tells apart the words of fixtures that share a seed.
    SeededTable(std::uint64_t stream, std::span<const std::string_view> list)
        : seeded(GetParam(), stream, list)
    {
    }

    std::uint64_t next(std::uint64_t below) { return seeded.next(below); }
    std::string word() { return seeded.word(); }
    std::string words(std::size_t count) { return seeded.words(count); }

    SeededWords seeded;
};

/// Between `least` and `least + spread - 1` seeded words, set in one kind of run.
struct WordRun {
    std::size_t least = 1;
    std::uint64_t spread = 1;
    InlineKind kind = InlineKind::Text;
};

/// Appends runs of seeded words to a cell, drawn in their order, a space between each two: in the run before
/// it where that is plain text, else in the run after it.
void append_word_runs(Document& doc, NodeId cell, SeededWords& seeded, std::initializer_list<WordRun> runs)
{
    bool plain_before = false;
    for (const WordRun* run = runs.begin(); run != runs.end(); ++run) {
        std::string text = seeded.words(run->least + seeded.next(run->spread));
        if (run != runs.begin() && !plain_before)
            text = " " + text;
        plain_before = run->kind == InlineKind::Text;
        if (plain_before && run + 1 != runs.end())
            text += " ";
        doc.append_text(cell, text, run->kind);
    }
}

TEST_F(EditedTables, FollowCellsWhoseCodeReachesDeeperThanTheirWordsAsAFreshPlanWould)
{
    // Code set in a font that reaches deeper below the baseline than the body's, at the end of some cells,
    // in the middle of others, or not at all: a cell is as high as its lines and the depth of its last.
    DocStyle style = default_style();
    style.inlines[static_cast<std::size_t>(InlineKind::Code)].font = FontRole::heading;
    engine.set_style(&style);
    add_row({"n", repeated("the widest cell of the table ", 12)}, 1);
    static constexpr std::string_view kWords[] = {"a", "of", "the", "stream", "harbour", "window", "gully"};
    SeededWords seeded(3, 1, kWords);
    for (int row = 0; row < 90; ++row) {
        const NodeId cell = add_row({"x", ""})[1];
        switch (row % 3) {
        case 0: append_word_runs(doc, cell, seeded, {{4, 9}, {1, 2, InlineKind::Code}}); break;
        case 1: append_word_runs(doc, cell, seeded, {{2, 6}, {1, 3, InlineKind::Code}, {2, 8}}); break;
        default: doc.append_text(cell, seeded.words(5 + seeded.next(12))); break;
        }
    }
    const NodeId first = doc.get(doc.get(table).children.front()).children.front();
    view_width = 520;
    lay_out();
    std::string typed = "n";
    type_keys(first, typed, "umberedrowsofthetable");
    take_back(first, typed, 1);
}

/// A narrow first column whose one long word a person lengthens, beside a column of cells that wrap, of every
/// kind of text that a column's small moves may break otherwise: plain words, words cut across lines, runs
/// of other fonts, spaces in a row, a line break, a lone letter on a line.
class RewrappedCells : public SeededTable {
protected:
    static constexpr std::string_view kWords[] = {
        "a", "of", "the", "stream", "harbour", "window", "understanding", "x", "café", "morning"};

    RewrappedCells() : SeededTable(1, kWords)
    {
        typed = add_row({"typedIdentifierThatIsLongerThanItsColumn", ""}).front();
        for (int row = 0; row < 160; ++row) {
            const NodeId cell = add_row({std::to_string(row), ""})[1];
            wrapping.push_back(cell);
            switch (next(9)) {
            case 0:
                doc.append_text(cell, words(4 + next(20)) +
                                          " anIdentifierLongerThanAnyLineOfTheColumnCanHold " + words(3));
                break;
            case 1:
                append_word_runs(doc, cell, seeded,
                                 {{3, 6}, {2, 5, InlineKind::Strong}, {3, 6, InlineKind::Em}});
                break;
            case 2: append_word_runs(doc, cell, seeded, {{3, 6}, {1, 3, InlineKind::Code}, {3, 8}}); break;
            case 3: doc.append_text(cell, words(3 + next(6)) + "  " + words(3 + next(9))); break;
            case 4: doc.append_text(cell, words(3 + next(6)) + "\n" + words(3 + next(9))); break;
            case 5: doc.append_text(cell, " " + words(5 + next(12)) + " "); break;
            case 6: {
                std::string identifier;
                for (std::size_t length = 30 + next(170); identifier.size() < length;)
                    identifier += word();
                doc.append_text(cell, words(next(3)) + (identifier.size() % 2 ? " " : "") + identifier);
                break;
            }
            default: doc.append_text(cell, words(6 + next(30))); break;
            }
        }
    }

    NodeId typed = kNoNode;
    std::vector<NodeId> wrapping;  ///< The cells of the second column.
};

TEST_P(RewrappedCells, FollowAColumnMovedByEachLetterAsAFreshPlanWould)
{
    view_width = 420 + static_cast<double>(GetParam() % 4) * 60;
    lay_out(view_width);
    // The first letter may find the columns' narrowest widths, which the later ones keep.
    const auto type_a_letter = [&](int letter) {
        SpanText& text = doc.edit(typed).spans.back().text;
        text = std::string(text.view()) + static_cast<char>('a' + letter % 26);
        expect_as_planned_afresh("letter " + std::to_string(letter));
    };
    type_a_letter(0);
    const LayoutWork before = engine.work();
    for (int letter = 1; letter < 24; ++letter) {
        type_a_letter(letter);
        // Cells of the moving column given other words, whose lines the letters after break again: from
        // their new words, not from those they had.
        if (letter % 8 == 0) {
            for (std::size_t at = letter; at < wrapping.size(); at += 37) {
                set_text(wrapping[at],
                         repeated(at % 2 ? "of a harbour " : "understanding the stream ", letter));
                expect_as_planned_afresh("other words in row " + std::to_string(at));
            }
        }
    }
    // Of the cells whose lines the letters broke otherwise, most were broken again from their words, and
    // only those that gained or lost a line, or whose text has no words to break, were measured again.
    EXPECT_GT(engine.work().cells_broken_again - before.cells_broken_again,
              engine.work().cells_measured - before.cells_measured);
    // The cells whose lines they left alone were placed again where their column had moved.
    EXPECT_GT(engine.work().paragraphs_placed_in_moved_columns - before.paragraphs_placed_in_moved_columns,
              10u);
}

TEST_P(RewrappedCells, FollowCellsGivenOtherWordsBetweenTheLettersAsAFreshPlanWould)
{
    view_width = 420 + static_cast<double>(GetParam() % 4) * 60;
    lay_out(view_width);
    // Cells whose natural widths change move among those of their column, and so do the cells they pass,
    // whose lines the letters after break otherwise where they wrap.
    std::string text(doc.get(typed).spans.back().text.view());
    for (int letter = 0; letter < 24; ++letter) {
        for (int cell = 0; cell < 6; ++cell)
            set_text(wrapping[next(wrapping.size())], words(cell % 2 ? 1 : 30 + next(30)));
        text = letter < 12 ? text + static_cast<char>('a' + letter) : text.substr(0, text.size() - 1);
        doc.edit(typed).spans.back().text = text;
        expect_as_planned_afresh("letter " + std::to_string(letter));
    }
}

INSTANTIATE_TEST_SUITE_P(Seeded, RewrappedCells, testing::Range<std::uint64_t>(0, 8));

/// Cells given other texts, of widths that many others share, a width that makes one the widest of its
/// column and wrap, and back, as undo and redo give them, in tables of one to a hundred columns and one to
/// thousands of rows, squeezed and not: each column's cells stay widest first by the widths their records
/// keep, each once, and the plan kept up to date holds the widths and heights that a fresh plan finds.
TEST_F(Tables, KeepEachColumnsCellsWidestFirstByTheirRecordsThroughEditsAsAFreshPlanWould)
{
    constexpr std::array<std::string_view, 6> kTexts = {
        "a", "of the", "harbour 12", "7", "understanding the evening between the windows of the harbour", ""};
    struct Shape {
        int columns;
        int rows;
        double width;
    };
    for (const Shape shape : {Shape{1, 1, 300}, Shape{1, 2'000, 300}, Shape{4, 400, 260},
                              Shape{4, 400, 3'000}, Shape{100, 6, 900}}) {
        const std::string name = std::to_string(shape.columns) + " x " + std::to_string(shape.rows) + " in " +
                                 std::to_string(static_cast<int>(shape.width));
        doc = Document{};
        const NodeId grid = add(doc.create(Doc), Table);
        std::mt19937_64 random(static_cast<std::uint64_t>(shape.columns * 7919 + shape.rows));
        const auto text_of = [&] { return std::string(kTexts[random() % (kTexts.size() - 1)]); };
        std::vector<NodeId> cells;
        for (int row = 0; row < shape.rows; ++row) {
            const NodeId added = add(grid, Row);
            for (int col = 0; col < shape.columns; ++col)
                cells.push_back(add(added, Cell, text_of()));
        }
        const auto plan_afresh = [&] {
            FixturePass fixture{doc, engine, canvas.fonts()};
            return flow::plan_table(fixture.pass, doc.get(grid), shape.width);
        };
        flow::TablePlan kept = plan_afresh();
        const auto expect_as_planned_afresh = [&](const std::string& step) {
            for (std::uint32_t col = 0; col < kept.grid.columns; ++col) {
                const flow::CellsWidestFirst* const column = kept.facts.entries(col);
                ASSERT_NE(column, nullptr) << name << ", " << step;
                ASSERT_TRUE(column->runs_sound()) << name << ", " << step;
                std::set<std::uint32_t> listed;
                for (std::size_t place = 0; place < column->size(); ++place) {
                    const flow::WidthOfCell& entry = column->entries()[place];
                    EXPECT_EQ(kept.col(kept.cells[entry.cell]), col) << name << ", " << step;
                    EXPECT_TRUE(listed.insert(entry.cell).second) << name << ", " << step;
                    EXPECT_EQ(column->width_at(place), kept.cells[entry.cell].width) << name << ", " << step;
                }
                EXPECT_EQ(listed.size(), static_cast<std::size_t>(shape.rows)) << name << ", " << step;
            }
            const flow::TablePlan fresh = plan_afresh();
            EXPECT_EQ(kept.widths, fresh.widths) << name << ", " << step;
            ASSERT_EQ(kept.cells.size(), fresh.cells.size());
            for (std::size_t index = 0; index < fresh.cells.size(); ++index) {
                EXPECT_EQ(kept.cells[index].width, fresh.cells[index].width)
                    << name << ", " << step << ", " << index;
                EXPECT_EQ(kept.cells[index].height, fresh.cells[index].height)
                    << name << ", " << step << ", " << index;
            }
            EXPECT_EQ(kept.rows.heights, fresh.rows.heights) << name << ", " << step;
        };
        const auto change = [&](NodeId cell, const std::string& text, const std::string& step) {
            const Document earlier = doc;
            doc.edit(cell).spans = doc.get(cells.front()).runs_kept();
            doc.edit(cell).spans.back().text = text;
            FixturePass fixture{doc, engine, canvas.fonts()};
            const std::array<NodeId, 1> changed{cell};
            if (!flow::replan_cells(fixture.pass, doc.get(grid), changed, earlier, kept, shape.width))
                kept = plan_afresh();
            expect_as_planned_afresh(step);
        };
        for (int edit = 0; edit < 12 && !HasFailure(); ++edit) {
            const NodeId cell = cells[random() % cells.size()];
            const std::string before(doc.get(cell).spans.back().text.view());
            // The widest of its column, wrapping where the column is narrow, then another width, then undone
            // and redone.
            change(cell, std::string(kTexts[4]) + " " + std::to_string(edit),
                   "widest, edit " + std::to_string(edit));
            const std::string other = text_of();
            change(cell, other, "shrunk, edit " + std::to_string(edit));
            change(cell, before, "undone, edit " + std::to_string(edit));
            change(cell, other, "redone, edit " + std::to_string(edit));
        }
    }
}

/// Cells of their own text, many of whose narrowest forms, a word a line, are found from the widths of their
/// characters: plain words, identifiers long enough to be cut, runs of code and bold, header cells, and texts
/// that are laid out line by line, with spaces in a row, a tab or a line break.
class NarrowestForms : public SeededTable {
protected:
    static constexpr std::string_view kWords[] = {"a",    "of",  "Wm",    "ill",           "café",
                                                  "x",    "WWW", "naïve", "understanding", "harbour",
                                                  "i.e.", "(1)", "—dash", "tschüß",        "mmmm"};

    NarrowestForms() : SeededTable(2, kWords) {}

    std::string identifier(std::size_t letters)
    {
        std::string text;
        while (text.size() < letters)
            text += word();
        return text;
    }

    /// Seeded text of one of many kinds, in one run or several.
    void fill(NodeId cell)
    {
        switch (next(9)) {
        case 0: doc.append_text(cell, identifier(10 + next(150))); break;
        case 1: doc.append_text(cell, words(1 + next(8))); break;
        case 2:
            doc.append_text(cell, words(next(3)) + " " + identifier(40 + next(80)) + " " + words(2));
            break;
        case 3: append_word_runs(doc, cell, seeded, {{1, 3}, {1, 3, InlineKind::Code}, {1, 3}}); break;
        case 4:
            append_word_runs(doc, cell, seeded, {{1, 3}, {1, 2, InlineKind::Strong}, {1, 3, InlineKind::Em}});
            break;
        case 5: doc.append_text(cell, words(1 + next(3)) + "  " + words(1 + next(3))); break;
        case 6: doc.append_text(cell, " " + words(1 + next(4)) + " "); break;
        case 7: doc.append_text(cell, words(1 + next(3)) + (next(2) ? "\t" : "\n") + words(2)); break;
        default: doc.append_text(cell, identifier(60 + next(40)), InlineKind::Code); break;
        }
    }

    FixturePass fixture_pass{doc, engine, canvas.fonts()};
    flow::Pass& pass = fixture_pass.pass;
};

TEST_P(NarrowestForms, AreAsWideFoundFromTheirCharactersAsLaidOutLineByLine)
{
    std::vector<NodeId> cells;
    for (int row = 0; row < 80; ++row) {
        cells.push_back(add_row({""}, next(4) == 0 ? 1 : 0).front());
        fill(cells.back());
    }
    std::size_t cut_beside = 0;
    for (const NodeId cell : cells) {
        // The form that cuts long words, where a natural measure finds it beside its lines.
        flow::AlikeCells natural;
        flow::AlikeCells cut;
        if (const std::optional<double> width = flow::measure_cell(pass, cell, 592, natural).cut_width) {
            ++cut_beside;
            EXPECT_EQ(*width,
                      flow::narrowest_width(pass, cell, flow::WordCuts::LongOnes, cut, flow::Wanted::All))
                << plain_text(doc, cell) << ", cut beside its natural measure";
        }
        for (const flow::WordCuts cuts : {flow::WordCuts::LongOnes, flow::WordCuts::None}) {
            flow::AlikeCells found;
            flow::AlikeCells laid_out;
            EXPECT_EQ(flow::narrowest_width(pass, cell, cuts, found),
                      flow::narrowest_width(pass, cell, cuts, laid_out, flow::Wanted::All))
                << plain_text(doc, cell) << (cuts == flow::WordCuts::LongOnes ? ", long words cut" : "");
        }
    }
    EXPECT_GT(cut_beside, 0u);
}

INSTANTIATE_TEST_SUITE_P(Seeded, NarrowestForms, testing::Range<std::uint64_t>(0, 6));

/// A layout equals another to the last bit of every glyph and line start, box for box.
void expect_same_layout(const LayoutResult& result, const LayoutResult& expected, const std::string& step)
{
    ASSERT_EQ(result.height, expected.height) << step;
    ASSERT_EQ(result.partial, expected.partial) << step;
    ASSERT_EQ(result.boxes, expected.boxes) << step;
    ASSERT_EQ(result.glyphs.size(), expected.glyphs.size()) << step;
    for (std::size_t i = 0; i < result.glyphs.size(); ++i)
        ASSERT_EQ(glyph_fields(result, result.glyphs[i]), glyph_fields(expected, expected.glyphs[i]))
            << step << ", glyph " << i;
    const std::vector<LineStart> starts = every_line_start(result);
    const std::vector<LineStart> expected_starts = every_line_start(expected);
    ASSERT_EQ(starts.size(), expected_starts.size()) << step;
    for (std::size_t i = 0; i < starts.size(); ++i)
        ASSERT_EQ(std::tie(starts[i].node, starts[i].span, starts[i].offset, starts[i].x, starts[i].y),
                  std::tie(expected_starts[i].node, expected_starts[i].span, expected_starts[i].offset,
                           expected_starts[i].x, expected_starts[i].y))
            << step << ", line start " << i;
}

/// Tables of shapes from one column to thousands and from one row to thousands, in each format that has
/// them, of cells as a spreadsheet's export has them, a word and a number, and now and then a bare address,
/// an identifier long enough to be cut or nothing. Each is laid out as it reads, and again with every cell
/// naming a style that changes nothing, which has each cell measured from the glyphs it sets, line by line,
/// its narrowest form laid out and its addresses found: both layouts are the same to the last bit.
class ShapesMeasuredLineByLine : public EngineFixture, public testing::WithParamInterface<std::uint64_t> {
protected:
    struct Shape {
        std::size_t columns;
        std::size_t rows;
    };
    static constexpr Shape kShapes[] = {{1, 1},   {1, 2'000}, {3, 700},   {10, 300}, {40, 60},
                                        {300, 8}, {1'000, 3}, {5'000, 1}, {2, 1},    {7, 20}};
    static constexpr std::string_view kWords[] = {"alpha", "beta", "gamma", "delta", "omega", "sigma"};

    enum class Format { Markdown, Org, Html };

    std::string cell_text(std::mt19937_64& random, std::size_t number)
    {
        switch (random() % 16) {
        case 0: return "https://example.org/" + std::string(kWords[number % std::size(kWords)]);
        case 1: {
            std::string identifier;
            while (identifier.size() < 30 + random() % 40)
                identifier += kWords[random() % std::size(kWords)];
            return identifier;
        }
        case 2: return "";
        default:
            return std::string(kWords[number % std::size(kWords)]) + " " + std::to_string(number % 10'000);
        }
    }

    std::string table_text(Shape shape, Format format, std::mt19937_64& random)
    {
        const bool html = format == Format::Html;
        const auto row_of = [&](std::size_t row, bool head) {
            std::string line = html ? "<tr>" : "|";
            for (std::size_t col = 0; col < shape.columns; ++col) {
                const std::string text =
                    head ? "c" + std::to_string(col) : cell_text(random, row * shape.columns + col);
                if (html)
                    line += (head ? "<th>" : "<td>") + text + (head ? "</th>" : "</td>");
                else
                    line += format == Format::Org ? " " + text + " |" : text + "|";
            }
            return line + (html ? "</tr>\n" : "\n");
        };
        std::string text = html ? "<html><body><table>\n" : "";
        text += row_of(0, true);
        if (!html) {
            text += "|";
            for (std::size_t col = 0; col < shape.columns; ++col)
                text += format == Format::Org ? (col == 0 ? "---" : "+---") : "-|";
            text += format == Format::Org ? "|\n" : "\n";
        }
        for (std::size_t row = 0; row < shape.rows; ++row)
            text += row_of(row, false);
        return text + (html ? "</table></body></html>\n" : "");
    }

    LayoutResult lay_out_afresh()
    {
        LayoutEngine fresh{canvas.fonts(), &images};
        fresh.settings = engine.settings;
        return fresh.layout(doc, request);
    }
};

TEST_P(ShapesMeasuredLineByLine, LayOutAsTheirCellsMeasuredFromTheirGlyphsWould)
{
    const Shape shape = kShapes[GetParam() % std::size(kShapes)];
    const auto format = static_cast<Format>(GetParam() % 3);
    std::mt19937_64 random(GetParam());
    const char* const paths[] = {"table.md", "table.org", "table.html"};
    doc = parse_document(table_text(shape, format, random), paths[static_cast<int>(format)]);
    const std::string step = std::to_string(shape.columns) + " columns, " + std::to_string(shape.rows) +
                             " rows, " + paths[static_cast<int>(format)];
    request.viewport = {0, 700, 100};
    for (const double width : {1000.0, 240.0}) {
        request.width = width;
        const LayoutResult plain = lay_out_afresh();
        Document styled = doc;
        for (NodeId id = 1; id < doc.next_id(); ++id)
            if (doc.get(id).id == id && doc.get(id).kind == Cell)
                styled.edit(id).set_style(SharedString("no-such-variant"));
        std::swap(doc, styled);
        const LayoutResult measured = lay_out_afresh();
        std::swap(doc, styled);
        ASSERT_FALSE(plain.glyphs.empty()) << step;
        expect_same_layout(plain, measured, step + " at " + std::to_string(width));
        EXPECT_EQ(plain.table_rules, measured.table_rules) << step;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeded, ShapesMeasuredLineByLine, testing::Range<std::uint64_t>(0, 30));

/// A first column whose long word a person lengthens and shortens again, which moves the columns beside it by
/// fractions of a pixel, over cells of every kind that a moved column places again rather than sets anew.
class MovedColumns : public SeededTable {
protected:
    static constexpr std::string_view kWords[] = {
        "a", "of", "the", "harbour", "window", "café", "understanding", "stream", "x", "letters"};

    MovedColumns() : SeededTable(7, kWords)
    {
        add_row({"name", "text", "amount"}, 1);
        typed = add_row({"aLongIdentifierTypedLonger", "", "1.5"}).front();
        doc.edit(table).set_cols("llr");
        for (int row = 0; row < 40; ++row) {
            const std::vector<NodeId> cells = add_row({std::to_string(row), "", ""});
            const NodeId cell = cells[1];
            doc.append_text(cells[2], std::to_string(row * 37 % 1000) + (row % 3 ? ".25" : ""));
            switch (next(10)) {
            case 0:
                doc.append_text(cell, words(2 + next(4)) + " aWordTooLongForAnyLineOfItsColumnToHold");
                break;
            case 1:
                append_word_runs(doc, cell, seeded,
                                 {{2, 4}, {1, 3, InlineKind::Strong}, {2, 4, InlineKind::Em}});
                break;
            case 2:
                doc.append_text(cell, words(2 + next(4)) + " ");
                doc.append_text(cell, "code()", InlineKind::Code);
                doc.append_text(cell, " " + words(2 + next(5)));
                break;
            case 3:
                doc.append_text(cell, words(1 + next(3)) + " ");
                doc.append_text(cell, words(2 + next(3)), InlineKind::Link).set_href("https://example.org/");
                doc.append_text(cell, " and https://example.org/bare " + words(2));
                break;
            case 4: doc.append_text(cell, words(2 + next(5)) + "   " + words(2 + next(6))); break;
            case 5: doc.append_text(cell, words(2 + next(4)) + "\n" + words(2 + next(6)) + "\n"); break;
            case 6:
                doc.append_text(cell, words(3 + next(8)));
                doc.edit(cell).set_align("center");
                break;
            case 7:
                doc.append_text(cell, words(3 + next(8)));
                doc.edit(cell).set_align("right");
                break;
            case 8: doc.append_text(cell, words(1 + next(2))); break;
            default: doc.append_text(cell, words(4 + next(12))); break;
            }
        }
        request.viewport = {0, 1200, 100};
        view_width = 360 + static_cast<double>(GetParam() % 4) * 45;
    }

    /// The layout equals a fresh one to the last bit of every glyph and line start.
    void expect_as_laid_out_afresh(const std::string& step)
    {
        expect_same_layout(result, lay_out_and_afresh(), step);
    }

    double second_column_x() const { return result.column_handles.at(0).x; }

    NodeId typed = kNoNode;
};

TEST_P(MovedColumns, PlaceTheCellsTheyMoveAsAFreshLayoutWould)
{
    lay_out(view_width);
    std::string text(doc.get(typed).spans.back().text.view());
    const auto retype = [&](const std::string& step) {
        doc.edit(typed).spans.back().text = text;
        const double was = second_column_x();
        expect_as_laid_out_afresh(step);
        return second_column_x() - was;
    };
    const LayoutWork before = engine.work();
    int moved_by_a_fraction = 0;
    for (int letter = 0; letter < 16; ++letter) {
        text += static_cast<char>('a' + letter);
        const double moved = retype("letter " + std::to_string(letter));
        moved_by_a_fraction += moved != std::round(moved);
    }
    while (text.size() > 10) {
        text.pop_back();
        retype("taken back to " + text);
    }
    EXPECT_GT(moved_by_a_fraction, 8);
    EXPECT_GT(engine.work().paragraphs_placed_in_moved_columns - before.paragraphs_placed_in_moved_columns,
              200u);
}

TEST_P(MovedColumns, FollowAColumnMovedToAndFroAsAFreshLayoutWould)
{
    lay_out(view_width);
    // The cells that the wider column leaves on one line wrap again as it narrows, where they wrapped
    // before: what the plan kept of them for the rooms they held is to be read again.
    std::string text(doc.get(typed).spans.back().text.view());
    const std::string longest = text + "abcdefghijklmnop";
    for (int turn = 0; turn < 3; ++turn) {
        while (text.size() > 6) {
            text.pop_back();
            doc.edit(typed).spans.back().text = text;
            expect_as_laid_out_afresh("turn " + std::to_string(turn) + ", taken back to " + text);
        }
        while (text.size() < longest.size()) {
            text += longest[text.size()];
            doc.edit(typed).spans.back().text = text;
            expect_as_laid_out_afresh("turn " + std::to_string(turn) + ", typed to " + text);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeded, MovedColumns, testing::Range<std::uint64_t>(0, 6));

/// The table of moved columns with paragraphs after it, seen through a short band whose edges cut cells and
/// paragraphs of several lines at many heights: a letter that moves the columns, a letter after the table
/// that leaves them, and the band moved by a few pixels, which leaves more or fewer of a cut cell's lines
/// out.
class CutCells : public MovedColumns {
protected:
    CutCells()
    {
        for (int paragraph = 0; paragraph < 4; ++paragraph)
            after.push_back(add(root, Paragraph, words(20 + next(40))));
    }

    /// Moves the band by a few pixels up or down, and answers whether the layout set anew a paragraph that
    /// the band cuts.
    bool move_band_a_little()
    {
        const double by = static_cast<double>(1 + next(6)) * (next(2) ? 1 : -1);
        request.viewport.top += by;
        request.viewport.bottom += by;
        const std::size_t set_before = engine.work().cut_paragraphs_set;
        expect_as_laid_out_afresh("band moved by " + std::to_string(by));
        return engine.work().cut_paragraphs_set != set_before;
    }

    std::vector<NodeId> after;
};

TEST_P(CutCells, PlaceTheCellsAndParagraphsThatTheBandCutsAgainAsAFreshLayoutWould)
{
    request.viewport = {0, 100000, 0};
    lay_out(view_width);
    const double table_bottom = box(table).y + box(table).h;
    const double height = 120 + static_cast<double>(next(4)) * 40;
    // In the table, or over its end and the paragraphs after it.
    const double top = GetParam() % 2
                           ? table_bottom - height / 2 - static_cast<double>(next(60))
                           : static_cast<double>(100 + next(static_cast<std::uint64_t>(table_bottom / 2)));
    request.viewport = {top, top + height, static_cast<double>(next(3)) * 15};
    expect_as_laid_out_afresh("first layout");

    std::string text(doc.get(typed).spans.back().text.view());
    const LayoutWork before = engine.work();
    int band_moves_set_anew = 0;
    for (int step = 0; step < 40; ++step) {
        const std::string name = "step " + std::to_string(step);
        switch (next(4)) {
        case 0:
            text = text.size() < 40 ? text + static_cast<char>('a' + step % 26) : text.substr(0, 20);
            doc.edit(typed).spans.back().text = text;
            expect_as_laid_out_afresh(name + ", typed to " + text);
            break;
        case 1: {
            // Only the paragraph typed into, if the band cuts it, is set anew.
            const NodeId paragraph = after[next(after.size())];
            doc.edit(paragraph).spans.back().text += static_cast<char>('a' + step % 26);
            const std::size_t set_before = engine.work().cut_paragraphs_set;
            expect_as_laid_out_afresh(name + ", a letter after the table");
            EXPECT_LE(engine.work().cut_paragraphs_set - set_before, 1u) << name;
            break;
        }
        default: band_moves_set_anew += move_band_a_little(); break;
        }
    }
    EXPECT_GT(engine.work().cut_paragraphs_placed_again - before.cut_paragraphs_placed_again, 0u);
    EXPECT_GT(band_moves_set_anew, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeded, CutCells, testing::Range<std::uint64_t>(0, 8));

/// A long table whose long first word a person lengthens and shortens, which moves its columns and so breaks
/// again cells above the view, between blocks in the document's flow or inside a section, a quote or a list
/// item: the view stands in one of its rows, which the next layout is asked to hold.
class HeldRows : public EngineFixture, public testing::WithParamInterface<std::uint64_t> {
protected:
    static constexpr std::string_view kWords[] = {"a",      "of",   "the",           "harbour",
                                                  "window", "café", "understanding", "stream"};

    HeldRows() : seeded(GetParam(), 11, kWords)
    {
        add(root, Paragraph, seeded.words(10 + seeded.next(300)));
        const NodeId inside = around(static_cast<int>(GetParam() % 4));
        table = add(inside, Table);
        const NodeId head = add(table, Row);
        for (const std::string_view text : {"name", "text"})
            doc.edit(add(head, Cell, text)).level = 1;
        const std::size_t rows = 200 + seeded.next(200);
        const std::size_t typed_row = seeded.next(rows);
        for (std::size_t row = 0; row < rows; ++row) {
            const NodeId row_node = add(table, Row);
            const NodeId first =
                add(row_node, Cell,
                    row == typed_row ? "aLongIdentifierTypedLonger" : std::to_string(row).c_str());
            if (row == typed_row)
                typed = first;
            // The first row's lines break otherwise with most moves of its column.
            add(row_node, Cell, seeded.words(row == 0 ? 20 : 2 + seeded.next(40)));
        }
        add(inside, Paragraph, seeded.words(5 + seeded.next(60)));
        add(root, Paragraph, seeded.words(5 + seeded.next(60)));
        view_width = 380 + static_cast<double>(seeded.next(4)) * 70;
    }

    /// The block that the table is set in: the document's flow itself, or a block in it.
    NodeId around(int kind)
    {
        switch (kind) {
        case 1: {
            const NodeId section = add(root, Section);
            add(section, Heading, "A section");
            return section;
        }
        case 2: return add(root, Quote);
        case 3: return add(add(root, List), ListItem);
        default: return root;
        }
    }

    /// Lays the document out with the view's top `below` the top of row `row` of its first layout, at the
    /// view's height, with a band that reaches `margin` beyond it.
    void look_at(std::size_t row, double below, double margin = kMargin)
    {
        request.viewport = {0, 0, 1200};
        lay_out(view_width);
        const LayoutBox box = this->box(doc.get(table).children.at(row + 1));
        request.viewport = {box.y + below, box.y + below + kViewHeight, margin};
        lay_out(view_width);
    }

    /// Types or takes back a letter with the view holding the row that its top stands in, as a view asks;
    /// then the view goes where the layout says that the row now is, and stands as far below its top as it
    /// did. Answers how far the band moved.
    double retype(const std::string& text, const std::string& step)
    {
        const HeldRow held = result.boxes.row_at(request.viewport.top);
        EXPECT_TRUE(held.rows) << step;
        request.held_row = held;
        doc.edit(typed).spans.back().text = text;
        lay_out(view_width);
        const double moved = result.band_top - request.viewport.band_top();
        EXPECT_EQ(result.band_bottom - request.viewport.band_bottom(), moved) << step;
        request.viewport.top += moved;
        request.viewport.bottom += moved;
        request.held_row = {};
        if (const HeldRow now = result.boxes.row_at(request.viewport.top); moved != 0) {
            EXPECT_EQ(now.rows, held.rows) << step;
            EXPECT_EQ(now.row, held.row) << step;
            EXPECT_NEAR(now.below, held.below, 1e-6) << step;
        }
        expect_as_laid_out_afresh(step);
        return moved;
    }

    /// The view's layout equals that of a new engine for the band where the view now stands.
    void expect_as_laid_out_afresh(const std::string& step)
    {
        LayoutEngine fresh{canvas.fonts(), &images};
        fresh.settings = engine.settings;
        LayoutRequest afresh = request;
        afresh.width = view_width;
        afresh.earlier = nullptr;
        const LayoutResult expected = fresh.layout(doc, afresh);
        ASSERT_EQ(result.band_top, expected.band_top) << step;
        ASSERT_EQ(result.table_rules, expected.table_rules) << step;
        expect_same_layout(result, expected, step);
    }

    static constexpr double kViewHeight = 300;
    static constexpr double kMargin = 250;

    SeededWords seeded;
    NodeId table = kNoNode;
    NodeId typed = kNoNode;
    double view_width = 0;
};

TEST_P(HeldRows, KeepTheViewOnItsRowWhereALetterMovesTheRowsAboveAsAFreshLayoutWouldPlaceThem)
{
    const std::size_t rows = doc.get(table).children.size() - 1;
    // Near the table's end, so that the blocks after it come into the band; or anywhere below its top.
    const std::size_t row = GetParam() % 2 ? rows - 1 - seeded.next(6) : rows / 3 + seeded.next(rows / 2);
    look_at(row, static_cast<double>(seeded.next(20)));
    std::string text(doc.get(typed).spans.back().text.view());
    int moved = 0;
    for (int letter = 0; letter < 14; ++letter) {
        text = letter < 9 ? text + static_cast<char>('a' + letter) : text.substr(0, text.size() - 1);
        moved += retype(text, "letter " + std::to_string(letter)) != 0;
    }
    EXPECT_GT(moved, 4);
}

TEST_P(HeldRows, LeaveTheBandWhereItWasWhereTheTableBeginsInIt)
{
    // The view on the table's second row: the blocks before the table are in the band, and are laid out
    // there as they would be were the band to move with the row.
    look_at(1, static_cast<double>(seeded.next(10)), 2 * kMargin);
    ASSERT_GT(box(table).y, request.viewport.band_top());
    const NodeId second = doc.get(table).children.at(2);
    std::string text(doc.get(typed).spans.back().text.view());
    int moved_above = 0;
    for (int letter = 0; letter < 9; ++letter) {
        text += static_cast<char>('a' + letter);
        const double was = box(second).y;
        EXPECT_EQ(retype(text, "letter " + std::to_string(letter)), 0);
        moved_above += box(second).y != was;
    }
    EXPECT_GT(moved_above, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeded, HeldRows, testing::Range<std::uint64_t>(0, 8));

/// Tables of seeded shapes, 2 to 50,000 columns over 1 to 100 rows with cells spanning up to a few hundred
/// columns, most of them squeezed to a character a line, seen through a short band that moves over them
/// while letters are typed into a cell: every layout is as a fresh one, and what the engine keeps of the
/// paragraphs it set holds no record of the cells that stand a character a line.
class WideTables : public SeededTable {
protected:
    static constexpr std::string_view kWords[] = {"the",           "of", "harbour", "café", "1234",
                                                  "understanding", "ab"};
    static constexpr std::size_t kColumns[] = {2, 7, 90, 600, 3000, 12000, 50000};

    WideTables() : SeededTable(3, kWords)
    {
        columns = kColumns[GetParam() % std::size(kColumns)];
        const std::size_t rows = std::max<std::size_t>(1, 60000 / (columns * (1 + next(4))));
        for (std::size_t row = 0; row < std::min<std::size_t>(rows, 100); ++row) {
            const NodeId tr = add(table, Row);
            for (std::size_t col = 0; col < columns;) {
                const NodeId cell = add(tr, Cell, words(1 + next(2)));
                const std::size_t span = next(8) == 0 ? 2 + next(std::min<std::size_t>(columns, 300)) : 1;
                if (span > 1)
                    doc.edit(cell).set_colspan(static_cast<std::uint32_t>(span));
                col += span;
                if (row == 0 && col >= columns / 2 && typed == kNoNode)
                    typed = cell;
            }
        }
        for (int paragraph = 0; paragraph < 3; ++paragraph)
            after.push_back(add(root, Paragraph, words(10 + next(20))));
    }

    void expect_as_laid_out_afresh(const std::string& step)
    {
        const LayoutResult fresh = lay_out_and_afresh();
        expect_same_layout(result, fresh, step);
        EXPECT_EQ(result.table_rules, fresh.table_rules) << step;
        EXPECT_EQ(result.column_handles.size(), fresh.column_handles.size()) << step;
        // What is kept to be placed again holds none of the glyphs of the cells that stand a character a
        // line, which in a table of thousands of columns are as many as every glyph in view; the cell typed
        // into may hold as many as it was given.
        EXPECT_LE(engine.work().glyphs_kept, glyphs_of_more_than_a_character_a_line + kTypedMost) << step;
    }

    /// Lays the whole document out, and notes how many of its glyphs stand in paragraphs whose lines hold
    /// more than a character.
    void lay_out_whole()
    {
        request.viewport = {0, 100000, 0};
        lay_out(view_width);
        std::map<NodeId, std::map<double, std::size_t>> characters_a_line;
        for (const PositionedGlyph& glyph : result.glyphs)
            characters_a_line[glyph.node][glyph.y] += glyph.code_point != ' ' && !glyph.line_end;
        std::size_t squeezed = 0;
        for (const auto& [node, lines] : characters_a_line) {
            if (lines.size() > 1 &&
                std::ranges::all_of(lines, [](const auto& line) { return line.second <= 1; }))
                squeezed +=
                    static_cast<std::size_t>(std::ranges::count(result.glyphs, node, &PositionedGlyph::node));
        }
        glyphs_of_more_than_a_character_a_line = result.glyphs.size() - squeezed;
        if (columns >= 600) {
            EXPECT_GT(squeezed, result.glyphs.size() / 2);
        }
    }

    static constexpr std::size_t kTypedMost = 64;
    std::size_t columns = 0;
    NodeId typed = kNoNode;
    std::vector<NodeId> after;
    std::size_t glyphs_of_more_than_a_character_a_line = 0;
};

TEST_P(WideTables, LayOutTheirBandAsAFreshLayoutWouldAndKeepNoLineOfTheirSqueezedCells)
{
    lay_out_whole();
    const double table_bottom = bottom(table);
    const double height = 150 + static_cast<double>(next(4)) * 50;
    const double top =
        static_cast<double>(next(static_cast<std::uint64_t>(std::max(1.0, table_bottom - height / 2))));
    request.viewport = {top, top + height, static_cast<double>(next(3)) * 20};
    expect_as_laid_out_afresh("first layout");
    expect_as_laid_out_afresh("laid out again");
    std::string text(doc.get(typed).spans.back().text.view());
    for (int step = 0; step < 12; ++step) {
        const std::string name = "step " + std::to_string(step);
        if (next(2)) {
            text =
                text.size() < kTypedMost / 2 ? text + static_cast<char>('a' + step % 26) : text.substr(0, 3);
            doc.edit(typed).spans.back().text = text;
            expect_as_laid_out_afresh(name + ", typed to " + text);
        } else {
            const double by = static_cast<double>(1 + next(40)) * (next(2) ? 1 : -1);
            request.viewport.top += by;
            request.viewport.bottom += by;
            expect_as_laid_out_afresh(name + ", band moved by " + std::to_string(by));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeded, WideTables, testing::Range<std::uint64_t>(0, 14));

/// Rows of 2 to 50,000 columns squeezed below their narrowest words, one row or a few, a header row of bold
/// cells set from their bottoms above some of them, all of it in view: letters typed into the first, a middle
/// or the last cell, words narrower than the widest of their column and then one wider, each taken back, and
/// the cell undone and redone. Every layout is a fresh one's to the last field of every glyph, and where a
/// letter moves no column and the row holds enough cells, the cells it did not change keep their glyphs.
class SqueezedRows : public SeededTable {
protected:
    static constexpr std::string_view kWords[] = {"the", "of", "café", "12", "ab", "reader"};
    static constexpr std::size_t kColumns[] = {2, 90, 3000, 12000, 50000};
    /// The widest word of every column, in the cells typed into.
    static constexpr std::string_view kWidest = "understanding";

    SqueezedRows() : SeededTable(5, kWords)
    {
        columns = kColumns[GetParam() % std::size(kColumns)];
        const std::size_t rows = columns >= 12000 ? 1 : 1 + next(3);
        if (next(2)) {
            const NodeId head = add(table, Row);
            for (std::size_t col = 0; col < columns; ++col)
                doc.edit(add(head, Cell, "h" + std::to_string(col))).level = 1;
        }
        for (std::size_t row = 0; row < rows; ++row) {
            const NodeId tr = add(table, Row);
            for (std::size_t col = 0; col < columns; ++col)
                add(tr, Cell, std::string(kWidest) + " " + words(1 + next(2)));
        }
        // The first cell of the row below the head, whose growth moves the rows below it; a middle cell of
        // the head, whose cells are set from their bottoms; the last cell of the last row.
        const auto& rows_now = doc.get(table).children;
        switch ((GetParam() / std::size(kColumns)) % 3) {
        case 0: typed = doc.get(rows_now[rows_now.size() - rows]).children.front(); break;
        case 1: typed = doc.get(rows_now.front()).children[columns / 2]; break;
        default: typed = doc.get(rows_now.back()).children.back(); break;
        }
        add(root, Paragraph, words(12));
        view_width = 900;
        request.viewport = {0, 4000, 0};
    }

    void expect_as_laid_out_afresh(const std::string& step)
    {
        const LayoutResult fresh = lay_out_and_afresh();
        expect_same_layout(result, fresh, step);
        EXPECT_EQ(result.cell_fills, fresh.cell_fills) << step;
        EXPECT_EQ(result.table_rules, fresh.table_rules) << step;
        EXPECT_EQ(result.links, fresh.links) << step;
    }

    /// Sets the typed cell's text, and answers how many cells the layout took over.
    std::size_t retype(const std::string& text, const std::string& step)
    {
        doc.edit(typed).spans.back().text = text;
        const std::size_t before = engine.work().cells_taken_over;
        expect_as_laid_out_afresh(step);
        return engine.work().cells_taken_over - before;
    }

    std::size_t columns = 0;
    NodeId typed = kNoNode;
};

TEST_P(SqueezedRows, FollowLettersNarrowerAndWiderThanTheirColumnsAsAFreshLayoutWould)
{
    lay_out(view_width);
    expect_as_laid_out_afresh("first layout");
    const std::string was(doc.get(typed).spans.back().text.view());
    std::string text = was + " ";
    std::size_t taken_over = 0;
    // The longest rows are planned afresh in a second or so, once for each step.
    const bool longest = columns >= 12000;
    // A word shorter than the widest of its column leaves every column where it was; the cell grows a line a
    // letter, and the row with it where the cell is its tallest.
    for (const char letter : std::string_view(longest ? "xy" : "xyzw")) {
        text += letter;
        taken_over += retype(text, "narrower, typed to " + text);
    }
    // A word wider than any of its column's moves every column, and taking it back moves them back.
    const std::size_t narrower = text.size();
    text += std::string(kWidest.size(), 'm');
    retype(text, "wider, typed to " + text);
    for (int letter = 0; letter < (longest ? 1 : 3); ++letter) {
        text.pop_back();
        retype(text, "taken back to " + text);
    }
    text.resize(narrower);
    retype(text, "taken back to " + text);
    while (text.size() > was.size() + 1) {
        text.pop_back();
        taken_over += retype(text, "taken back to " + text);
    }
    retype(was, "undone");
    retype(text, "redone");
    // A cell of the head that grows moves every cell of the head, set from their bottoms, and the rows below.
    if (columns >= 3000 && doc.get(typed).level == 0) {
        EXPECT_GT(taken_over, columns);
    }
}

TEST_P(SqueezedRows, MoveTheCellsOfTheColumnsAndRowsThatALetterMovesAsAFreshLayoutWould)
{
    lay_out(view_width);
    std::string text = std::string(doc.get(typed).spans.back().text.view()) + " " + std::string(kWidest);
    retype(text, "wider than the widest of its column");
    // Each letter more widens the typed cell's column by a little and moves every column after it, and
    // narrows the others where the row is squeezed; it also sets the cell a line deeper.
    const bool longest = columns >= 12000;
    std::size_t moved = 0;
    std::size_t taken_over = 0;
    for (const char letter : std::string_view(longest ? "mmm" : "mmmmmm")) {
        text += letter;
        const double last_column_was = result.column_handles.empty() ? 0 : result.column_handles.back().x;
        const std::size_t taken = retype(text, "wider, typed to " + text);
        if (!result.column_handles.empty() && result.column_handles.back().x != last_column_was) {
            ++moved;
            taken_over += taken;
        }
    }
    // The cell grows a line a letter, and moves the rows below it down, and with them their cells; so do the
    // cells of a head, set from their bottoms, where it is one of them.
    if (columns >= 3000) {
        EXPECT_GT(moved, 0u);
        EXPECT_GT(taken_over, moved * (columns / 2));
    }
}

INSTANTIATE_TEST_SUITE_P(Seeded, SqueezedRows, testing::Range<std::uint64_t>(0, 15));

/// The cells a letter leaves alone keep their glyphs only while the look they were set in holds: a style
/// changed in place, as a chosen sheet is put where the old one was, moves no column, yet every glyph takes
/// its new colour.
class RestyledRows : public SqueezedRows {};

TEST_P(RestyledRows, TakeTheColoursOfAStyleChangedInPlace)
{
    DocStyle style = engine.style();
    engine.set_style(&style);
    lay_out(view_width);
    std::string text = std::string(doc.get(typed).spans.back().text.view()) + " ";
    for (const Rgba color : {Rgba{200, 20, 20, 255}, Rgba{20, 120, 20, 255}}) {
        style.color = color;
        for (BlockStyle& block : style.blocks)
            block.color = color;
        text += 'x';
        retype(text, "restyled, typed to " + text);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeded, RestyledRows, testing::Values<std::uint64_t>(2, 7));

// The rules and column handles of a table are written into room made for as many as it draws, in a band and
// whole, so that a table of thousands of columns holds no room that grew beside the room before it.
TEST_F(EditedTables, WriteTheirRulesAndHandlesIntoRoomForAsManyAsTheyDraw)
{
    const NodeId head = add(table, Row);
    const NodeId body = add(table, Row);
    for (const int columns : {3, 1'000, 20'000}) {
        for (int col = static_cast<int>(doc.get(head).children.size()); col < columns; ++col) {
            add(head, Cell, "c" + std::to_string(col));
            add(body, Cell, "harbour " + std::to_string(col % 1000));
        }
        for (const LayoutViewport viewport : {LayoutViewport{0, 300, 250}, LayoutViewport{0, 0, 1200}}) {
            const std::string name =
                std::to_string(columns) + " columns, " + (viewport.limited() ? "a band" : "whole");
            request.viewport = viewport;
            lay_out(800);
            ASSERT_EQ(result.column_handles.size(), static_cast<std::size_t>(columns - 1)) << name;
            ASSERT_GT(result.table_rules.size(), 4u) << name;
            EXPECT_EQ(result.column_handles.capacity(), result.column_handles.size()) << name;
            // The rules are held in chunks of 64, of which only the last may have room to spare.
            EXPECT_LT(result.table_rules.capacity(), result.table_rules.size() + 64) << name;
        }
    }
}

// A view's first layout of a row of thousands of cells, which it places whole, makes room for their glyphs
// at once: grown to them, the glyphs would be held twice over as each room is copied into a larger one.
TEST_F(EditedTables, WriteTheGlyphsOfTheirCellsIntoRoomMadeForThemAtOnce)
{
    std::size_t bytes = 0;
    for (const NodeId row : {add(table, Row), add(table, Row)}) {
        for (int col = 0; col < 20'000; ++col) {
            const std::string text = "harbour " + std::to_string(col % 1000);
            add(row, Cell, text);
            bytes += text.size();
        }
    }
    request.viewport = {0, 300, 250};
    lay_out(800);
    const std::size_t glyphs = result.glyphs.size();
    ASSERT_GT(glyphs, bytes / 2);
    // Room grown by doubling would be larger than the text of the cells.
    ASSERT_GT(std::bit_ceil(glyphs), bytes);
    EXPECT_GE(result.glyphs.capacity(), glyphs);
    EXPECT_LE(result.glyphs.capacity(), bytes);
}

TEST_F(EditedTables, MakeRoomForTheGlyphsOfALongCellAsItsLinesInTheBandAreSet)
{
    // A word of 50,000 letters in a cell sets only its lines in the band, and no room is made for the rest.
    const NodeId row = add(table, Row);
    add(row, Cell, "a cell");
    add(row, Cell, std::string(50'000, 'm'));
    request.viewport = {0, 300, 250};
    lay_out(800);
    ASSERT_LT(result.glyphs.size(), std::size_t{10'000});
    EXPECT_LE(result.glyphs.capacity(), 2 * result.glyphs.size() + 2'048);
}

TEST_F(EditedTables, HoldForEachCharacterOfATableSqueezedToACharacterALineLittleMoreThanItsGlyph)
{
    if (!test::allocator_tells())
        GTEST_SKIP() << "the allocator here does not tell what it holds";
    // Every cell of a row of 20,000 stands a character a line, and every character of the row is in view: a
    // glyph, a line and its place in the index by y each.
    for (const NodeId row : {add(table, Row), add(table, Row)})
        for (int col = 0; col < 20'000; ++col)
            add(row, Cell, "harbour " + std::to_string(col % 1000));
    request.viewport = {0, 300, 250};
    lay_out(800);
    // Laid out again, as a view is in the frame after its first screen.
    lay_out(800);
    const std::size_t glyphs = result.glyphs.size();
    ASSERT_GT(glyphs, std::size_t{200'000});
    const std::size_t held = test::allocated();
    result = {};
    const double per_glyph = static_cast<double>(held - test::allocated()) / static_cast<double>(glyphs);
    // A glyph of 40 bytes, the line of one character that it stands on, 12 bytes and a sixteenth more room,
    // and its number in the index, and the table's rules and boxes: some 63 bytes, where lines' room that
    // doubled took some 67.
    EXPECT_LT(per_glyph, 65.5) << per_glyph;
}

TEST_F(EditedTables, HoldTheGlyphsOfATableSqueezedToACharacterALineOnceAsTheViewLaysItOutAgain)
{
    if (!test::allocator_tells())
        GTEST_SKIP() << "the allocator here does not tell what it holds";
    for (const NodeId row : {add(table, Row), add(table, Row)})
        for (int col = 0; col < 20'000; ++col)
            add(row, Cell, "harbour " + std::to_string(col % 1000));
    // A view's first screen, its layout in the next frame, and one after a letter elsewhere: each takes the
    // rows of the one before over, and the glyphs of that one are read no more.
    double per_glyph = 0;
    double peak_per_glyph = 0;
    const std::size_t before = test::allocated();
    {
        LayoutEngine view{canvas.fonts(), &images};
        view.settings = engine.settings;
        // What is held while the later layouts are made, looked at as often as a layout asks whether to
        // give up.
        std::size_t peak = 0;
        bool laid_out_before = false;
        view.set_stop_asked([&] {
            if (laid_out_before)
                peak = std::max(peak, test::allocated());
            return false;
        });
        LayoutResult shown;
        LayoutRequest asked = request;
        asked.width = 800;
        asked.viewport = {0, 300, 250};
        asked.earlier = &shown;
        for (int layout = 0; layout < 3; ++layout) {
            view.recycle(std::exchange(shown, view.layout(doc, asked)));
            laid_out_before = true;
        }
        ASSERT_GT(shown.glyphs.size(), std::size_t{200'000});
        const auto glyphs = static_cast<double>(shown.glyphs.size());
        per_glyph = static_cast<double>(test::allocated() - before) / glyphs;
        peak_per_glyph = static_cast<double>(std::max(peak, before) - before) / glyphs;
    }
    // The layout shown and the table's plan take some 64 bytes a glyph; with the room of another layout
    // beside them, some 150.
    EXPECT_LT(per_glyph, 110.0) << per_glyph;
    // While the next is made, that layout's glyphs are written on in, and no room is asked for beside them:
    // some 77 bytes a glyph at the most, where room for as many glyphs again took 119.
    EXPECT_LT(peak_per_glyph, 95.0) << peak_per_glyph;
}

}  // namespace
}  // namespace quorvel
