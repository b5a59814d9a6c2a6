/*
 * Builds columns of glyphs, pictures, boxes and rules, cuts them into pages with paginate, and
 * compares the page bands and the moved pieces with values worked out apart from it. The first
 * fixture sets a few coordinates by hand, so that each break can be followed on paper. PagedBlocks
 * lays out seeded documents with real fonts and checks lines across, carets and glyphs against
 * their pages. PagesMovedDown compares a column with the same column shifted down, bit for bit. In
 * all of them the column and the page bands share one coordinate space, and the paged result has
 * another, with margins and spreads added.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <utility>

#include <gmock/gmock.h>

#include "layout/caret_geometry.h"
#include "layout/glyph_geometry.h"
#include "layout/glyph_index.h"
#include "layout/layout_engine.h"
#include "layout/page_breaks.h"
#include "layout/paginator.h"
#include "markup/markup.h"
#include "support/software_canvas.h"
#include "typeset/math/math_layout.h"

namespace quorvel {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;

/// Pages of 100 usable pixels, and lines that reach from 12 above their baseline to 4 below.
class Paginator : public testing::Test {
protected:
    // Adds to the column without clearing it, so later calls in a test build on the earlier ones,
    // and glyph numbers follow the order of the calls and not the height on the page. A baseline
    // of 104 stands for a line from 92 to 108.
    void lines(std::initializer_list<double> baselines, FontRole role = FontRole::regular)
    {
        for (double baseline : baselines)
            column.glyphs.push_back({.role = role, .y = baseline});
    }

    // Cuts the column as it stands now and returns each page's bottom in column coordinates. It
    // also refreshes `paged` and `map`, so a test must call it again after changing the column or
    // the spec, before it reads either of them.
    std::vector<double> page_ends()
    {
        paged = paginate(column, spec, map);
        std::vector<double> ends;
        for (const PageBand& page : map.pages)
            ends.push_back(page.bottom);
        return ends;
    }

    LayoutResult column;
    // 120 less two margins of 10 leaves 100 pixels of column to a page. The last page may end
    // sooner, at content_bottom: one that begins at 92 ends at 180, not at 192.
    PageSpec spec{.page_height = 120, .margin_top = 10, .margin_bottom = 10, .content_bottom = 180};
    LayoutResult paged;
    PageMap map;
};

TEST_F(Paginator, WithoutTextOrPicturesThereIsOnePage)
{
    // Boxes alone make no further page, though this one reaches down to 160: the single page ends
    // at 100, and the box, which begins at 150, falls on no page and is dropped.
    column.boxes = {{1, 0, 150, 10, 10}};
    EXPECT_THAT(page_ends(), ElementsAre(100));
    EXPECT_EQ(paged.height, 120);
    EXPECT_TRUE(paged.boxes.empty());

    // Without a content_bottom the end comes from the column's height: 90 less the content_top of
    // 24 gives 66, well before the 124 that a full page from 24 would reach.
    column.height = 90;
    spec.content_top = 24;
    spec.content_bottom = 0;
    EXPECT_THAT(page_ends(), ElementsAre(66));
}

TEST_F(Paginator, ACrossingLineMovesOnAndTakesItsHeadingsAlong)
{
    // The second line spans 92 to 108 and would cross 100, so the first page ends at its top, 92.
    lines({12, 104});
    EXPECT_THAT(page_ends(), ElementsAre(92, 180));

    // The heading spans 72 to 88, right above the line that moves on, so the break goes up to 72.
    // The second page is then full at 172, and as no line reaches below that, no third page
    // follows for the rest up to 180.
    lines({84}, FontRole::heading);
    EXPECT_THAT(page_ends(), ElementsAre(72, 172));

    // The three new headings begin at 52, 32 and 16. The break climbs from 72 past the first to
    // the second, at 32, and stops there, since a break at 16 would leave the first page with a
    // single line.
    lines({64, 44, 28}, FontRole::heading);
    EXPECT_THAT(page_ends(), ElementsAre(32, 132)) << "the topmost heading would leave the page too empty";
}

TEST_F(Paginator, ACrossingPictureStartsTheNextPageEvenFromTheUpperHalf)
{
    lines({12});
    // The picture spans 30 to 110 and cannot be split, so the page ends at 30 although 70 of its
    // pixels stay empty. The second page begins at 120 plus the margin of 10, which puts the
    // picture's top at 130.
    column.images = {{.y = 30, .w = 50, .h = 80}};
    EXPECT_THAT(page_ends(), ElementsAre(30, 130));
    EXPECT_EQ(paged.images[0].y, 130);
}

TEST_F(Paginator, ATallPictureIsShrunkAroundItsMiddle)
{
    // The height is halved from 184 to 92 and the width with it from 400 to 200. The middle stays
    // at 300, so x goes from 100 to 200, and y is the top margin.
    column.images = {{.x = 100, .w = 400, .h = 184}};
    page_ends();
    const PositionedImage& picture = paged.images[0];
    EXPECT_THAT((std::array{picture.x, picture.y, picture.w, picture.h}), ElementsAre(200, 10, 200, 92));
}

TEST_F(Paginator, AFixedPageStartsAPageButNeverLeavesAnEmptyOne)
{
    lines({12});
    // The first picture already stands at the top of the first page, so its wish for a new page
    // adds none. The second one ends that page at 60, though everything would have fitted.
    column.images = {{.y = 0, .h = 30, .page_width = 9}, {.y = 60, .h = 10, .page_width = 9}};
    EXPECT_THAT(page_ends(), ElementsAre(60, 160));
}

TEST_F(Paginator, PagesStandInSpreadsWithTheirShareOfEachBox)
{
    // With two columns the pages run across first: pages 0 and 1 share the upper spread, 300
    // pixels apart, and page 2 begins the lower one. Two spreads of 120 give the height of 240
    // expected below.
    spec.columns = 2;
    spec.column_pitch = 300;
    spec.content_bottom = 300;
    lines({12, 52, 216});
    column.images = {{.y = 104, .w = 10, .h = 90}};
    column.quote_bars = {{7, 5, 50, 3, 170}};
    column.links = {"https://kept.org"};
    page_ends();

    // The middle page holds only the picture, so it repeats glyph 0 of the page before. The third
    // line belongs to the last page, whose first glyph is therefore number 2; its baseline goes
    // from 216 to 216 - 200 + 130 = 146.
    EXPECT_THAT(map.pages, ElementsAre(FieldsAre(0, 100, 0), FieldsAre(100, 200, 0), FieldsAre(200, 300, 2)));
    EXPECT_EQ(paged.height, 240);
    EXPECT_EQ(paged.images[0].x, 300);
    EXPECT_THAT(glyphs_in_band(paged, {146, 146}), ElementsAre(2));
    // The bar from 50 to 220 gives 50 pixels to the first page, 100 to the second and 20 to the
    // third. Each piece is moved as its page is: the second to x 305 and y 10, the third back to x
    // 5 and down to y 130.
    EXPECT_THAT(paged.quote_bars, ElementsAre(LayoutBox{7, 5, 60, 3, 50}, LayoutBox{7, 305, 10, 3, 100},
                                              LayoutBox{7, 5, 130, 3, 20}));
    EXPECT_EQ(paged.links, column.links);
}

/// Boxes of every height, each where the seed puts it, far from the one before or near it, are cut into one
/// piece for every page they reach, as clipping each against every page cuts them.
TEST_F(Paginator, EveryBoxIsCutAtEveryPageItReachesWhereverTheBoxBeforeItStood)
{
    spec.columns = 2;
    spec.column_pitch = 300;
    spec.content_bottom = 3000;
    for (double baseline = 12; baseline < 3000; baseline += 20)
        lines({baseline});
    // The seeds are fixed and std::mt19937 yields the same numbers on every platform, so a failing
    // seed can be run again as it was.
    for (const unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 random(seed);
        column.quote_bars.clear();
        double y = 0;
        for (NodeId box = 1; box <= 400; ++box) {
            // Mostly a little below the one before, as the boxes of blocks read down, and now and then far
            // above or below it, as a block's box follows those inside it.
            y = random() % 8 == 0 ? random() % 3000 : y + random() % 40;
            // The quarter pixels go into the box but not into y, so that y stays whole from box to
            // box. Every ninth box has no height, which the cut must treat in its own way.
            const double top = y + 0.25 * (random() % 4);
            const double height = box % 9 == 0 ? 0 : random() % 5 == 0 ? random() % 500 : random() % 30;
            column.quote_bars.push_back({box, 5, top, 3, height});
        }
        page_ends();

        std::vector<LayoutBox> expected;
        const auto moved = [&](LayoutBox piece, std::size_t page) {
            const PagePlacing placing = page_placing(map, spec, page);
            piece.x += placing.dx;
            piece.y += placing.dy;
            return piece;
        };
        // The expected list goes box by box and, within a box, down the pages; the comparison
        // below holds the paginator to that order too.
        for (const LayoutBox& box : column.quote_bars) {
            // A box without height overlaps no page by any length and would vanish in the loop
            // below, so it is expected once, whole, on the page at its y.
            if (box.h <= 0) {
                expected.push_back(moved(box, page_at(map, box.y)));
                continue;
            }
            for (std::size_t page = 0; page < map.pages.size(); ++page) {
                LayoutBox piece = box;
                piece.y = std::max(box.y, map.pages[page].top);
                // For a page that the box does not reach, or only touches at its edge, this height
                // is zero or negative, and no piece is expected there.
                piece.h = std::min(box.y + box.h, map.pages[page].bottom) - piece.y;
                if (piece.h > 0)
                    expected.push_back(moved(piece, page));
            }
        }
        ASSERT_GT(map.pages.size(), 20u);
        EXPECT_EQ(paged.quote_bars, expected) << "seed " << seed;
    }
}

/// Text, tables, rules, formulas, code and empty paragraphs, in the seed's order and number.
Document blocks_of(unsigned seed)
{
    std::mt19937 rng(seed);
    std::string text = "# Logs\n\n";
    for (int block = 0; block < 40; ++block) {
        // Two of the seven draws fall to the default, a paragraph of one to five clauses; the
        // others take one draw each. The order of calls to rng decides the document, so a draw
        // added anywhere changes all the blocks after it for the same seed.
        switch (rng() % 7) {
        case 0: text += "---\n\n"; break;
        case 1:
            text += "| Name | Depth |\n|---|---|\n";
            for (unsigned row = 1 + rng() % 4; row-- > 0;)
                text += "| Reef | " + std::to_string(row) + " |\n";
            text += "\n";
            break;
        case 2: text += "$$\\frac{a + b}{\\sqrt{c}}$$\n\n"; break;
        case 3: text += "```\nsweep(beam);\n```\n\n"; break;
        case 4: text += "## Watch " + std::to_string(block) + "\n\n"; break;
        default:
            text += "The keeper";
            for (unsigned clause = rng() % 5; clause-- > 0;)
                text += " trimmed the wick and wrote in the log what ships had passed";
            text += ".\n\n";
        }
    }
    Document doc = parse_markup(text);
    // Markup writes no empty paragraph; a writer makes them with two presses of Enter.
    const std::vector<NodeId> blocks(doc.get(doc.root).children.begin(), doc.get(doc.root).children.end());
    // The loop reads a copy of the children, as insert_after changes the list itself. So the new
    // empty paragraphs are not visited, and about one block in four gets one.
    for (const NodeId block : blocks)
        if (rng() % 4 == 0)
            doc.insert_after(block, doc.create(NodeKind::Paragraph));
    return doc;
}

using Line = std::pair<NodeId, double>;  ///< A node's line of some width.

/// The height drawn of each line that a layout draws across a column, a rule or a border, or of the pieces
/// of such lines that `across` names. A line down, as a table's between its columns, crosses the gaps
/// between pages, and is no line across.
std::map<Line, double> drawn_across(const LayoutResult& layout,
                                    const std::map<Line, double>* across = nullptr)
{
    std::map<Line, double> drawn;
    // For the whole column the shape decides: wider than high is a line across. For pages the
    // known keys decide instead, because a page end may clip a line down to a piece shorter than
    // it is wide, which would pass for one across. Heights are summed, so the pieces of a split
    // line add up to its full height, and lines of one node with equal width share an entry.
    const auto add = [&](const auto& box) {
        if (across ? across->contains({box.node, box.w}) : box.w > box.h)
            drawn[{box.node, box.w}] += box.h;
    };
    std::ranges::for_each(layout.rules, add);
    std::ranges::for_each(layout.table_rules, add);
    std::ranges::for_each(layout.role_rules, add);
    return drawn;
}

// Seeded documents laid out by the engine at a width of 420, which fits within the pitch of 460,
// so columns side by side do not overlap and a caret's x tells its column.
class PagedBlocks : public testing::Test {
protected:
    /// Pages of a height, side by side in spreads of `columns`, 460 pixels apart.
    PageSpec pages_of(double height, int columns)
    {
        return {.page_height = height,
                .margin_top = 14,
                .margin_bottom = 14,
                .columns = columns,
                .column_pitch = 460,
                .content_top = 0,
                .extents = glyph_extents(canvas.fonts())};
    }

    // Declared before the engine because members are initialised in this order, and the engine is
    // built from the canvas's fonts.
    test::SoftwareCanvas canvas{1, 1};
    LayoutEngine engine{canvas.fonts(), nullptr};
};

TEST_F(PagedBlocks, EveryRuleAndEveryLineOfAnEmptyBlockIsOnAPageWhole)
{
    int cases = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        const Document doc = blocks_of(seed);
        const LayoutResult column = engine.layout(doc, {.width = 420});
        const std::map<Line, double> across = drawn_across(column);
        for (const double height : {150.0, 211.0, 290.0, 377.0, 460.0, 590.0}) {
            for (const int columns : {1, 2}) {
                const PageSpec spec = pages_of(height, columns);
                PageMap map;
                const LayoutResult paged = paginate(column, spec, map);
                const std::string where = "seed " + std::to_string(seed) + ", pages " +
                                          std::to_string(static_cast<int>(height)) + " tall in " +
                                          std::to_string(columns);
                ++cases;

                // A line across is clipped only where a page ends, and what one page leaves the next shows.
                const std::map<Line, double> shown = drawn_across(paged, &across);
                for (const auto& [line, length] : across) {
                    const auto found = shown.find(line);
                    // A line that appears on no page counts as zero and so fails against its full
                    // height. The small tolerance is for rounding where clipped pieces are added
                    // up.
                    EXPECT_NEAR(found == shown.end() ? 0 : found->second, length, 1e-6)
                        << where << ": the line of node " << line.first << ", " << line.second << " wide";
                }

                // The caret of an empty block stands on its page, not in the margin nor on no page at all.
                const GlyphExtent extent = extent_of(spec.extents, FontRole::regular);
                for (const LineStart& line : column.line_starts) {
                    const CaretScreenPos at =
                        caret_screen_pos(paged, {line.node, line.span, line.offset}, 0, 0);
                    if (!at.valid) {
                        ADD_FAILURE() << where << ": node " << line.node << " has no place";
                        continue;
                    }
                    // The page is found from where the caret is drawn, not from the line's place
                    // in the column. With two columns and pages of 150, a caret at x 470 and y 170
                    // is in row 1, column 1, which is page 3. A place past the last page makes
                    // at() throw, and the test fails.
                    const auto row = static_cast<std::size_t>(std::floor(at.y / height));
                    const auto page_column = static_cast<std::size_t>(std::floor(at.x / spec.column_pitch));
                    const PageBand& page =
                        map.pages.at(row * static_cast<std::size_t>(columns) + page_column);
                    const double band_top = static_cast<double>(row) * height + spec.margin_top;
                    // The point half an ascent above the baseline stands for the line, as it does
                    // for a glyph in page_of. The baseline itself could be on the page while most
                    // of the line was not.
                    const double middle = at.y - extent.ascent / 2;
                    // A page takes what lies within half a pixel of its top, as it does a glyph.
                    EXPECT_GE(middle, band_top - kHalfPixel) << where << ": node " << line.node;
                    EXPECT_LE(middle, band_top + page.bottom - page.top) << where << ": node " << line.node;
                }
            }
        }
    }
    RecordProperty("cases", cases);
}

/// The page that a glyph belongs to by the rule: the last whose top lies at most half a pixel below the
/// point half its ascent above its baseline, else the first.
std::size_t page_of(const PageMap& map, const PageSpec& spec, const PositionedGlyph& glyph)
{
    // For an ascent of 12 and a baseline of 106 the point is 100, so a page that begins at 100.4
    // still takes the glyph. The scan keeps the last match, which relies on page tops that
    // increase; a glyph above the first top stays on page 0.
    const double y = glyph.y - extent_of(spec.extents, glyph.role).ascent / 2;
    std::size_t page = 0;
    for (std::size_t each = 0; each < map.pages.size(); ++each)
        if (map.pages[each].top <= y + kHalfPixel)
            page = each;
    return page;
}

TEST_F(PagedBlocks, EveryGlyphMovesToItsPageWhetherTheColumnIsKeptOrSpent)
{
    for (unsigned seed = 1; seed <= 8; ++seed) {
        const Document doc = blocks_of(seed);
        const LayoutResult column = engine.layout(doc, {.width = 420});
        for (const double height : {150.0, 377.0}) {
            for (const int columns : {1, 3}) {
                const PageSpec spec = pages_of(height, columns);
                const std::string where = "seed " + std::to_string(seed) + ", pages " +
                                          std::to_string(static_cast<int>(height)) + " tall in " +
                                          std::to_string(columns);
                PageMap map;
                const LayoutResult paged = paginate(column, spec, map);
                ASSERT_EQ(paged.glyphs.size(), column.glyphs.size()) << where;
                // A page's first glyph is the first by number on it, which in a table need not be the first
                // down the page; a page without any repeats the one before.
                std::vector<std::optional<std::uint32_t>> firsts(map.pages.size());
                // Going through the glyphs by number means that the first one met for a page has
                // its lowest number, wherever it stands on the page.
                for (std::size_t number = 0; number < column.glyphs.size(); ++number) {
                    const PositionedGlyph& glyph = column.glyphs[number];
                    const std::size_t page = page_of(map, spec, glyph);
                    if (!firsts[page])
                        firsts[page] = static_cast<std::uint32_t>(number);
                    const auto spread = static_cast<double>(page / static_cast<std::size_t>(columns));
                    const auto across = static_cast<double>(page % static_cast<std::size_t>(columns));
                    // These comparisons are exact, so the arithmetic has to keep its form: the
                    // shift is summed first and then added to y, and x is rounded to float only
                    // after the column's offset is added.
                    EXPECT_EQ(paged.glyphs[number].y,
                              glyph.y + (spread * height + spec.margin_top - map.pages[page].top))
                        << where << ", glyph " << number;
                    EXPECT_EQ(paged.glyphs[number].x,
                              static_cast<float>(glyph.x + across * spec.column_pitch))
                        << where << ", glyph " << number;
                }
                std::uint32_t first = 0;
                for (std::size_t page = 0; page < map.pages.size(); ++page) {
                    // An empty page takes over the number of the page before it, and pages before
                    // any glyph have 0.
                    first = firsts[page].value_or(first);
                    EXPECT_EQ(map.pages[page].first_glyph, first) << where << ", page " << page;
                }

                PageMap spent_map;
                // Passing a temporary copy lets paginate consume its argument, while the call
                // above had to leave `column` untouched. Both must give the same pages, glyphs and
                // boxes.
                const LayoutResult spent = paginate(LayoutResult(column), spec, spent_map);
                EXPECT_EQ(spent_map.pages.size(), map.pages.size()) << where;
                for (std::size_t page = 0; page < std::min(map.pages.size(), spent_map.pages.size()); ++page)
                    EXPECT_THAT(spent_map.pages[page], FieldsAre(map.pages[page].top, map.pages[page].bottom,
                                                                 map.pages[page].first_glyph))
                        << where << ", page " << page;
                EXPECT_TRUE(std::ranges::equal(spent.glyphs, paged.glyphs, [](const auto& a, const auto& b) {
                    return a.x == b.x && a.y == b.y && a.node == b.node && a.offset == b.offset;
                })) << where;
                EXPECT_EQ(spent.line_starts.size(), paged.line_starts.size()) << where;
                EXPECT_EQ(spent.boxes, paged.boxes) << where;
            }
        }
    }
}

/// Whole numbers of ticks, from a count of them.
double ticks(std::int64_t count)
{
    // Dividing by 65536, a power of two, is exact in a double for the counts used here, so sums of
    // such values can be compared bit for bit.
    return static_cast<double>(count) / 65536;
}

/// A long column of lines, some with a bolder word whose font reaches exactly half a pixel further each way,
/// headings, pictures with and without a page of their own, formulas and rules, every y a whole number of
/// ticks, and the pages a spec cuts from it.
class PagesMovedDown : public testing::Test {
protected:
    void make_column(unsigned seed)
    {
        std::mt19937 rng(seed);
        // Draws a whole number of ticks from zero up to, but not including, the given number of
        // pixels.
        const auto some_ticks = [&](double pixels) {
            return ticks(rng() % static_cast<unsigned>(pixels * 65536));
        };
        double y = ticks(611'123);
        for (int block = 0; block < 400; ++block) {
            switch (rng() % 9) {
            case 0:
                // Heights run from 20 to just under 320, so some pictures are taller than the 152
                // usable pixels of the smallest pages tested. About half carry a page_width and
                // with it a page of their own.
                column.images.push_back(
                    {.y = y, .w = 80, .h = 20 + some_ticks(300), .page_width = rng() % 2 ? 0 : 80});
                y = column.images.back().y + column.images.back().h;
                break;
            case 1: {
                // Only the formula's y is a whole number of ticks; the height and depth of its box
                // are floats that are not, so the exact comparison of atoms also covers such
                // extents.
                const auto box = std::make_shared<MathBox>(
                    MathBox{.height = 0.9F + 0.013F * static_cast<float>(rng() % 90), .depth = 0.37F});
                column.math.push_back({.y = y + 20, .size = 16.3, .box = box});
                y += 40 + some_ticks(3);
                break;
            }
            case 2:
                column.rules.push_back({.y = y + 2, .w = 300, .h = 1 + some_ticks(1)});
                y += 5;
                break;
            case 3:
                column.glyphs.push_back({.role = FontRole::heading, .y = y + 16});
                y += 22 + some_ticks(2);
                break;
            default:
                // Lines are 16 to just under 20 pixels apart and a regular one reaches 12 up and 4
                // down, so neighbours may just touch. A bold word reaches half a pixel further
                // each way and can make them overlap.
                for (unsigned line = 1 + rng() % 6; line-- > 0;) {
                    column.glyphs.push_back({.role = FontRole::regular, .y = y + 12});
                    if (rng() % 3 == 0)
                        column.glyphs.push_back({.role = FontRole::bold, .y = y + 12});
                    column.glyphs.push_back({.role = FontRole::regular, .y = y + 12});
                    y += 16 + some_ticks(4);
                }
            }
        }
        column.height = y + 40;
    }

    // Moves just the four lists that make_column fills; another kind of content added there must
    // be moved here too. The largest shift is near 2 to the power of 30, and with 16 bits for the
    // ticks such a sum fits in a double's 53 bits, so no y is rounded.
    static LayoutResult moved(const LayoutResult& column, double dy)
    {
        LayoutResult down;
        down.glyphs = column.glyphs;
        down.images = column.images;
        down.math = column.math;
        down.rules = column.rules;
        for (auto& glyph : down.glyphs)
            glyph.y += dy;
        for (auto& image : down.images)
            image.y += dy;
        for (auto& formula : down.math)
            formula.y += dy;
        for (auto& rule : down.rules)
            rule.y += dy;
        down.height = column.height + dy;
        return down;
    }

    LayoutResult column;
};

TEST_F(PagesMovedDown, AColumnInTicksMovedDownIsCutIntoTheSamePagesMovedDownToTheBit)
{
    std::vector<GlyphExtent> extents(kFontRoleCount, {12, 4});
    // The vector is indexed by role. Bold reaches exactly half a pixel further than the default
    // each way, and a heading's ascent is 16 and 1/64, so a heading set 16 below y begins slightly
    // above it.
    extents[static_cast<std::size_t>(FontRole::bold)] = {12.5, 4.5};
    extents[static_cast<std::size_t>(FontRole::heading)] = {16.015625, 5.25};
    // Moves that look like no round number, within the reach of the longest columns.
    const double moves[] = {1,
                            ticks(6554),
                            ticks(21'845) + 4096,
                            ticks(45'875) + 1'048'576,
                            ticks(1) + 268'435'456,
                            ticks(-1) + 1'073'741'824};
    for (unsigned seed = 1; seed <= 4; ++seed) {
        column = {};
        make_column(seed);
        for (const auto& [page_height, margin, scale] :
             {std::tuple(180.0, 14.0, 1.0), std::tuple(311.0, 7.7, 1.1), std::tuple(540.0, 9.1, 1.3)}) {
            // Unlike the column's y values, the margins of 7.7 and 9.1 and the 24.3 taken off the
            // end are no whole numbers of ticks. The page bands must still move exactly.
            const PageSpec spec{.page_height = page_height,
                                .margin_top = margin,
                                .margin_bottom = margin,
                                .content_top = ticks(611'123),
                                .content_bottom = column.height - 24.3,
                                .extents = extents,
                                .ui_scale = scale};
            PageMap map;
            paginate(column, spec, map);
            ASSERT_GT(map.pages.size(), 8U);
            for (const double dy : moves) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << ", pages " << page_height
                                                << " high, moved by " << std::hexfloat << dy);
                // The content's top and bottom shift with the column; otherwise the first page's
                // top and the last page's end would not move along with the text.
                PageSpec lower = spec;
                lower.content_top += dy;
                lower.content_bottom += dy;
                const LayoutResult down = moved(column, dy);
                // The atoms are compared before the pages, so a failure shows whether the
                // difference arises in reading the column or in choosing the breaks.
                const AtomSource atoms(column, spec);
                const AtomSource moved_atoms(down, lower);
                ASSERT_EQ(moved_atoms.atoms.size(), atoms.atoms.size());
                for (std::size_t atom = 0; atom < atoms.atoms.size(); ++atom) {
                    const Atom& was = atoms.atoms[atom];
                    EXPECT_THAT(moved_atoms.atoms[atom], FieldsAre(was.top + dy, was.bottom + dy, was.heading,
                                                                   was.picture, was.break_before))
                        << "atom " << atom;
                }
                PageMap moved_map;
                paginate(down, lower, moved_map);
                ASSERT_EQ(moved_map.pages.size(), map.pages.size());
                for (std::size_t page = 0; page < map.pages.size(); ++page) {
                    const PageBand& was = map.pages[page];
                    // Top and bottom move by exactly dy, while the first glyph stays the same,
                    // since a shift changes no glyph's number.
                    EXPECT_THAT(moved_map.pages[page],
                                FieldsAre(was.top + dy, was.bottom + dy, was.first_glyph))
                        << "page " << page;
                }
            }
        }
    }
}

}  // namespace
}  // namespace quorvel
