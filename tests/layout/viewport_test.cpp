#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "document/node_building.h"
#include "document/text_queries.h"
#include "engine_fixture.h"
#include "every_block.h"
#include "foundation/threads.h"
#include "layout/boxes_level_with.h"
#include "layout/caret_geometry.h"
#include "layout/glyph_index.h"
#include "layout/hit_tests.h"
#include "layout/renderer.h"
#include "support/software_canvas.h"
#include "support/temp_dir.h"
#include "typeset/math/math_layout.h"

namespace quorvel {
namespace {

/// The formulas of a layout that stand in the band of 600 pixels from `top`, in the layout's order.
std::vector<const PositionedMath*> formulas_in_band(const LayoutResult& laid, double top)
{
    std::vector<const PositionedMath*> found;
    for (const PositionedMath& formula : laid.math)
        if (formula.y >= top && formula.y < top + 600)
            found.push_back(&formula);
    return found;
}

/// The pictures of a layout that stand in the band of 600 pixels from `top`, in the layout's order.
std::vector<const PositionedImage*> pictures_in_band(const LayoutResult& laid, double top)
{
    std::vector<const PositionedImage*> found;
    for (const PositionedImage& image : laid.images)
        if (image.y + image.h >= top && image.y < top + 600)
            found.push_back(&image);
    return found;
}

using enum NodeKind;

class Viewport : public EngineFixture {
protected:
    Viewport()
    {
        engine.settings = {.margin_fraction = 0.05, .justify = true, .auto_links = true};
        request.height_hints = &hints;
    }

    /// Lays out 600 pixels from `top` on, and compares them with a fresh layout of the whole.
    void expect_as_in_full_layout(double top, double width = 700)
    {
        request.viewport = {top, top + 600, 100};
        lay_out(width);
        LayoutRequest everything = request;
        everything.viewport = {};
        everything.height_hints = nullptr;
        const LayoutResult full = engine.layout(doc, everything);
        EXPECT_NEAR(result.height, full.height, 0.05);

        const auto seen = glyphs_in_band(result, {top, top + 600});
        const auto expected = glyphs_in_band(full, {top, top + 600});
        ASSERT_EQ(seen.size(), expected.size()) << "at " << top;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            const PositionedGlyph& a = result.glyphs[seen[i]];
            const PositionedGlyph& b = full.glyphs[expected[i]];
            ASSERT_EQ(std::tie(a.code_point, a.node, a.span, a.offset, a.x, a.color),
                      std::tie(b.code_point, b.node, b.span, b.offset, b.x, b.color));
            ASSERT_NEAR(a.y, b.y, 0.05) << "at " << top;
            ASSERT_EQ(a.link ? result.links[a.link - 1] : "", b.link ? full.links[b.link - 1] : "");
        }
    }

    /// Every glyph and formula that the layout put out in the band from `top` is the one that a fresh
    /// engine's layout of the same band, which sets each line anew, puts out, in the same order: glyphs as
    /// they stand, run and offset, colour, kind and link, and formulas with their boxes, within `apart`
    /// pixels down.
    void expect_band_as_set_anew(const LayoutResult& anew, double top, double apart)
    {
        const auto seen = glyphs_in_band(result, {top, top + 600});
        const auto expected = glyphs_in_band(anew, {top, top + 600});
        ASSERT_EQ(seen.size(), expected.size()) << "at " << top;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            const PositionedGlyph& a = result.glyphs[seen[i]];
            const PositionedGlyph& b = anew.glyphs[expected[i]];
            const auto fields = [](const PositionedGlyph& glyph) {
                return std::make_tuple(
                    static_cast<char32_t>(glyph.code_point), static_cast<int>(glyph.marks), glyph.role,
                    glyph.x, glyph.advance, glyph.node, static_cast<std::uint32_t>(glyph.span),
                    static_cast<bool>(glyph.line_end), glyph.offset, glyph.kind, glyph.color);
            };
            ASSERT_EQ(fields(a), fields(b)) << "glyph " << i << " at " << top;
            ASSERT_NEAR(a.y, b.y, apart) << "glyph " << i << " at " << top;
            ASSERT_EQ(a.link ? result.links[a.link - 1] : "", b.link ? anew.links[b.link - 1] : "");
        }
        const std::vector<const PositionedMath*> formulas = formulas_in_band(result, top);
        const std::vector<const PositionedMath*> set = formulas_in_band(anew, top);
        ASSERT_EQ(formulas.size(), set.size()) << "at " << top;
        for (std::size_t i = 0; i < formulas.size(); ++i) {
            const PositionedMath& a = *formulas[i];
            const PositionedMath& b = *set[i];
            ASSERT_EQ(std::tie(a.node, a.span, a.x, a.size, a.display, a.color),
                      std::tie(b.node, b.span, b.x, b.size, b.display, b.color))
                << "formula " << i << " at " << top;
            ASSERT_NEAR(a.y, b.y, apart) << "formula " << i << " at " << top;
            ASSERT_EQ(std::make_tuple(a.box->width, a.box->height, a.box->depth, a.box->items.size()),
                      std::make_tuple(b.box->width, b.box->height, b.box->depth, b.box->items.size()))
                << "formula " << i;
            for (std::size_t item = 0; item < a.box->items.size(); ++item)
                ASSERT_EQ(a.box->items[item], b.box->items[item]);
        }
        const std::vector<const PositionedImage*> pictures = pictures_in_band(result, top);
        const std::vector<const PositionedImage*> shown = pictures_in_band(anew, top);
        ASSERT_EQ(pictures.size(), shown.size()) << "at " << top;
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            const PositionedImage& a = *pictures[i];
            const PositionedImage& b = *shown[i];
            ASSERT_EQ(std::tie(a.node, a.span, a.src, a.base, a.x, a.w, a.h, a.thumb, a.in_link, a.link),
                      std::tie(b.node, b.span, b.src, b.base, b.x, b.w, b.h, b.thumb, b.in_link, b.link))
                << "picture " << i << " at " << top;
            ASSERT_NEAR(a.y, b.y, apart) << "picture " << i << " at " << top;
        }
    }

    /// The same, and the lines out of sight stand where a fresh engine, which breaks them all, puts them,
    /// within `apart` pixels.
    void expect_as_broken_whole(double top, double width = 700, double apart = 1e-6)
    {
        expect_as_in_full_layout(top, width);
        LayoutEngine fresh{canvas.fonts(), &images};
        fresh.settings = engine.settings;
        if (shown_style)
            fresh.set_style(shown_style);
        const LayoutResult broken = fresh.layout(doc, request);
        expect_band_as_set_anew(broken, top, apart);
        const std::vector<LineStart> seen = every_line_start(result);
        const std::vector<LineStart> expected = every_line_start(broken);
        ASSERT_EQ(seen.size(), expected.size());
        for (std::size_t line = 0; line < expected.size(); ++line) {
            const LineStart& a = seen[line];
            const LineStart& b = expected[line];
            // The lines moved below an edit stand where they stood plus what it moved, which doubles add up
            // in another order than line after line: a billionth of a pixel apart at most.
            ASSERT_EQ(std::tie(a.node, a.span, a.offset, a.x), std::tie(b.node, b.span, b.offset, b.x))
                << line;
            ASSERT_NEAR(a.y, b.y, apart) << line;
        }
        EXPECT_NEAR(result.height, broken.height, apart);
        // A caret out of sight is found where its line stands, whether its line start is kept apart or not.
        for (std::size_t line = 0; line < expected.size(); line += 37) {
            const Caret caret{expected[line].node, expected[line].span, expected[line].offset + 3};
            const CaretScreenPos a = caret_screen_pos(result, caret, 0, 16);
            const CaretScreenPos b = caret_screen_pos(broken, caret, 0, 16);
            ASSERT_EQ(std::tie(a.x, a.valid), std::tie(b.x, b.valid)) << line;
            ASSERT_NEAR(a.y, b.y, apart) << line;
        }
    }

    /// What letters before a long paragraph's objects did in views 1 and 2, laid out in turn: how many lines
    /// were put out again, and of the letters that pushed an object onto the band's second line in view 1,
    /// how many, the lines of their bands, and how many of those were put out again.
    struct LinesPutAgain {
        std::size_t put = 0;
        std::size_t pushed = 0;
        std::size_t lines_pushed = 0;
        std::size_t put_pushed = 0;
    };

    /// Gives paragraph `id` the runs `runs` and lays it out in views 1 and 2, each as a whole breaking would.
    void lay_out_first_in_two_views(NodeId id, const std::vector<InlineSpan>& runs)
    {
        doc.edit(id).spans.assign(runs.begin(), runs.end());
        for (const std::uint32_t view : {1u, 2u}) {
            request.view = view;
            expect_as_broken_whole(0, 500);
        }
    }

    /// Lays the document out after edit `step` in views 1 and 2 in turn, each as a whole breaking would, and
    /// counts into `counts` what was put out again.
    void lay_out_in_two_views(int step, LinesPutAgain& counts)
    {
        for (const std::uint32_t view : {1u, 2u}) {
            request.view = view;
            SCOPED_TRACE("step " + std::to_string(step) + " in view " + std::to_string(view));
            const std::size_t before = engine.work().lines_put_again;
            const std::uint32_t began = second_line();
            expect_as_broken_whole(0, 500);
            counts.put += engine.work().lines_put_again - before;
            if (view == 1 && began != second_line()) {
                ++counts.pushed;
                std::set<float> lines;
                for (const PositionedGlyph& glyph : result.glyphs)
                    lines.insert(glyph.y);
                counts.lines_pushed += lines.size();
                counts.put_pushed += engine.work().lines_put_again - before;
            }
        }
    }

    /// The run that the band's second line begins with, which an object pushed on moves back.
    std::uint32_t second_line() const
    {
        const auto next = std::ranges::find_if(
            result.glyphs, [&](const PositionedGlyph& glyph) { return glyph.y > result.glyphs.front().y; });
        return next == result.glyphs.end() ? 0u : static_cast<std::uint32_t>(next->span);
    }

    void add_sections(int count)
    {
        while (count-- > 0) {
            const NodeId section = add(root, Section);
            add(section, Heading, "Heading");
            add(add(section, List), ListItem, "An item of some few words");
            add(section, Quote, repeated("word ", 40));
        }
    }

    HeightHints hints;
    const DocStyle* shown_style = nullptr;  ///< The engine's style, where a test sets one.

    /// How often the layouts of a walk took up the lines of a paragraph from before an edit, and how many
    /// lines they broke again.
    struct TakeUps {
        std::size_t taken = 0;
        std::size_t broken = 0;
        std::size_t repeating = 0;  ///< Lines taken from the earlier ones as the runs repeat.
        std::size_t copied = 0;     ///< Of those, the lines copied rather than shared with the earlier table.
        std::size_t read = 0;       ///< The earlier lines read one by one to tell how those taken stand.
    };

    /// Writes `now` into the runs of paragraph `id` as an edit does: the runs that the two share at the start
    /// and at the end stay where they lie, in the chunks that the copies of the document kept for undo share,
    /// and only those between are written.
    void write_runs_in_place(NodeId id, const std::vector<InlineSpan>& now)
    {
        InlineSpans& runs = doc.edit(id).spans;
        const std::size_t common = std::min(runs.size(), now.size());
        std::size_t start = 0;
        while (start < common && std::as_const(runs)[start] == now[start])
            ++start;
        std::size_t end = 0;
        while (end < common - start &&
               std::as_const(runs)[runs.size() - 1 - end] == now[now.size() - 1 - end])
            ++end;
        const std::size_t kept_between = std::min(runs.size(), now.size()) - start - end;
        for (std::size_t at = start; at < start + kept_between; ++at)
            runs[at] = now[at];
        const auto from = static_cast<std::ptrdiff_t>(start + kept_between);
        if (runs.size() > now.size())
            runs.erase(runs.begin() + from,
                       runs.begin() + from + static_cast<std::ptrdiff_t>(runs.size() - now.size()));
        else
            runs.insert(runs.begin() + from, now.begin() + from,
                        now.begin() + from + static_cast<std::ptrdiff_t>(now.size() - runs.size()));
    }

    /// Gives the runs of paragraph `id` to `edit` `edits` times, then undoes the last three edits, with a
    /// `look` after each. The runs are written in place and given whole by turns; each state kept for undo
    /// reads as a plain copy of its runs did when it was made.
    template <class Edit, class Look>
    TakeUps edit_then_undo(NodeId id, int edits, Edit edit, Look look)
    {
        std::vector<std::pair<Document, std::vector<InlineSpan>>> done;
        const std::size_t taken_before = engine.work().tables_taken_up;
        const std::size_t broken_before = engine.work().table_lines_broken_again;
        for (int step = 0; step < edits; ++step) {
            std::vector<InlineSpan> spans(doc.get(id).spans.begin(), doc.get(id).spans.end());
            done.emplace_back(doc, spans);
            const std::string what = edit(spans, step);
            if (step % 2 == 0)
                write_runs_in_place(id, spans);
            else
                doc.edit(id).spans.assign(spans.begin(), spans.end());
            EXPECT_EQ(doc.get(id).spans, spans) << what << ", edit " << step;
            look(what + ", edit " + std::to_string(step));
        }
        for (int step = 0; step < 3; ++step) {
            doc = done.back().first;
            EXPECT_EQ(doc.get(id).spans, done.back().second) << "undone " << step;
            done.pop_back();
            look("undone");
        }
        return {engine.work().tables_taken_up - taken_before,
                engine.work().table_lines_broken_again - broken_before};
    }

    /// Sets `first` as the runs of paragraph `id`, gives them to `edit` `edits` times, each state given whole
    /// as a paste does, then goes back four states and forward again three, as undo and redo do; after each
    /// step the lines in two bands of `width` and those out of sight stand where a whole breaking puts them,
    /// within `apart` pixels. Counts the take-ups of the edits alone.
    template <class Edit>
    TakeUps edit_undo_and_redo(NodeId id, const std::vector<InlineSpan>& first, double width, int edits,
                               Edit edit, double apart = 1e-6)
    {
        doc.edit(id).spans.assign(first.begin(), first.end());
        const auto look = [&](const std::string& step) {
            SCOPED_TRACE(step);
            for (const double top : {0.0, 4000.0})
                expect_as_broken_whole(top, width, apart);
        };
        look("opened");
        std::vector<std::pair<Document, std::string>> states{{doc, "opened"}};
        const LayoutWork before = engine.work();
        for (int step = 0; step < edits; ++step) {
            std::vector<InlineSpan> spans(doc.get(id).spans.begin(), doc.get(id).spans.end());
            const std::string what = edit(spans) + ", edit " + std::to_string(step);
            doc.edit(id).spans.assign(spans.begin(), spans.end());
            states.emplace_back(doc, what);
            look(what);
        }
        const LayoutWork& after = engine.work();
        const TakeUps take_ups{after.tables_taken_up - before.tables_taken_up,
                               after.table_lines_broken_again - before.table_lines_broken_again,
                               after.lines_taken_as_runs_repeat - before.lines_taken_as_runs_repeat,
                               after.lines_copied_as_runs_repeat - before.lines_copied_as_runs_repeat,
                               after.lines_read_as_runs_repeat - before.lines_read_as_runs_repeat};
        for (std::size_t undone = 1; undone <= 4; ++undone) {
            doc = states[states.size() - 1 - undone].first;
            look("undone " + std::to_string(undone));
        }
        for (std::size_t redone = 3; redone > 0; --redone) {
            doc = states[states.size() - redone].first;
            look("redone, " + states[states.size() - redone].second);
        }
        return take_ups;
    }
};

TEST_F(Viewport, ShowsEveryKindOfBlockWhereTheFullLayoutDoes)
{
    for (int chapter = 0; chapter < 2; ++chapter)
        add_every_block(doc, root);
    std::set<NodeKind> kinds;
    for (const NodeView node : doc.nodes)
        kinds.insert(node.kind);
    ASSERT_EQ(kinds.size(), kNodeKindCount);

    for (const auto& [width, measure] : {std::pair{330, 0}, {1300, 70}}) {
        engine.settings.measure_chars = measure;
        const double height = lay_out(width).height;
        for (double top = 0; top < height; top += 550)
            expect_as_in_full_layout(top, width);
    }
}

TEST_F(Viewport, StepsOverBlocksOutOfSightAndKeepsTheirBoxes)
{
    add_sections(100);
    const NodeId last = add(root, CodeBlock, "end");
    expect_as_in_full_layout(5000);
    const LayoutBox measured = box(last);
    EXPECT_GT(result.line_starts.size(), 300u);

    expect_as_in_full_layout(5000);
    EXPECT_TRUE(result.partial);
    EXPECT_LT(result.line_starts.size(), 10u);
    EXPECT_LT(result.boxes.size(), 130u);
    EXPECT_EQ(box(last), measured);
}

TEST_F(Viewport, LaysOutOnlyTheRowsOfALongTableThatAreInSight)
{
    const NodeId table = add(root, Table);
    std::vector<NodeId> first_cells;
    for (int number = 0; number < 400; ++number) {
        const NodeId row = add(table, Row);
        first_cells.push_back(add(row, Cell, std::to_string(number)));
        const NodeId tall = add(row, Cell, "spans two rows");
        doc.edit(tall).set_rowspan(number % 2 == 0 ? 2 : 1);
        if (number % 2 == 0)
            add(row, Cell, "x");
    }
    for (double top : {0.0, 3000.0, 9000.0})
        expect_as_in_full_layout(top);

    EXPECT_TRUE(result.partial);
    EXPECT_LT(result.glyphs.size(), 2000u);
    EXPECT_LT(result.table_rules.size(), 500u);
    // Every row keeps its box, so that the table has its whole height and a row can be found.
    EXPECT_GT(box(doc.get(table).children.back()).y, 9000);
    EXPECT_THROW(box(first_cells.front()), std::runtime_error);
    const auto in_sight =
        std::ranges::find_if(first_cells, [&](NodeId cell) { return box(doc.get(cell).parent).y > 9100; });
    ASSERT_NE(in_sight, first_cells.end());
    EXPECT_EQ(shown(*in_sight), std::to_string(in_sight - first_cells.begin()));

    // What is under a point is found as in every box, though most rows are not read.
    for (const double y : {9000.0, 9100.5, 9200.0, 12000.0, box(table).y + box(table).h}) {
        for (const double reach : {0.0, 1.0}) {
            const auto reaches = [&](const LayoutBox& each) {
                return each.y <= y + reach && y - reach <= each.y + each.h && each.x > 0;
            };
            const auto found = find_box_level_with(result, y - reach, y + reach,
                                                   [](const LayoutBox& each) { return each.x > 0; });
            const auto first = std::ranges::find_if(result.boxes, reaches);
            ASSERT_EQ(found, first == result.boxes.end() ? std::nullopt : std::optional(*first)) << y;
        }
    }

    // A cell out of sight that widens its column moves the cells in sight.
    doc.edit(first_cells.front()).spans[0].text = "a number much wider than the others";
    expect_as_in_full_layout(9000);
    engine.settings.line_spacing = 2;
    expect_as_in_full_layout(9000);
}

TEST_F(Viewport, DrawsTheSmallTablesInSightAsTheFullLayoutDoesAndKeepsNoRulesOfThoseOutOfIt)
{
    // Tables of one to three rows and columns, some with a header row or a paragraph between them, as a
    // long run of small tables has them.
    std::mt19937 random(87);
    std::uniform_int_distribution<int> size(1, 3);
    for (int number = 0; number < 600; ++number) {
        const NodeId table = add(root, Table);
        const int rows = size(random);
        const int cols = size(random);
        for (int r = 0; r < rows; ++r) {
            const NodeId row = add(table, Row);
            if (r == 0 && number % 3 == 0)
                doc.edit(row).level = 1;
            for (int c = 0; c < cols; ++c)
                add(row, Cell, std::to_string(number) + (c % 2 == 0 ? " a" : " some longer words"));
        }
        if (number % 7 == 0)
            add(root, Paragraph, "Between the tables.");
    }
    const double height = lay_out(700).height;
    ASSERT_GT(height, 20'000);
    for (const double top : {0.0, 7'777.5, height / 2, height - 600}) {
        SCOPED_TRACE(testing::Message() << "at " << top);
        // Once with nothing measured, which measures every table, and once more, which steps over them.
        for (const bool measured : {false, true}) {
            SCOPED_TRACE(measured ? "stepping over" : "measuring");
            if (!measured)
                hints.clear();
            expect_as_in_full_layout(top);
            LayoutRequest everything = request;
            everything.viewport = {};
            everything.height_hints = nullptr;
            const LayoutResult full = engine.layout(doc, everything);
            const auto in_band = [&](const LayoutBox& each) {
                return each.y + each.h >= top - 100 && each.y <= top + 700;
            };
            const auto rules_in_band = [&](const LayoutResult& layout) {
                std::vector<std::tuple<NodeId, double, double, double, double>> rules;
                for (const LayoutBox& rule : layout.table_rules)
                    if (in_band(rule))
                        rules.emplace_back(rule.node, rule.x, rule.y, rule.w, rule.h);
                std::ranges::sort(rules);
                return rules;
            };
            EXPECT_EQ(rules_in_band(result), rules_in_band(full));
            EXPECT_FALSE(rules_in_band(result).empty());
            // Of a table wholly out of the band, no rule is kept.
            for (const LayoutBox& rule : result.table_rules)
                ASSERT_TRUE(in_band(box(rule.node))) << rule.node;
            // Every table, and every row that the layout did not step over with its table, keeps its box
            // where the full layout puts it, in sight or not.
            for (const NodeView node : doc.nodes) {
                const bool recorded =
                    std::ranges::find(result.boxes, node.id, &LayoutBox::node) != result.boxes.end();
                if (node.kind != Table && !(node.kind == Row && recorded))
                    continue;
                const auto found = std::ranges::find(full.boxes, node.id, &LayoutBox::node);
                ASSERT_NE(found, full.boxes.end());
                const LayoutBox kept = box(node.id);
                ASSERT_NEAR(kept.y, found->y, 0.05) << node.id;
                ASSERT_NEAR(kept.h, found->h, 0.05) << node.id;
                ASSERT_EQ(kept.x, found->x) << node.id;
                ASSERT_EQ(kept.w, found->w) << node.id;
            }
        }
    }
}

TEST_F(Viewport, EstimatesTheBlocksNeverMeasuredUntilTheyComeIntoSight)
{
    std::vector<NodeId> blocks;
    for (int block = 0; block < 3000; ++block) {
        const bool heading = block % 100 == 0;
        blocks.push_back(
            add(root, heading ? Heading : Paragraph, repeated("word ", heading ? 3 : 1 + block % 40)));
    }
    request.estimate_unmeasured = true;
    request.viewport = {0, 600, 100};
    const double first_height = lay_out(700).height;
    EXPECT_TRUE(result.partial);
    // Only the band was set; a layout that measured everything would have set some 7,000 lines.
    EXPECT_LT(result.line_starts.size(), 200u);
    const NodeId far = blocks[2500];
    EXPECT_EQ(hints.height(far), 0);
    const double estimated_y = box(far).y;

    LayoutRequest everything = request;
    everything.viewport = {};
    everything.height_hints = nullptr;
    const LayoutResult full = engine.layout(doc, everything);
    const auto full_box =
        std::ranges::find_if(full.boxes, [&](const LayoutBox& box) { return box.node == far; });
    ASSERT_NE(full_box, full.boxes.end());
    EXPECT_NEAR(estimated_y, full_box->y, 0.25 * full_box->y);
    EXPECT_NEAR(first_height, full.height, 0.25 * full.height);

    // Each band is measured as it comes into sight, and once all have been, the estimates are gone.
    for (double top = 0; top < result.height; top += 550) {
        request.viewport = {top, top + 600, 100};
        lay_out(700);
    }
    EXPECT_GT(hints.height(far), 0);
    for (const double top : {0.0, 20000.0, full.height / 2, full.height - 600})
        expect_as_in_full_layout(top);
}

// Blocks of a kind and length are estimated alike, and a run of them keeps one estimate for all; where one
// block of a run differs, early or late in it, each keeps its own. A long block is long by all its runs: its
// first is as short as a short block's.
TEST_F(Viewport, EstimatesEachBlockByItsLengthWhereARunKeepsOneForAll)
{
    const std::string shorter = repeated("word ", 2);
    const std::string longer = repeated("word ", 300);
    std::vector<std::pair<NodeId, bool>> blocks;
    std::mt19937 random(59);
    for (int block = 0; block < 3000; ++block) {
        // Long stretches alike, and stretches where a long block comes now and then.
        const bool alike_stretch = block / 200 % 2 == 0;
        const bool is_long = !alike_stretch && random() % 7 == 0;
        const NodeId id = add(root, Paragraph, shorter);
        if (is_long)
            doc.edit(id).spans.push_back(InlineSpan{.kind = InlineKind::Em, .text = longer});
        blocks.emplace_back(id, is_long);
    }
    request.estimate_unmeasured = true;
    request.viewport = {0, 600, 100};
    lay_out(700);
    std::optional<double> short_height;
    std::optional<double> long_height;
    for (std::size_t at = 1000; at < blocks.size(); ++at) {
        const auto [id, is_long] = blocks[at];
        ASSERT_EQ(hints.height(id), 0) << at;
        std::optional<double>& height = is_long ? long_height : short_height;
        const double h = box(id).h;
        if (!height)
            height = h;
        EXPECT_EQ(h, *height) << at << (is_long ? " long" : " short");
    }
    ASSERT_TRUE(short_height && long_height);
    EXPECT_GT(*long_height, 4 * *short_height);
}

TEST_F(Viewport, AFirstLookStepsOverTheRestOfALongFlowAtOnce)
{
    std::vector<NodeId> blocks;
    for (int block = 0; block < 3000; ++block)
        blocks.push_back(add(root, Paragraph, repeated("word ", 1 + block % 40)));
    request.estimate_unmeasured = true;
    request.viewport = {0, 600, 100};
    HeightHints own_hints;
    request.height_hints = &own_hints;
    const LayoutResult stepped = lay_out(700);

    request.height_hints = &hints;
    request.rough_tail = true;
    lay_out(700);
    EXPECT_TRUE(result.rough);
    EXPECT_TRUE(result.partial);
    // The blocks below the band have no boxes, and what is in sight is set as when each is stepped over.
    EXPECT_LT(result.boxes.size(), 200u);
    EXPECT_NEAR(result.height, stepped.height, 0.25 * stepped.height);
    const auto seen = glyphs_in_band(result, {0, 600});
    const auto expected = glyphs_in_band(stepped, {0, 600});
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const PositionedGlyph& a = result.glyphs[seen[i]];
        const PositionedGlyph& b = stepped.glyphs[expected[i]];
        ASSERT_EQ(std::tie(a.code_point, a.node, a.offset, a.x, a.y),
                  std::tie(b.code_point, b.node, b.offset, b.x, b.y));
    }

    // The layout that follows places every block as a first layout that stepped over each would; once the
    // hints know the rest of the flow, none of it is guessed again.
    for (const bool rough_tail : {false, true}) {
        request.rough_tail = rough_tail;
        lay_out(700);
        EXPECT_FALSE(result.rough);
        EXPECT_EQ(result.boxes.size(), stepped.boxes.size());
        EXPECT_FLOAT_EQ(result.height, stepped.height);
    }
    // A whole document is laid out whole.
    request.viewport = {};
    request.rough_tail = true;
    lay_out(700);
    EXPECT_FALSE(result.rough);
}

TEST_F(Viewport, KeepsNoRoomForTheLinesOfBlocksMeasuredOutOfSight)
{
    // A long first chapter of short flows, each laid out whole below the band, and a flow long enough after
    // it for a first look to guess at.
    const NodeId chapter = add(root, Section);
    for (int part = 0; part < 10; ++part) {
        const NodeId section = add(chapter, Section);
        add(section, Heading, "Heading");
        for (int block = 0; block < 100; ++block)
            add(section, Paragraph, repeated("word ", 60 + block % 60));
    }
    add_sections(200);

    struct Case {
        const char* name;
        bool rough_tail;
        std::vector<double> widths;  ///< Of the layouts before those checked; the last measures at 700.
    };
    for (const Case& each : {Case{"a first look", true, {700}}, Case{"a view's first layout", false, {700}},
                             Case{"a layout at a new width", false, {500, 500, 700}}}) {
        SCOPED_TRACE(each.name);
        hints.clear();
        // As a view asks, so that blocks never measured are not laid out until they come into sight.
        request.estimate_unmeasured = true;
        request.rough_tail = each.rough_tail;
        request.viewport = {0, 600, 100};
        for (const double width : each.widths)
            lay_out(width);
        // Every line of the blocks measured below the band has its start noted.
        const std::size_t measured = result.line_starts.size();
        ASSERT_GT(measured, 4000u);

        // The layouts after it step over those blocks, and the room of its line starts is not kept for them.
        request.rough_tail = false;
        for (int again = 0; again < 2; ++again) {
            expect_as_in_full_layout(0);
            EXPECT_LT(result.line_starts.size(), measured / 4);
            EXPECT_LT(result.line_starts.capacity(), measured / 2);
            EXPECT_LT(result.line_start_runs.capacity(), measured / 2);
        }
    }
}

TEST_F(Viewport, NoticesWhatHasChangedOutOfSight)
{
    add_sections(40);
    const NodeId first = doc.get(root).children.front();
    const NodeId item = doc.get(doc.get(first).children[1]).children[0];
    expect_as_in_full_layout(3000);

    const Document before = doc;
    doc.edit(item).spans[0].text += repeated(" more", 50);
    expect_as_in_full_layout(3000);
    doc.insert_child(first, 1, add(kNoNode, Metadata, "closes up to the heading"));
    expect_as_in_full_layout(3000);
    doc = before;
    expect_as_in_full_layout(3000);
    expect_as_in_full_layout(3000, 400);
    engine.settings.line_spacing = 2;
    expect_as_in_full_layout(3000, 400);

    add(add(item, List), ListItem, "nested");
    expect_as_in_full_layout(3000, 400);
    const FoldMap folds{{item, true}};
    request.folds = &folds;
    hints.forget(doc, item);
    expect_as_in_full_layout(3000, 400);
}

TEST_F(Viewport, ANodeNewAfterUndoTakesNoHintFromTheNodeThatItsIdOnceNamed)
{
    add_sections(40);
    const Document shorter = doc;
    add(root, Quote, repeated("word ", 2000));
    expect_as_in_full_layout(3000);

    doc = shorter;
    expect_as_in_full_layout(3000);
    add(root, Paragraph, "short");
    expect_as_in_full_layout(3000);
}

TEST_F(Viewport, ResumesALongParagraphInTheMiddle)
{
    request.height_hints = nullptr;
    const std::string text =
        repeated("déjà vu at https://example.org/a-long-way-down\n\n" + repeated("m", 70) + " ", 60);
    for (NodeKind kind : {Paragraph, CodeBlock}) {
        const NodeId id = add(root, kind, text);
        doc.append_text(id, text + "\n", InlineKind::Strong);
        request.cut = id;
        expect_as_in_full_layout(1000);
        const std::size_t lines_left_out = every_line_start(result).size();
        expect_as_in_full_layout(1000);
        EXPECT_EQ(every_line_start(result).size(), lines_left_out);
        for (double top : {0.0, result.height / 2, result.height - 500, result.height + 500})
            expect_as_in_full_layout(top);

        doc.edit(id).spans[0].text.insert(0, repeated("new ", 30));
        expect_as_in_full_layout(1000);
        expect_as_in_full_layout(1000, 500);
    }
}

// An edit in a long paragraph breaks again only the lines around it, and the lines out of sight stand
// where a layout that breaks them all would put them.
TEST_F(Viewport, BreaksALongParagraphAgainAroundEachEditAsAWholeBreakingWould)
{
    request.height_hints = nullptr;
    const NodeId id = add(root, Paragraph, repeated("a few words of a long paragraph, ", 400));
    // Taken anew for each edit, as the engine may share the text of the paragraph as it was.
    const auto text = [&]() -> SpanText& { return doc.edit(id).spans[0].text; };
    const std::size_t middle = text().size() / 2;
    const auto put = [&](std::size_t place, const std::string& typed) { text().insert(place, typed); };
    const struct {
        const char* edit;
        std::function<void()> change;
    } edits[] = {
        {"a letter at the start", [&] { put(0, "x"); }},
        {"a letter in the middle", [&] { put(middle, "y"); }},
        {"a letter in sight", [&] { put(middle * 4 / 5, "w"); }},
        {"a letter at the end", [&] { text() += "z"; }},
        {"a word taken out", [&] { text().erase(middle - 20, 6); }},
        {"a word longer than a line", [&] { put(middle, " " + repeated("m", 120) + " "); }},
        {"that word made short", [&] { text().erase(middle + 1, 117); }},
        {"a break of line", [&] { put(middle + 40, "\n"); }},
        {"letters beyond the first byte", [&] { put(middle, "déjà "); }},
        {"a bare address", [&] { put(middle, " https://example.org/page "); }},
        {"the address taken out again", [&] { text().erase(middle, 26); }},
    };
    expect_as_in_full_layout(1000);
    for (const auto& [edit, change] : edits) {
        SCOPED_TRACE(edit);
        change();
        expect_as_broken_whole(1000);
    }
}

// The same of a paragraph long enough to be held in pieces: edits where two pieces meet, letters of more
// than one byte, a word that moves the breaks of the lines after it, many letters in a row, and an undo.
TEST_F(Viewport, BreaksAParagraphHeldInPiecesAgainAroundEachEditAsAWholeBreakingWould)
{
    request.height_hints = nullptr;
    const NodeId id = add(root, Paragraph, repeated("some words of a paragraph that goes on, ", 2500));
    const auto text = [&]() -> SpanText& { return doc.edit(id).spans[0].text; };
    ASSERT_TRUE(text().in_pieces());
    const auto seam = [&](std::size_t piece) { return text().piece_start(piece); };
    const auto put = [&](std::size_t place, const std::string& typed) { text().insert(place, typed); };
    constexpr double kTop = 6000;
    expect_as_broken_whole(kTop);
    const Document before = doc;
    const struct {
        const char* edit;
        std::function<void()> change;
    } edits[] = {
        {"a letter where two pieces meet, above the band", [&] { put(seam(2), "x"); }},
        {"a letter of two bytes before a seam, in the band", [&] { put(seam(6) - 1, "é"); }},
        {"a letter of four bytes after a seam, below the band", [&] { put(seam(9), "\U0001F600"); }},
        {"a word that moves the breaks of the lines after it", [&] { put(seam(4) + 7, repeated("m", 30)); }},
        {"that word taken out", [&] { text().erase(seam(4) + 7, 30); }},
        {"a stretch taken out across a seam", [&] { text().erase(seam(3) - 100, 300); }},
        {"the edits undone", [&] { doc = before; }},
    };
    for (const auto& [edit, change] : edits) {
        SCOPED_TRACE(edit);
        change();
        expect_as_broken_whole(kTop);
    }
    for (std::size_t letter = 0; letter < 60; ++letter) {
        SCOPED_TRACE(letter);
        put(seam(1 + letter % 12) + letter, letter % 3 == 0 ? " " : "q");
        expect_as_broken_whole(kTop);
    }
}

// The text around an edit is read a few lines at a time: lines of more characters than that, words longer
// than a line or than what is read, breaks of line and letters of many bytes, anywhere, in seeded edits at
// each width, are broken again as a whole breaking breaks them.
class ViewportOfLongLines : public Viewport, public testing::WithParamInterface<double> {};

TEST_P(ViewportOfLongLines, BreaksAParagraphAgainAroundEachEditAsAWholeBreakingWould)
{
    const double width = GetParam();
    request.height_hints = nullptr;
    std::mt19937 random(static_cast<unsigned>(width));
    const auto pick = [&](std::size_t below) { return static_cast<std::size_t>(random() % below); };
    const auto word = [&]() -> std::string {
        switch (pick(40)) {
        case 0: return repeated("m", 100 + static_cast<int>(pick(3000)));
        case 1: return "\n";
        case 2: return "\r\n";
        case 3: return "d\u00e9j\u00e0";
        case 4: return "\U0001F600";
        case 5: return "  ";
        default: return std::string("abcdefghij").substr(0, 1 + pick(10));
        }
    };
    std::string text;
    while (text.size() < 40'000)
        text += word() + " ";
    const NodeId id = add(root, Paragraph, text);
    const auto span = [&]() -> SpanText& { return doc.edit(id).spans[0].text; };
    expect_as_broken_whole(1000, width);
    for (int edit = 0; edit < 24; ++edit) {
        SCOPED_TRACE(edit);
        // No edit falls inside a letter of many bytes.
        const std::size_t at = span().character_start(pick(span().size()));
        if (edit % 4 == 3)
            span().erase(at, span().character_end(std::min(span().size(), at + pick(2000))) - at);
        else
            span().insert(at, edit % 4 == 0 ? word() : edit % 4 == 1 ? std::string("q") : " " + word());
        expect_as_broken_whole(1000, width);
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, ViewportOfLongLines, testing::Values(300.0, 700.0, 6000.0, 20000.0));

// Words wider than the line are cut where their letters' widths fill it: words of letters of every width,
// with tabs and letters of many bytes among them, that end in a space, a line's end or the text's end just
// before or after a cut, in lines narrower than some of their letters and wider than others, in seeded
// letters, Backspaces and spaces typed at their starts, middles and ends, and taken back.
class ViewportOfCutWords : public Viewport, public testing::WithParamInterface<double> {};

TEST_P(ViewportOfCutWords, BreaksTheCutsAgainAroundEachEditAsAWholeBreakingWould)
{
    const double width = GetParam();
    request.height_hints = nullptr;
    std::mt19937 random(static_cast<unsigned>(width * 7));
    const auto pick = [&](std::size_t below) { return static_cast<std::size_t>(random() % below); };
    const auto letter = [&]() -> std::string {
        switch (pick(60)) {
        case 0: return "\t";
        case 1: return "\u00e9";
        case 2: return "\U0001F600";
        case 3: return "\u4e2d";
        default: return std::string(1, static_cast<char>('a' + pick(26)));
        }
    };
    const auto word = [&](std::size_t letters) {
        std::string made;
        for (std::size_t at = 0; at < letters; ++at)
            made += letter();
        return made;
    };
    const auto gap = [&]() -> std::string {
        switch (pick(6)) {
        case 0: return "\n";
        case 1: return "  ";
        default: return " ";
        }
    };
    std::string text;
    std::vector<std::size_t> word_starts;
    while (text.size() < 70'000) {
        word_starts.push_back(text.size());
        text += word(pick(4) == 0 ? 1 + pick(8) : 20 + pick(pick(3) == 0 ? 6000 : 300)) + gap();
    }
    const NodeId id = add(root, Paragraph, text);
    const auto span = [&]() -> SpanText& { return doc.edit(id).spans[0].text; };
    const auto look = [&](const std::string& step) {
        SCOPED_TRACE(step);
        expect_as_broken_whole(0, width);
        const double bottom = result.height;
        for (const double top : {bottom / 3, bottom - 300})
            expect_as_broken_whole(std::max(0.0, top), width);
    };
    look("opened");
    std::vector<Document> done;
    for (int edit = 0; edit < 14; ++edit) {
        // At a word's start, a little after it, or anywhere, on a character's start.
        const std::size_t start = word_starts[pick(word_starts.size())];
        const std::size_t near = edit % 3 == 0   ? start
                                 : edit % 3 == 1 ? start + pick(40)
                                                 : pick(span().size());
        const std::size_t at = span().character_start(std::min(near, span().size() - 1));
        done.push_back(doc);
        if (edit % 4 == 3)
            span().erase(at, span().character_end(at + 1) - at);
        else
            span().insert(at, edit % 4 == 2 ? gap() : letter());
        look("edit " + std::to_string(edit));
    }
    for (int step = 0; step < 3; ++step) {
        doc = done.back();
        done.pop_back();
        look("undone");
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, ViewportOfCutWords, testing::Values(9.0, 40.0, 400.0, 1500.0));

// A long paragraph of many runs: links, code, emphasis and struck text among plain words, with runs of CJK
// set as one word, of words between zero-width spaces and of combining marks. Seeded letters and deletions
// at the starts, middles and ends of runs, runs whose style is added, changed or taken away, runs joined,
// split and taken out, break again only the lines around each edit, and as a whole breaking breaks them.
class ViewportOfManyRuns : public Viewport, public testing::WithParamInterface<double> {
protected:
    std::size_t pick(std::size_t below) { return static_cast<std::size_t>(random() % below); }

    std::string run_text()
    {
        std::string made;
        const std::size_t size = 20 + pick(pick(4) == 0 ? 3000 : 300);
        const std::size_t form = pick(8);
        while (made.size() < size) {
            switch (form) {
            case 0: made += "\u4e2d\u6587\u5b57"; break;
            case 1: made += "ab\u200b"; break;
            case 2: made += "e\u0301a\u0308 "; break;
            case 3: made += "m"; break;
            default: made += std::string("words of ").substr(0, 1 + pick(9)) + " "; break;
            }
        }
        return made;
    }

    InlineKind run_kind()
    {
        constexpr InlineKind kKinds[] = {InlineKind::Text,   InlineKind::Text, InlineKind::Em,
                                         InlineKind::Strong, InlineKind::Code, InlineKind::Link,
                                         InlineKind::Strike};
        return kKinds[pick(std::size(kKinds))];
    }

    InlineSpan run(InlineKind kind, std::string text)
    {
        InlineSpan made{.kind = kind, .text = std::move(text)};
        if (kind == InlineKind::Link)
            made.set_href("https://example.org/" + std::to_string(pick(100)));
        return made;
    }

    /// A place at a character's start in run `span`: its start, its end, or within it.
    std::size_t place_in(const SpanText& text)
    {
        switch (pick(3)) {
        case 0: return 0;
        case 1: return text.size();
        default: return text.character_start(pick(text.size() + 1));
        }
    }

    /// One edit of the runs, and what it was.
    std::string edit(std::vector<InlineSpan>& spans)
    {
        const std::size_t index = pick(spans.size());
        SpanText& text = spans[index].text;
        switch (pick(8)) {
        case 0:
        case 1:
            text.insert(place_in(text), std::array{"x", " ", "\u00e9", "\u4e2d", "\u200b"}[pick(5)]);
            return "a letter";
        case 2: {
            const std::size_t at = place_in(text);
            text.erase(at, text.character_end(std::min(text.size(), at + 1 + pick(40))) - at);
            return "letters taken out";
        }
        case 3: {
            // A style added to a stretch of a run, which splits it in three.
            const std::size_t from = place_in(text);
            const std::size_t to = text.character_start(from + pick(text.size() - from + 1));
            const std::string whole = text.str();
            InlineSpan before = spans[index];
            InlineSpan after = spans[index];
            before.text = whole.substr(0, from);
            after.text = whole.substr(to);
            spans[index] = run(run_kind(), whole.substr(from, to - from));
            spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(index) + 1, after);
            spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(index), before);
            std::erase_if(spans, [](const InlineSpan& span) { return span.text.empty(); });
            return "a style added";
        }
        case 4:
            spans[index].kind = run_kind();
            if (spans[index].kind == InlineKind::Link)
                spans[index].set_href("https://example.org/changed");
            return "a style changed";
        case 5:
            // A style taken away: the run joins the one before, set as that one is.
            if (index > 0) {
                spans[index - 1].text += spans[index].text.str();
                spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(index));
            }
            return "a style taken away";
        case 6:
            if (spans.size() > 1)
                spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(index));
            return "a run taken out";
        default:
            spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(index), run(run_kind(), run_text()));
            return "a run put in";
        }
    }

    std::mt19937 random;
    DocStyle style = builtin_style();
    DocStyle bold_emphasis = [] {
        DocStyle bold = builtin_style();
        bold.inlines[static_cast<std::size_t>(InlineKind::Em)].font = FontRole::bold;
        return bold;
    }();
};

TEST_P(ViewportOfManyRuns, BreaksAParagraphOfManyRunsAgainAroundEachEditAsAWholeBreakingWould)
{
    const double width = GetParam();
    request.height_hints = nullptr;
    random.seed(static_cast<unsigned>(width * 11));
    engine.set_style(&style);
    shown_style = &style;
    const NodeId id = add(root, Paragraph, "");
    std::vector<InlineSpan> first;
    for (std::size_t bytes = 0; bytes < 60'000;) {
        first.push_back(run(run_kind(), run_text()));
        bytes += first.back().text.size();
    }
    // One long run, held in pieces.
    first.insert(first.begin() + static_cast<std::ptrdiff_t>(first.size() / 2),
                 run(InlineKind::Em, repeated("a long emphasis ", 6000)));
    doc.edit(id).spans.assign(first.begin(), first.end());
    const auto look = [&](const std::string& step) {
        SCOPED_TRACE(step);
        for (const double top : {1000.0, 30000.0})
            expect_as_broken_whole(top, width);
    };
    look("opened");
    constexpr int kEdits = 30;
    const TakeUps take_ups = edit_then_undo(
        id, kEdits,
        [&](std::vector<InlineSpan>& spans, int step) {
            std::string what = edit(spans);
            // Now and then the style sets emphasis otherwise as the letter comes, which moves the lines of
            // every emphasis, whether the edit reached it or not.
            if (step % 7 == 6) {
                shown_style = shown_style == &style ? &bold_emphasis : &style;
                engine.set_style(shown_style);
                what += ", and emphasis set otherwise";
            }
            return what;
        },
        look);
    // The layouts after the edits take up the lines from before them, and break again few of them.
    EXPECT_GE(take_ups.taken, kEdits * 2 / 3);
    EXPECT_LT(take_ups.broken, take_ups.taken * every_line_start(result).size() / 10);
}

INSTANTIATE_TEST_SUITE_P(Widths, ViewportOfManyRuns, testing::Values(90.0, 700.0, 3000.0));

// A long paragraph of many inline formulas among words, some of them taller or deeper than the text. Seeded
// letters inside and between the formulas, formulas whose source changes, and formulas put in and taken
// out break again only the lines around each edit, place the formulas in view as a whole breaking does,
// and draw them from boxes that are those a fresh layout sets.
class ViewportOfFormulas : public Viewport, public testing::WithParamInterface<double> {
protected:
    std::size_t pick(std::size_t below) { return static_cast<std::size_t>(random() % below); }

    std::string source()
    {
        constexpr const char* kForms[] = {"x_{%}",     "a^{%}", "\\frac{%}{2}",
                                          "\\sqrt{%}", "%",     "\\sum_{i=%}^n i"};
        std::string made = kForms[pick(std::size(kForms))];
        made.replace(made.find('%'), 1, std::to_string(pick(1000)));
        return made;
    }

    InlineSpan words() { return InlineSpan{.text = std::string(" and so ").substr(0, 1 + pick(8))}; }

    /// One edit of the runs, and what it was.
    std::string edit(std::vector<InlineSpan>& spans)
    {
        const std::size_t index = pick(spans.size());
        InlineSpan& span = spans[index];
        switch (pick(6)) {
        case 0:
        case 1:
            if (span.kind == InlineKind::Math) {
                std::string tex = span.src().str();
                tex.insert(pick(tex.size() + 1), std::array{"1", "y", "+"}[pick(3)]);
                span.set_src(tex);
                return "a letter in a formula";
            }
            span.text.insert(span.text.character_start(pick(span.text.size() + 1)), pick(2) ? "x" : " ");
            return "a letter between formulas";
        case 2:
            if (span.kind == InlineKind::Math) {
                span.set_src(source());
                return "a formula changed";
            }
            if (!span.text.empty())
                span.text.erase(0, 1);
            return "a letter taken out";
        case 3:
            if (spans.size() > 2)
                spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(index));
            return "a run taken out";
        default:
            spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(index), inline_math(source(), false));
            spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(index), words());
            return "a formula put in";
        }
    }

    /// The formulas placed in the band from `top` are those a fresh layout of the whole places, at the same
    /// places and from boxes alike.
    void expect_formulas_as_set_whole(double top, double width)
    {
        expect_as_broken_whole(top, width);
        LayoutEngine fresh{canvas.fonts(), &images};
        fresh.settings = engine.settings;
        LayoutRequest everything = request;
        everything.viewport = {};
        const LayoutResult full = fresh.layout(doc, everything);
        const std::vector<const PositionedMath*> seen = formulas_in_band(result, top);
        const std::vector<const PositionedMath*> expected = formulas_in_band(full, top);
        ASSERT_EQ(seen.size(), expected.size()) << "at " << top;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            const PositionedMath& a = *seen[i];
            const PositionedMath& b = *expected[i];
            ASSERT_EQ(std::tie(a.node, a.span, a.x, a.size), std::tie(b.node, b.span, b.x, b.size)) << i;
            ASSERT_NEAR(a.y, b.y, 0.05) << i;
            ASSERT_EQ(std::make_tuple(a.box->width, a.box->height, a.box->depth, a.box->items.size()),
                      std::make_tuple(b.box->width, b.box->height, b.box->depth, b.box->items.size()))
                << i;
            for (std::size_t item = 0; item < a.box->items.size(); ++item)
                ASSERT_EQ(a.box->items[item], b.box->items[item]);
        }
    }

    /// The pixels of a layout's band from `top`, as a view draws them.
    static std::vector<Rgba> drawn(const LayoutResult& laid, double top)
    {
        test::SoftwareCanvas picture{800, 600};
        ImageCache pictures{picture.renderer()};
        Renderer renderer{picture.renderer(), picture.fonts(), &pictures};
        const DocStyle style = builtin_style();
        renderer.set_style(&style);
        picture.clear();
        renderer.draw(laid, top, 0);
        std::vector<Rgba> pixels;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                pixels.push_back(picture.pixel(x, y));
        return pixels;
    }

    /// The band from `top` of the layout after the edits draws the pixels of a fresh engine's layout of it,
    /// whose formulas are all set anew.
    void expect_drawn_as_set_anew(double top, double width)
    {
        request.viewport = {top, top + 600, 100};
        lay_out(width);
        LayoutEngine fresh{canvas.fonts(), &images};
        fresh.settings = engine.settings;
        const LayoutResult anew = fresh.layout(doc, request);
        ASSERT_FALSE(result.math.empty());
        const std::vector<Rgba> seen = drawn(result, top);
        EXPECT_NE(std::ranges::count(seen, test::SoftwareCanvas::kPaper), std::ssize(seen));
        EXPECT_EQ(seen, drawn(anew, top)) << "at " << top;
    }

    std::mt19937 random;
};

TEST_P(ViewportOfFormulas, BreaksAParagraphOfFormulasAgainAroundEachEditAsAWholeBreakingWould)
{
    const double width = GetParam();
    request.height_hints = nullptr;
    random.seed(static_cast<unsigned>(width * 7));
    const NodeId id = add(root, Paragraph, "");
    std::vector<InlineSpan> first;
    for (int formula = 0; formula < 3000; ++formula) {
        first.push_back(words());
        first.push_back(inline_math(source(), false));
    }
    doc.edit(id).spans.assign(first.begin(), first.end());
    const auto look = [&](const std::string& step) {
        SCOPED_TRACE(step);
        for (const double top : {1000.0, 9000.0})
            expect_formulas_as_set_whole(top, width);
    };
    look("opened");
    constexpr int kEdits = 30;
    const TakeUps take_ups = edit_then_undo(
        id, kEdits, [&](std::vector<InlineSpan>& spans, int) { return edit(spans); }, look);
    for (const double top : {1000.0, 3000.0})
        expect_drawn_as_set_anew(top, width);
    EXPECT_GE(take_ups.taken, kEdits * 2 / 3);
    // Lines of formulas much alike take longer to break where they did before than lines of words: a few
    // edits break again most of the lines after them.
    EXPECT_LT(take_ups.broken, take_ups.taken * every_line_start(result).size() / 4);
}

INSTANTIATE_TEST_SUITE_P(Widths, ViewportOfFormulas, testing::Values(60.0, 700.0));

// A long paragraph of formulas between single spaces, after a few words: past an edit, no line begins where
// one began before, as a letter moves a formula to the next line and with it every line after. The formulas
// are of one width, or numbered as x_{0}, x_{1} and on, whose widths grow with their digits, so that their
// runs repeat in one stretch after another. Seeded letters typed and taken out between the formulas and in
// them, formulas put in, taken out and changed, undone and done again, break again only the lines around
// each edit and where one stretch gives way to the next, and every line stands where a whole breaking puts
// it.
enum class FormulaWidths { One, Growing };

class ViewportOfFormulasOfOneWidth
    : public Viewport,
      public testing::WithParamInterface<std::tuple<double, bool, FormulaWidths>> {
protected:
    /// The runs that repeat: a formula and a space, or with an emphasised word between two more.
    std::vector<InlineSpan> period(std::size_t number, bool with_words)
    {
        const bool growing = std::get<FormulaWidths>(GetParam()) == FormulaWidths::Growing;
        InlineSpan formula = inline_math(growing ? "x_{" + std::to_string(number) + "}" : "x", false);
        if (!with_words)
            return {formula, InlineSpan{.text = " "}};
        return {formula, InlineSpan{.text = " "}, InlineSpan{.kind = InlineKind::Em, .text = "so"},
                InlineSpan{.text = " and "}};
    }

    std::size_t pick(std::size_t below) { return static_cast<std::size_t>(random() % below); }

    /// One edit of the runs after the words, and what it was: near one of a few places, as a person types at
    /// a caret, and now and then anywhere.
    std::string edit(std::vector<InlineSpan>& spans)
    {
        const std::size_t near = spans.size() * (1 + 2 * pick(3)) / 6 + pick(6);
        const std::size_t index =
            pick(8) == 0 ? 1 + pick(spans.size() - 1) : std::min(near, spans.size() - 1);
        InlineSpan& span = spans[index];
        switch (pick(7)) {
        case 0:
        case 1:
        case 2:
            if (span.kind == InlineKind::Math) {
                span.set_src(span.src().str() + "y");
                return "a letter in a formula";
            }
            span.text.insert(pick(span.text.size() + 1), std::string(1 + pick(3), 'a'));
            return "letters between formulas";
        case 3:
            if (span.kind != InlineKind::Math && span.text.size() > 1) {
                span.text.erase(pick(span.text.size()), 1);
                return "a backspace between formulas";
            }
            span.set_src("x");
            return "a formula set back";
        case 4:
            if (spans.size() > 3)
                spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(index));
            return "a run taken out";
        default:
            spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(index), inline_math("x", false));
            spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(index), InlineSpan{.text = " "});
            return "a formula put in";
        }
    }

    std::mt19937 random;
};

TEST_P(ViewportOfFormulasOfOneWidth, BreaksTheLinesAgainAroundEachEditAsAWholeBreakingWould)
{
    const auto [width, with_words, widths] = GetParam();
    request.height_hints = nullptr;
    random.seed(static_cast<unsigned>(width * 13) + (with_words ? 1 : 0) +
                (widths == FormulaWidths::Growing ? 2 : 0));
    const NodeId id = add(root, Paragraph, "");
    std::vector<InlineSpan> first{InlineSpan{.text = "Some words before the formulas "}};
    for (std::size_t number = 0; first.size() < 6000; ++number) {
        const std::vector<InlineSpan> repeated = period(number, with_words);
        first.insert(first.end(), repeated.begin(), repeated.end());
    }
    constexpr int kEdits = 40;
    const auto [taken, broken, repeating, copied, read] = edit_undo_and_redo(
        id, first, width, kEdits, [&](std::vector<InlineSpan>& spans) { return edit(spans); });
    // Each edit breaks again the lines around it and those that cross runs an edit wrote, a score at most,
    // rather than every line after it: the lines after are taken as the runs repeat. Where words stand
    // between the formulas, lines after an edit begin where lines began before the sooner, in narrow lines
    // at once, and fewer are taken so; in wide ones, lines that an edit put out of phase with the earlier
    // ones, beginning at another word of the period, are taken too.
    EXPECT_GE(taken, std::size_t{kEdits * 2 / 3});
    // Numbered formulas wider than a narrow line stand each on a line of its own, and the lines after an
    // edit meet the earlier ones at once.
    const bool lines_of_many = widths == FormulaWidths::One || width > 100;
    if (!with_words) {
        if (lines_of_many) {
            EXPECT_GT(repeating, taken * 10);
        }
        EXPECT_LT(broken, taken * 24) << taken << " take-ups";
    } else if (width > 100) {
        EXPECT_GT(repeating, taken);
        EXPECT_LT(broken, taken * 12) << taken << " take-ups";
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, ViewportOfFormulasOfOneWidth,
                         testing::Combine(testing::Values(40.0, 700.0), testing::Bool(),
                                          testing::Values(FormulaWidths::One, FormulaWidths::Growing)));

// A long paragraph of pictures and note marks among words keeps its table of lines: seeded letters between
// them, deletions, pictures and marks put in and taken out, marks side by side, pictures that come to be or
// change their sizes between letters as a page read again finds them, and notes put in and taken out before
// the paragraph, then undo and redo, place every line, glyph and picture where a whole breaking puts them.
class PicturesAndMarks : public Viewport {
protected:
    PicturesAndMarks()
    {
        request.base_path = dir.path();
        for (std::size_t number = 0; number < kSizes.size(); ++number)
            save_picture("picture-" + std::to_string(number) + ".bmp", kSizes[number]);
    }

    static constexpr std::array<std::pair<int, int>, 3> kSizes{{{30, 20}, {12, 48}, {90, 14}}};

    std::size_t pick(std::size_t below) { return static_cast<std::size_t>(random() % below); }

    /// A few letters typed at the start of run `index`, as at a caret there: into it where it is text, else
    /// as a run of their own before it. Answers whether they went into a run of text.
    bool type_before(std::vector<InlineSpan>& spans, std::size_t index)
    {
        InlineSpan& span = spans[index];
        if (span.kind == InlineKind::Text) {
            span.text.insert(0, std::string(1 + pick(3), 'x'));
            return true;
        }
        spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(index), InlineSpan{.text = "y"});
        return false;
    }

    /// The pictures of the last layout, set anew or put out again, hold no copy of the base their sources are
    /// read against: each reads it where the others do.
    void expect_pictures_share_their_base() const
    {
        ASSERT_FALSE(result.images.empty());
        for (const PositionedImage& image : result.images) {
            EXPECT_EQ(image.base, dir.path());
            EXPECT_TRUE(image.base.shares_with(result.images.front().base)) << image.src;
        }
    }

    void save_picture(const std::string& name, std::pair<int, int> size)
    {
        test::SoftwareCanvas(size.first, size.second).save(dir.path(name));
    }

    InlineSpan picture()
    {
        InlineSpan span{.kind = InlineKind::Image, .text = std::string(kObjectReplacement)};
        // Now and then one whose file is missing, until a step makes it.
        const std::size_t number = pick(40);
        span.set_src(number < 4 ? "missing-" + std::to_string(number) + ".bmp"
                                : "picture-" + std::to_string(number % kSizes.size()) + ".bmp");
        return span;
    }

    InlineSpan mark()
    {
        const std::string label = pick(2) ? std::to_string(pick(300)) : "n" + std::to_string(pick(300));
        return InlineSpan{
            .kind = InlineKind::FootnoteRef, .text = label, .attributes = SpanAttributes{.href = label}};
    }

    InlineSpan words() { return InlineSpan{.text = std::string(" and so on ").substr(0, 1 + pick(10))}; }

    /// One edit of the runs or of what the pictures and notes are, and what it was.
    std::string edit(std::vector<InlineSpan>& spans)
    {
        const std::size_t index = pick(spans.size());
        InlineSpan& span = spans[index];
        switch (pick(9)) {
        case 0:
        case 1:
            if (span.kind == InlineKind::Text) {
                span.text.insert(span.text.character_start(pick(span.text.size() + 1)), pick(2) ? "x" : " ");
                return "a letter between them";
            }
            spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(index), InlineSpan{.text = "y"});
            return "a letter before one";
        case 2:
            if (span.kind == InlineKind::Text && !span.text.empty()) {
                span.text.erase(0, 1);
                return "a letter taken out";
            }
            if (spans.size() > 2)
                spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(index));
            return "one taken out";
        case 3:
            spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(index), pick(2) ? picture() : mark());
            return "one put in";
        case 4:
            // A mark beside another is set after a comma.
            spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(index), mark());
            spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(index), mark());
            return "two marks side by side";
        case 5: {
            // With a letter typed beside, so that the lines before it are taken up.
            const std::string name = "missing-" + std::to_string(pick(4)) + ".bmp";
            save_picture(name, {10 + static_cast<int>(pick(80)), 10 + static_cast<int>(pick(60))});
            images.retry_failed_loads();
            spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(index), InlineSpan{.text = "z"});
            return "a missing picture came to be, and a letter";
        }
        case 6: {
            save_picture("picture-" + std::to_string(pick(kSizes.size())) + ".bmp",
                         {5 + static_cast<int>(pick(100)), 5 + static_cast<int>(pick(70))});
            // As when the page is read again.
            images.clear();
            spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(index), InlineSpan{.text = "z"});
            return "a picture changed its size, and a letter";
        }
        case 7: {
            if (notes.empty() || pick(2)) {
                const NodeId note = doc.create(Footnote);
                doc.edit(note).set_label(std::to_string(notes.size() + 1));
                doc.append_text(note, "A note");
                doc.insert_child(root, 0, note);
                notes.push_back(note);
                return "a note put in before";
            }
            doc.detach(notes.back());
            notes.pop_back();
            return "a note taken out before";
        }
        default:
            spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(index), words());
            return "words put in";
        }
    }

    /// The pictures placed in the band from `top` stand where a fresh engine places them.
    void expect_pictures_as_set_anew(double top, double width)
    {
        LayoutEngine fresh{canvas.fonts(), &images};
        fresh.settings = engine.settings;
        request.viewport = {top, top + 600, 100};
        lay_out(width);
        const LayoutResult anew = fresh.layout(doc, request);
        const auto in_band = [&](const LayoutResult& laid) {
            std::vector<std::tuple<std::uint32_t, std::string, double, double, double, double>> found;
            for (const PositionedImage& image : laid.images)
                if (image.y + image.h >= top && image.y < top + 600)
                    found.emplace_back(image.span, image.src, image.x, std::round(image.y * 1e4), image.w,
                                       image.h);
            return found;
        };
        ASSERT_EQ(in_band(result), in_band(anew)) << "at " << top;
    }

    test::TempDir dir;
    std::vector<NodeId> notes;
    std::mt19937 random;
};

class ViewportOfPicturesAndMarks : public PicturesAndMarks, public testing::WithParamInterface<double> {};

TEST_P(ViewportOfPicturesAndMarks, BreaksTheLinesAgainAroundEachEditAsAWholeBreakingWould)
{
    const double width = GetParam();
    request.height_hints = nullptr;
    random.seed(static_cast<unsigned>(width * 11));
    // Every picture is read here and now, so that the fresh engine finds it as the engine did.
    const ThreadsRefused here_and_now;
    const NodeId id = add(root, Paragraph, "");
    std::vector<InlineSpan> first;
    for (int object = 0; object < 2500; ++object) {
        first.push_back(words());
        first.push_back(pick(2) ? picture() : mark());
    }
    constexpr int kEdits = 40;
    const auto [taken, broken, repeating, copied, read] =
        edit_undo_and_redo(id, first, width, kEdits, [&](std::vector<InlineSpan>& spans) {
            // Those of the state the last edit left, which the look after it laid out.
            for (const double top : {0.0, 3000.0})
                expect_pictures_as_set_anew(top, width);
            return edit(spans);
        });
    // The letters and the runs put in and taken out are taken up around the edit, each breaking again a
    // part of the paragraph's lines; what changed a picture's size, or a comma beside a mark, breaks
    // the paragraph whole.
    const std::size_t lines = every_line_start(result).size();
    EXPECT_GE(taken, std::size_t{kEdits / 3});
    EXPECT_LT(broken, taken * lines / 4) << taken << " take-ups of " << lines << " lines";
}

INSTANTIATE_TEST_SUITE_P(Widths, ViewportOfPicturesAndMarks, testing::Values(60.0, 700.0));

// A long paragraph of pictures that nothing has read yet, present and missing, reads each as its whole
// breaking asks for it: the lines it breaks are those the image cache then answers for, so a letter after
// it is taken up around the letter rather than broken whole once more.
TEST_F(PicturesAndMarks, KeepsTheLinesOfPicturesThatItsBreakingReadForTheFirstTime)
{
    request.height_hints = nullptr;
    const ThreadsRefused here_and_now;
    const NodeId id = add(root, Paragraph, "");
    std::vector<InlineSpan> first;
    for (int object = 0; object < 3000; ++object) {
        first.push_back(InlineSpan{.text = " "});
        first.push_back(picture());
    }
    doc.edit(id).spans.assign(first.begin(), first.end());
    expect_as_broken_whole(0, 700);
    const std::size_t taken = engine.work().tables_taken_up;
    doc.edit(id).spans[0].text = "x ";
    expect_as_broken_whole(0, 700);
    EXPECT_EQ(engine.work().tables_taken_up, taken + 1);
}

/// The inline objects that a paragraph's stretches hold many of.
enum class ObjectsOfOneSize { Pictures, NoteMarks };

// A long paragraph of pictures of one size or of note marks of one width between words: the files or the
// labels differ, but each stands for a box as wide and as high, so that a letter that moves one to the next
// line moves one on every line after it, which the lines before the edit, moved, tell. Stretches of missing
// pictures, of files of one size, of sizes the runs ask for and of pictures of two sizes by turns; or of
// words with a mark each, of labels of one to four digits, of two marks side by side, of labels of a letter
// and digits, and of labels too long for a narrow line. Seeded letters before and between them, objects of
// another size put in and taken out, a picture whose file changes its size and one that comes to be, then
// undo and redo, place every line and picture where a whole breaking puts them.
class ViewportOfObjectsOfOneSize : public PicturesAndMarks,
                                   public testing::WithParamInterface<std::tuple<double, ObjectsOfOneSize>> {
protected:
    InlineSpan picture_of(std::string src, std::uint16_t width = 0, std::uint16_t height = 0)
    {
        InlineSpan span{.kind = InlineKind::Image, .text = std::string(kObjectReplacement)};
        span.set_src(std::move(src));
        span.width = width;
        span.height = height;
        return span;
    }

    static InlineSpan mark_of(const std::string& label)
    {
        return InlineSpan{
            .kind = InlineKind::FootnoteRef, .text = label, .attributes = SpanAttributes{.href = label}};
    }

    /// The runs of a stretch of `count` pictures of the kind `stretch` tells.
    void add_pictures(std::vector<InlineSpan>& spans, std::size_t stretch, std::size_t count)
    {
        for (std::size_t number = 0; number < count; ++number) {
            const std::string name = std::to_string(spans.size());
            spans.push_back(InlineSpan{.text = " "});
            switch (stretch % 4) {
            case 0: spans.push_back(picture_of("gone-" + name + ".bmp")); break;
            case 1: spans.push_back(picture_of("same-" + std::to_string(number % 8) + ".bmp")); break;
            case 2: spans.push_back(picture_of("asked-" + name + ".bmp", 20, 14)); break;
            default: spans.push_back(picture_of("two-" + std::to_string(number % 8) + ".bmp")); break;
            }
        }
    }

    /// The runs of a stretch of `count` words and marks of the kind `stretch` tells.
    static void add_marks(std::vector<InlineSpan>& spans, std::size_t stretch, std::size_t count)
    {
        for (std::size_t number = 0; number < count; ++number) {
            const std::string label = std::to_string(number);
            spans.push_back(InlineSpan{.text = " w" + label});
            switch (stretch % 4) {
            case 0: spans.push_back(mark_of(label)); break;
            case 1:
                spans.push_back(mark_of(label));
                spans.push_back(mark_of(std::to_string(count + number)));
                break;
            case 2: spans.push_back(mark_of("n" + label)); break;
            // Wider than a narrow line, and cut within it.
            default: spans.push_back(mark_of(label + std::string(12, '0'))); break;
            }
        }
    }

    /// One edit near one of a few places, as a person types at a caret, and what it was.
    std::string edit_near(std::vector<InlineSpan>& spans, ObjectsOfOneSize objects)
    {
        const std::size_t index = std::min(spans.size() * (1 + 2 * pick(3)) / 6 + pick(8), spans.size() - 1);
        InlineSpan& span = spans[index];
        switch (pick(8)) {
        case 0:
        case 1:
        case 2: return type_before(spans, index) ? "letters before an object" : "a letter beside an object";
        case 3:
            if (span.kind == InlineKind::Text && span.text.size() > 1) {
                span.text.erase(0, 1);
                return "a letter taken out";
            }
            spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(index));
            return "a run taken out";
        case 4:
            spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(index),
                         objects == ObjectsOfOneSize::Pictures ? picture_of("picture-2.bmp")
                                                               : mark_of("12345"));
            return "an object of another size put in";
        case 5:
            spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(index),
                         objects == ObjectsOfOneSize::Pictures ? picture_of("same-0.bmp") : mark_of("77"));
            spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(index), InlineSpan{.text = " "});
            return "an object of the same size put in";
        case 6: {
            save_picture("same-" + std::to_string(pick(8)) + ".bmp",
                         {5 + static_cast<int>(pick(60)), 5 + static_cast<int>(pick(40))});
            images.clear();
            spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(index), InlineSpan{.text = "z"});
            return "a picture changed its size, and a letter";
        }
        default: {
            save_picture("gone-" + std::to_string(1 + 2 * pick(400)) + ".bmp", {16, 16});
            images.retry_failed_loads();
            spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(index), InlineSpan{.text = "w"});
            return "a missing picture came to be, and a letter";
        }
        }
    }
};

TEST_P(ViewportOfObjectsOfOneSize, TakesTheLinesAfterAnEditAsTheObjectsRepeat)
{
    const auto [width, objects] = GetParam();
    request.height_hints = nullptr;
    random.seed(static_cast<unsigned>(width * 7) + static_cast<unsigned>(objects));
    const ThreadsRefused here_and_now;
    for (int number = 0; number < 8; ++number) {
        save_picture("same-" + std::to_string(number) + ".bmp", {18, 12});
        save_picture("two-" + std::to_string(number) + ".bmp", kSizes[number % 2]);
    }
    const NodeId id = add(root, Paragraph, "");
    std::vector<InlineSpan> first{InlineSpan{.text = "Some words before the objects"}};
    for (std::size_t stretch = 0; stretch < 8; ++stretch) {
        if (objects == ObjectsOfOneSize::Pictures)
            add_pictures(first, stretch, 700);
        else
            add_marks(first, stretch, stretch % 4 == 1 ? 400 : 700);
    }
    constexpr int kEdits = 32;
    const auto [taken, broken, repeating, copied, read] =
        edit_undo_and_redo(id, first, width, kEdits, [&](std::vector<InlineSpan>& spans) {
            for (const double top : {0.0, 3000.0})
                expect_pictures_as_set_anew(top, width);
            return edit_near(spans, objects);
        });
    // The letters are taken up, and the lines after each are taken as the objects repeat, rather than
    // broken again to the paragraph's end; a change of a picture's size breaks it whole. A word with its
    // marks is wider than a narrow line, and the lines cut from it meet the earlier ones soon.
    const std::size_t lines = every_line_start(result).size();
    EXPECT_GE(taken, std::size_t{kEdits / 3});
    if (objects == ObjectsOfOneSize::Pictures || width > 100) {
        EXPECT_GT(repeating, taken * 10) << taken << " take-ups";
    }
    EXPECT_LT(broken, taken * lines / 5) << taken << " take-ups of " << lines << " lines";
}

INSTANTIATE_TEST_SUITE_P(Widths, ViewportOfObjectsOfOneSize,
                         testing::Combine(testing::Values(60.0, 700.0),
                                          testing::Values(ObjectsOfOneSize::Pictures,
                                                          ObjectsOfOneSize::NoteMarks)));

// Pictures of many sizes in turn between spaces repeat with a period of more runs than a short period holds:
// five, eight or twelve sizes, after a few words and before a few more. A letter that pushes one onto the
// next line moves every line after it a picture on, out of step with the line at its depth; the lines a
// whole number of periods on are the earlier ones, moved. Seeded letters before and among the pictures,
// spaces taken out and put back, then undo and redo, place every line where a whole breaking puts them, and
// the lines after each edit are taken as the pictures repeat rather than broken again to the paragraph's end.
// Each count of sizes comes in as new runs pasted over the paragraph of the count before, which the engine
// takes up as an edit that wrote nearly all its runs: the stretches are found among the runs it wrote.
TEST_F(PicturesAndMarks, TakesTheLinesAfterAnEditAsPicturesOfManySizesRepeatInTurn)
{
    request.height_hints = nullptr;
    const ThreadsRefused here_and_now;
    for (int number = 0; number < 12; ++number)
        save_picture("turn-" + std::to_string(number) + ".bmp", {12 + number % 4 * 6, 10 + number % 3 * 5});
    const auto picture_of = [](const std::string& src) {
        InlineSpan span{.kind = InlineKind::Image, .text = std::string(kObjectReplacement)};
        span.set_src(src);
        return span;
    };
    random.seed(87);
    const NodeId id = add(root, Paragraph, "");
    for (const std::size_t sizes : {5, 8, 12}) {
        SCOPED_TRACE(std::to_string(sizes) + " sizes in turn");
        std::vector<InlineSpan> first{InlineSpan{.text = "Words before the pictures"}};
        for (std::size_t number = 0; number < 3000; ++number) {
            first.push_back(InlineSpan{.text = " "});
            first.push_back(picture_of("turn-" + std::to_string(number % sizes) + ".bmp"));
        }
        first.push_back(InlineSpan{.text = " and words after them."});
        constexpr int kEdits = 24;
        const auto [taken, broken, repeating, copied, read] =
            edit_undo_and_redo(id, first, 700, kEdits, [&](std::vector<InlineSpan>& spans) -> std::string {
                const std::size_t index = pick(3) == 0 ? spans.size() / 2 + pick(40) : 0;
                InlineSpan& span = spans[index];
                switch (pick(4)) {
                case 0:
                case 1:
                    return type_before(spans, index) ? "letters before a picture"
                                                     : "a letter beside a picture";
                case 2:
                    if (span.kind == InlineKind::Text && span.text == " ") {
                        spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(index));
                        return "a space taken out";
                    }
                    [[fallthrough]];
                default:
                    spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(index), InlineSpan{.text = " "});
                    return "a space put in";
                }
            });
        EXPECT_GE(taken, std::size_t{kEdits / 2});
        const std::size_t lines = every_line_start(result).size();
        EXPECT_GT(repeating, taken * 10) << taken << " take-ups";
        EXPECT_LT(broken, taken * lines / 5) << taken << " take-ups of " << lines << " lines";
    }
}

// Letters typed before a long paragraph of pictures push one of them onto the next line now and then, and so
// every line after begins a picture earlier than the line at its depth did: a line whose pictures the image
// cache answered for as large as those at its depth is put out again, its pictures those of the runs it now
// holds. Missing pictures, files of one size under several names, two sizes by turns, sizes the runs ask
// for, pictures among words and pictures in links, which the layout numbers and so are set anew; now and
// then a picture in view comes to be or changes its size, which sets every line anew, or takes the file of
// another, which the image cache knows already. Two views in turn
// take their own bands, and every glyph and picture in each is the one a fresh engine sets.
TEST_F(PicturesAndMarks, PutsOutAgainTheLinesThatALetterPushedAPictureOnto)
{
    request.height_hints = nullptr;
    const ThreadsRefused here_and_now;
    for (int number = 0; number < 8; ++number) {
        save_picture("same-" + std::to_string(number) + ".bmp", {18, 12});
        save_picture("two-" + std::to_string(number) + ".bmp", kSizes[number % 2]);
    }
    const auto picture_of = [](const std::string& src, std::uint16_t width = 0, std::uint16_t height = 0) {
        InlineSpan span{.kind = InlineKind::Image,
                        .width = width,
                        .height = height,
                        .text = std::string(kObjectReplacement)};
        span.set_src(src);
        span.set_alt("p");
        return span;
    };
    struct Case {
        const char* what;
        std::function<InlineSpan(int)> picture;
        bool put_again = true;  ///< Whether the lines pushed on are mostly put out again.
    };
    const std::vector<Case> cases{
        {"missing pictures", [&](int n) { return picture_of("gone-" + std::to_string(n) + ".bmp"); }},
        {"files of one size", [&](int n) { return picture_of("same-" + std::to_string(n % 8) + ".bmp"); }},
        {"two sizes by turns", [&](int n) { return picture_of("two-" + std::to_string(n % 8) + ".bmp"); }},
        {"sizes the runs ask for",
         [&](int n) { return picture_of("asked-" + std::to_string(n) + ".bmp", 20, 14); }},
        {"pictures in links",
         [&](int n) {
             InlineSpan span = picture_of("same-" + std::to_string(n % 8) + ".bmp");
             if (n % 3 == 0)
                 span.set_href("https://example.org/" + std::to_string(n));
             return span;
         },
         false},
    };
    random.seed(37);
    const NodeId id = add(root, Paragraph, "");
    for (const Case& paragraph : cases) {
        SCOPED_TRACE(paragraph.what);
        std::vector<InlineSpan> runs{InlineSpan{.text = "Words "}};
        for (int number = 0; number < 3000; ++number) {
            runs.push_back(paragraph.picture(number));
            runs.push_back(InlineSpan{.text = number % 400 == 7 ? " so " : " "});
        }
        lay_out_first_in_two_views(id, runs);
        LinesPutAgain counts;
        for (int step = 0; step < 30; ++step) {
            std::vector<InlineSpan> spans(doc.get(id).spans.begin(), doc.get(id).spans.end());
            SpanText& words = spans.front().text;
            const std::pair<int, int> size{6 + static_cast<int>(pick(30)), 6 + static_cast<int>(pick(30))};
            if (step % 20 == 9) {
                // A picture in view is given a file of its own, and the page is read again.
                InlineSpan& shown = spans[1 + 2 * pick(60)];
                shown.set_src("own-" + std::to_string(step) + ".bmp");
                save_picture(shown.src().str(), size);
                images.clear();
            } else if (step % 20 == 19) {
                // A missing picture in view comes to be.
                save_picture("gone-" + std::to_string(pick(60)) + ".bmp", size);
                images.retry_failed_loads();
            } else if (step % 3 == 1) {
                // A picture in view takes the file of the next, which the image cache has answered for
                // already, of the other size where two take turns: the picture put out of its run before,
                // moved on, is not as large as it now is.
                const std::size_t at = 1 + 2 * pick(60);
                spans[at].set_src(spans[at + 2].src().str());
            }
            if (pick(4) == 0 && words.size() > 6)
                words.erase(0, 1);
            else
                words.insert(0, std::string(1, static_cast<char>('a' + pick(26))));
            doc.edit(id).spans.assign(spans.begin(), spans.end());
            lay_out_in_two_views(step, counts);
            expect_pictures_share_their_base();
        }
        EXPECT_GT(counts.pushed, 3u);
        if (paragraph.put_again) {
            EXPECT_GT(counts.put_pushed * 2, counts.lines_pushed)
                << counts.put_pushed << " of " << counts.lines_pushed;
            EXPECT_GT(counts.put, 30u * 2 * 8) << counts.pushed << " letters pushed a picture on";
        }
    }
}

// Letters typed at the start of a long paragraph of pictures, as at a caret, write its first run in place and
// push a picture onto the next line at every other letter or so; every line after then reads the runs a
// picture before those of the line at its depth, as that one did but for the pictures' sources. Where those
// runs lie in the chunks the replay before read them from, that they read alike was found at the first such
// letter and is not weighed again at the next, across letters that push nothing too; a picture in view that
// takes the file of another leaves its run to be weighed anew, and one of another size sets the lines it
// moves anew. Missing pictures among pictures of one size, two views in turn, and now and then three steps
// undone: every glyph and picture is the one a fresh engine sets.
TEST_F(PicturesAndMarks, WeighsOnceTheRunsThatLettersBeforeThemMovedOnAPicture)
{
    request.height_hints = nullptr;
    const ThreadsRefused here_and_now;
    // Small pictures, many to a line, so that the band holds many more runs than a chunk.
    for (int number = 0; number < 8; ++number) {
        save_picture("same-" + std::to_string(number) + ".bmp", {5, 4});
        save_picture("wide-" + std::to_string(number) + ".bmp", {9, 4});
    }
    // Missing ones ask for the size the others are.
    const auto picture_of = [](int number) {
        const bool missing = number % 5 == 0;
        InlineSpan span{.kind = InlineKind::Image,
                        .width = static_cast<std::uint16_t>(missing ? 5 : 0),
                        .height = static_cast<std::uint16_t>(missing ? 4 : 0),
                        .text = std::string(kObjectReplacement)};
        span.set_src(missing ? "gone-" + std::to_string(number) + ".bmp"
                             : "same-" + std::to_string(number % 8) + ".bmp");
        span.set_alt("p" + std::to_string(number));
        return span;
    };
    random.seed(88);
    const NodeId id = add(root, Paragraph, "");
    std::vector<InlineSpan> runs{InlineSpan{.text = "Words "}};
    for (int number = 0; number < 6000; ++number) {
        runs.push_back(picture_of(number));
        runs.push_back(InlineSpan{.text = number % 300 == 7 ? " so " : " "});
    }
    lay_out_first_in_two_views(id, runs);
    LinesPutAgain counts;
    std::vector<Document> done;
    std::size_t pushes = 0;
    std::size_t compared_at_pushes = 0;
    std::size_t weighed_at_pushes = 0;
    for (int step = 0; step < 48; ++step) {
        if (step % 12 == 11) {
            doc = done[done.size() - 3];
            done.resize(done.size() - 3);
            lay_out_in_two_views(step, counts);
            continue;
        }
        done.push_back(doc);
        std::vector<InlineSpan> spans(doc.get(id).spans.begin(), doc.get(id).spans.end());
        SpanText& words = spans.front().text;
        // The words stay on the first line.
        if ((pick(4) == 0 || words.size() > 24) && words.size() > 6)
            words.erase(0, 1);
        else
            words.insert(0, std::string(1, static_cast<char>('a' + pick(26))));
        if (step % 7 == 3) {
            // A file of the same size, that of the picture after it.
            const std::size_t at = 1 + 2 * (5 * (60 + pick(40)) + 1 + pick(3));
            spans[at].set_src(spans[at + 2].src().str());
        } else if (step % 10 == 6) {
            // A file of another size, in the chunk the letter writes or further on: the runs beside it that
            // the edit copied read as they did, but its own must be weighed, and the lines after it that it
            // pushes on or pulls back are set anew.
            const std::size_t at = 1 + 2 * (pick(2) == 0 ? pick(200) : 5 * (60 + pick(40)) + 1 + pick(3));
            spans[at].set_src("wide-" + std::to_string(pick(8)) + ".bmp");
        } else if (step % 9 == 5) {
            // Five pictures put in among the first, or taken out, which moves every run after them on.
            const std::vector<InlineSpan> first_pictures(spans.begin() + 41, spans.begin() + 51);
            const auto at = spans.begin() + static_cast<std::ptrdiff_t>(1 + 2 * (5 + pick(20)));
            if (pick(2) == 0)
                spans.erase(at, at + 10);
            else
                spans.insert(at, first_pictures.begin(), first_pictures.end());
        }
        write_runs_in_place(id, spans);
        const std::size_t pushed = counts.pushed;
        const std::size_t compared = engine.work().runs_compared;
        const std::size_t weighed = engine.work().objects_weighed;
        lay_out_in_two_views(step, counts);
        if (counts.pushed > pushed && step > 1) {
            ++pushes;
            compared_at_pushes += engine.work().runs_compared - compared;
            weighed_at_pushes += engine.work().objects_weighed - weighed;
        }
    }
    EXPECT_GT(counts.put_pushed * 2, counts.lines_pushed)
        << counts.put_pushed << " of " << counts.lines_pushed;
    // At such a letter each view weighs the runs of the chunk the letter wrote, which holds the band's first
    // few lines, and those of a line or two at the edges of what was found before; not the band's every run.
    ASSERT_GT(pushes, 8u);
    EXPECT_LT(compared_at_pushes / pushes, 2 * 2 * 512) << pushes << " letters pushed a picture on";
    // A picture among runs known to read alike is as large as the one kept, as it was when they were found:
    // only those among the runs weighed one by one are weighed again.
    EXPECT_LE(weighed_at_pushes, compared_at_pushes) << pushes << " letters pushed a picture on";
}

// A long paragraph of formulas that reach above the font, below it, both or neither, as any math font sets
// them: its lines, taken from those broken before, are set where the band meets them wherever its edge
// falls, in steps of less than a line, before an edit and after it, as a whole breaking sets them.
class ViewportOfFormulasBeyondTheFont : public Viewport, public testing::WithParamInterface<const char*> {};

TEST_P(ViewportOfFormulasBeyondTheFont, SetsTheLinesTheBandMeetsWhereverItsEdgeFalls)
{
    constexpr double kWidth = 300;
    request.height_hints = nullptr;
    const NodeId id = add(root, Paragraph, "");
    std::vector<InlineSpan> runs{InlineSpan{.text = "Some words before the formulas "}};
    for (int formula = 0; formula < 1500; ++formula) {
        runs.push_back(inline_math(GetParam(), false));
        runs.push_back(InlineSpan{.text = formula % 3 == 0 ? " and " : " "});
    }
    const auto sweep = [&](const std::string& step) {
        SCOPED_TRACE(step);
        for (double top = 3000; top < 3060; top += 1.5)
            expect_as_broken_whole(top, kWidth);
    };
    doc.edit(id).spans.assign(runs.begin(), runs.end());
    sweep("opened");
    runs.front().text = "Some more words before the formulas ";
    runs[41].set_src(std::string(GetParam()) + "y");
    doc.edit(id).spans.assign(runs.begin(), runs.end());
    sweep("edited");
}

INSTANTIATE_TEST_SUITE_P(Formulas, ViewportOfFormulasBeyondTheFont,
                         testing::Values("x", "x_{0}", "x^{2}", "\\frac{x}{y}", "\\sqrt{\\frac{1}{2}}"));

// A long paragraph of numbered formulas between single spaces, x_{10000} on: those whose digits all have
// flat bottoms, as 12 or 47 do, reach less far below the line than the others, though they are as wide, so
// that the runs repeat in one long stretch only as far as lines go. Letters typed and taken out before the
// formulas and among them, formulas changed, undone and done again, break again only the lines around each
// edit, and every line stands where a whole breaking puts it.
class ViewportOfNumberedFormulas : public Viewport, public testing::WithParamInterface<double> {
protected:
    std::size_t pick(std::size_t below) { return static_cast<std::size_t>(random() % below); }

    std::string edit(std::vector<InlineSpan>& spans)
    {
        const std::size_t near = spans.size() * (1 + 2 * pick(3)) / 6 + pick(6);
        InlineSpan& span = pick(2) == 0 ? spans.front() : spans[std::min(near, spans.size() - 1)];
        if (span.kind == InlineKind::Math) {
            span.set_src(span.src().str() + "y");
            return "a letter in a formula";
        }
        if (pick(3) == 0 && span.text.size() > 1) {
            span.text.erase(pick(span.text.size() - 1), 1);
            return "a backspace";
        }
        span.text.insert(pick(span.text.size()), std::string(1 + pick(2), 'b'));
        return "letters";
    }

    std::mt19937 random;
};

TEST_P(ViewportOfNumberedFormulas, BreaksTheLinesAgainAroundEachEditAsAWholeBreakingWould)
{
    const double width = GetParam();
    request.height_hints = nullptr;
    random.seed(static_cast<unsigned>(width) + 5);
    const NodeId id = add(root, Paragraph, "");
    std::vector<InlineSpan> first{InlineSpan{.text = "Words "}};
    for (int number = 0; number < 30'000; ++number) {
        first.push_back(inline_math("x_{" + std::to_string(number) + "}", false));
        first.push_back(InlineSpan{.text = " "});
    }
    constexpr int kEdits = 24;
    const auto [taken, broken, repeating, copied, read] = edit_undo_and_redo(
        id, first, width, kEdits, [&](std::vector<InlineSpan>& spans) { return edit(spans); });
    // Each edit breaks again a few lines around it, and those few whose formulas all reach less far below,
    // rather than the hundreds after it: the formulas of each number of digits repeat in one stretch.
    EXPECT_GE(taken, std::size_t{kEdits * 2 / 3});
    EXPECT_LT(broken, taken * 8) << taken << " take-ups";
    // The lines taken are told to reach as the earlier ones did by the few formulas that reach otherwise,
    // whose lines alone are read.
    EXPECT_LE(read * 4, repeating) << repeating << " lines taken";
}

// A formula that reaches less far than most at its place, here a superscript that only takes room among
// written ones, leaves a line that holds one of those too reaching as the others do: such lines are taken
// without being read, whatever the math font.
class ViewportOfFormulasReachingLess : public ViewportOfNumberedFormulas {};

TEST_F(ViewportOfFormulasReachingLess, TakesTheLinesThatHoldThemWithoutReadingThem)
{
    request.height_hints = nullptr;
    random.seed(11);
    const NodeId id = add(root, Paragraph, "");
    std::vector<InlineSpan> first{InlineSpan{.text = "Words "}};
    for (int number = 0; number < 30'000; ++number) {
        first.push_back(inline_math(number % 9 == 5 ? "x^{\\hphantom{1}}" : "x^{1}", false));
        first.push_back(InlineSpan{.text = " "});
    }
    constexpr int kEdits = 16;
    const auto [taken, broken, repeating, copied, read] = edit_undo_and_redo(
        id, first, 700, kEdits, [&](std::vector<InlineSpan>& spans) { return edit(spans); });
    EXPECT_GE(taken, std::size_t{kEdits * 2 / 3});
    EXPECT_GT(repeating, 1000u) << taken << " take-ups";
    EXPECT_LE(read * 4, repeating) << repeating << " lines taken";
}

INSTANTIATE_TEST_SUITE_P(Widths, ViewportOfNumberedFormulas, testing::Values(90.0, 700.0));

// Plain formulas among others as wide that keep room for a deep fraction, so reaching less far than most,
// a few together in every forty: in lines narrow enough to hold no more than such a cluster, some lines
// hold only those at their place and stand otherwise, and only where every line holds more formulas than a
// cluster are the lines left unread. Each edit, undone and done again, leaves every line where a whole
// breaking puts it.
class ViewportOfClustersReachingLess : public ViewportOfNumberedFormulas {};

TEST_P(ViewportOfClustersReachingLess, StandsEachLineOfAClusterAsAWholeBreakingWould)
{
    const double width = GetParam();
    request.height_hints = nullptr;
    const NodeId id = add(root, Paragraph, "");
    for (const int cluster : {3, 6, 12}) {
        SCOPED_TRACE(std::to_string(cluster) + " together");
        random.seed(static_cast<unsigned>(cluster * 1000 + width));
        std::vector<InlineSpan> first{InlineSpan{.text = "Words "}};
        for (int number = 0; number < 12'000; ++number) {
            first.push_back(
                inline_math(number % 40 < cluster ? "x" : "x\\vphantom{\\frac{1}{\\frac{2}{3}}}", false));
            first.push_back(InlineSpan{.text = " "});
        }
        constexpr int kEdits = 10;
        const auto [taken, broken, repeating, copied, read] = edit_undo_and_redo(
            id, first, width, kEdits, [&](std::vector<InlineSpan>& spans) { return edit(spans); });
        EXPECT_GE(taken, std::size_t{kEdits / 2});
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, ViewportOfClustersReachingLess,
                         testing::Values(40.0, 55.0, 70.0, 90.0, 130.0));

// The same clusters at seeded places far apart, so that the runs repeat in one long stretch whose lines,
// after a few edits, keep no sums of the runs they hold: a line that holds only plain formulas stands
// otherwise wherever an edit moves it on by a formula, as a whole breaking sets it.
TEST_P(ViewportOfClustersReachingLess, StandsTheLinesOfClustersFarApartAsAWholeBreakingWould)
{
    const double width = GetParam() * 5;
    request.height_hints = nullptr;
    const NodeId id = add(root, Paragraph, "");
    random.seed(static_cast<unsigned>(width) + 3);
    std::vector<InlineSpan> first{InlineSpan{.text = "Words "}};
    std::size_t next_cluster = 300 + pick(900);
    for (std::size_t number = 0; number < 20'000; ++number) {
        if (number == next_cluster + 30)
            next_cluster += 300 + pick(1500);
        first.push_back(
            inline_math(number >= next_cluster ? "x" : "x\\vphantom{\\frac{1}{\\frac{2}{3}}}", false));
        first.push_back(InlineSpan{.text = " "});
    }
    constexpr int kEdits = 16;
    const auto [taken, broken, repeating, copied, read] = edit_undo_and_redo(
        id, first, width, kEdits, [&](std::vector<InlineSpan>& spans) { return edit(spans); });
    EXPECT_GE(taken, std::size_t{kEdits / 2});
}

// A long paragraph of numbered formulas among words, links and code: after a
// letter typed before them, in a formula in view or between two, and runs put in or taken out above the band,
// the lines an edit left as they were are put out again from the replay before, moved to their new baselines
// and their runs' new numbers, and every glyph and formula in the band is the one a fresh engine sets; the
// lines that hold a link, which the layout numbers in its order, are set anew.
TEST_F(Viewport, PutsOutAgainTheLinesOfFormulasThatAnEditLeftAsTheyWere)
{
    request.height_hints = nullptr;
    std::mt19937 random(29);
    const auto pick = [&](std::size_t below) { return static_cast<std::size_t>(random() % below); };
    const NodeId id = add(root, Paragraph, "");
    std::vector<InlineSpan> runs{InlineSpan{.text = "Words "}};
    for (int number = 0; number < 6000; ++number) {
        runs.push_back(inline_math("x_{" + std::to_string(number) + "}", false));
        if (number % 97 == 13) {
            runs.push_back(InlineSpan{.kind = InlineKind::Link, .text = " a link "});
            runs.back().set_href("https://example.org/a");
        } else if (number % 89 == 7)
            runs.push_back(InlineSpan{.kind = InlineKind::Code, .text = " code "});
        else if (number % 83 == 5)
            runs.push_back(InlineSpan{.kind = InlineKind::Em, .text = " so "});
        else
            runs.push_back(InlineSpan{.text = " "});
    }
    doc.edit(id).spans.assign(runs.begin(), runs.end());
    expect_as_broken_whole(2400, 500);
    expect_as_broken_whole(0, 500);
    struct Edit {
        const char* what;
        std::function<void(std::vector<InlineSpan>&)> edit;
    };
    const std::vector<Edit> edits{
        {"a letter before the formulas",
         [](std::vector<InlineSpan>& spans) { spans.front().text.insert(0, "b"); }},
        {"a run put in before the formulas",
         [](std::vector<InlineSpan>& spans) { spans.insert(spans.begin(), InlineSpan{.text = "New "}); }},
        {"a run taken out before the formulas",
         [](std::vector<InlineSpan>& spans) { spans.erase(spans.begin() + 1, spans.begin() + 3); }},
        {"a letter in a formula in view",
         [&](std::vector<InlineSpan>& spans) {
             for (std::size_t at = 40 + pick(200);; ++at)
                 if (spans[at].kind == InlineKind::Math) {
                     spans[at].set_src(spans[at].src().str() + "y");
                     return;
                 }
         }},
        {"a letter between formulas in view",
         [&](std::vector<InlineSpan>& spans) {
             for (std::size_t at = 40 + pick(200);; ++at)
                 if (spans[at].kind == InlineKind::Text) {
                     spans[at].text.insert(0, "c");
                     return;
                 }
         }},
        {"a formula put in in view",
         [&](std::vector<InlineSpan>& spans) {
             const auto at = spans.begin() + static_cast<std::ptrdiff_t>(40 + 2 * pick(100));
             spans.insert(at, {inline_math("x^{2}", false), InlineSpan{.text = " "}});
         }},
    };
    const std::size_t put_before = engine.work().lines_put_again;
    for (int step = 0; step < 24; ++step) {
        const Edit& edit = edits[step < 6 ? static_cast<std::size_t>(step) : pick(edits.size())];
        std::vector<InlineSpan> spans(doc.get(id).spans.begin(), doc.get(id).spans.end());
        edit.edit(spans);
        doc.edit(id).spans.assign(spans.begin(), spans.end());
        SCOPED_TRACE(std::string(edit.what) + ", edit " + std::to_string(step));
        expect_as_broken_whole(0, 500);
    }
    // Most lines of the band were left as they were by each edit.
    EXPECT_GT(engine.work().lines_put_again - put_before, 24u * 8);
}

// An edit leaves the runs before and after it in the chunks that the states kept for undo share. The lines of
// the band that read only such runs, at the places the replay before read them from, are put out again
// without their runs being read, and every glyph and formula in the band is still the one a fresh engine
// sets: after letters and runs put in or taken out in view, above the band and below it, and undo back to a
// state a few edits before, whose runs lie partly in the chunks that the band was kept from.
TEST_F(Viewport, PutsOutAgainUnreadTheLinesWhoseRunsAnEditLeftInTheirChunks)
{
    request.height_hints = nullptr;
    std::mt19937 random(31);
    const auto pick = [&](std::size_t below) { return static_cast<std::size_t>(random() % below); };
    const NodeId id = add(root, Paragraph, "");
    // Display formulas between words, as "$$a $$a " reads, in some twenty chunks of runs.
    std::vector<InlineSpan> runs;
    for (int number = 0; number < 5000; ++number) {
        runs.push_back(inline_math("a ", true));
        runs.push_back(InlineSpan{.text = number % 7 == 3 ? "ab " : "a "});
    }
    doc.edit(id).spans.assign(runs.begin(), runs.end());
    constexpr double kTop = 4000;
    expect_as_broken_whole(kTop, 500);
    // A run of the band's middle, of text where `text` is set.
    const auto in_view = [&](bool text) {
        std::size_t at = result.glyphs[result.glyphs.size() / 2].span + pick(40);
        while ((doc.get(id).spans[at].kind == InlineKind::Text) != text)
            ++at;
        return at;
    };
    struct Edit {
        const char* what;
        std::function<void(std::vector<InlineSpan>&)> edit;
    };
    const std::vector<Edit> edits{
        {"a letter in view",
         [&](std::vector<InlineSpan>& spans) { spans[in_view(true)].text.insert(0, "c"); }},
        {"a formula and its word put in in view",
         [&](std::vector<InlineSpan>& spans) {
             const auto at = spans.begin() + static_cast<std::ptrdiff_t>(in_view(false));
             spans.insert(at, {inline_math("a ", true), InlineSpan{.text = "a "}});
         }},
        {"a formula and its word taken out in view",
         [&](std::vector<InlineSpan>& spans) {
             const auto at = spans.begin() + static_cast<std::ptrdiff_t>(in_view(false));
             spans.erase(at, at + 2);
         }},
        {"a letter taken out in view",
         [&](std::vector<InlineSpan>& spans) { spans[in_view(true)].text.erase(0, 1); }},
        {"a letter far above the band",
         [](std::vector<InlineSpan>& spans) { spans[101].text.insert(0, "d"); }},
        {"a formula put in far above the band",
         [](std::vector<InlineSpan>& spans) {
             spans.insert(spans.begin() + 100, {inline_math("b", true), InlineSpan{.text = "b "}});
         }},
        {"a letter far below the band",
         [](std::vector<InlineSpan>& spans) { spans[spans.size() - 9].text.insert(0, "e"); }},
    };
    std::vector<Document> done;
    const std::size_t unread_before = engine.work().lines_put_again_unread;
    for (int step = 0; step < 30; ++step) {
        if (step % 8 == 7 && done.size() > 3) {
            doc = done[done.size() - 3];
            done.resize(done.size() - 3);
            SCOPED_TRACE("undone, step " + std::to_string(step));
            expect_as_broken_whole(kTop, 500);
            continue;
        }
        done.push_back(doc);
        const Edit& edit = edits[step < 7 ? static_cast<std::size_t>(step) : pick(edits.size())];
        std::vector<InlineSpan> spans(doc.get(id).spans.begin(), doc.get(id).spans.end());
        edit.edit(spans);
        write_runs_in_place(id, spans);
        SCOPED_TRACE(std::string(edit.what) + ", step " + std::to_string(step));
        expect_as_broken_whole(kTop, 500);
    }
    // The lines of the band away from each edit were left in their chunks.
    EXPECT_GT(engine.work().lines_put_again_unread - unread_before, 30u * 10);
}

// Letters typed before formulas push one of them onto the next line now and then, and so every line after
// begins a formula earlier than the line at its depth did. Among numbered formulas of one width such a line
// reads as that one did but for its formulas' sources, and is put out again with the boxes of the formulas it
// now holds; among display formulas between words, as "$$a $$a " reads, a line out of phase with the one at
// its depth reads as another line of the band did. Formulas of other widths, where the number of digits
// grows, and letters taken out, which pull the formulas back, are among the steps; two views of the paragraph
// in turn each take their own band.
TEST_F(Viewport, PutsOutAgainTheLinesThatALetterPushedAFormulaOnto)
{
    request.height_hints = nullptr;
    struct Case {
        const char* what;
        std::function<void(std::vector<InlineSpan>&, int)> add;
    };
    const std::vector<Case> cases{
        {"numbered formulas",
         [](std::vector<InlineSpan>& runs, int number) {
             // The digits grow from five to six a few lines into the band.
             runs.push_back(inline_math("x_{" + std::to_string(99'900 + number) + "}", false));
             runs.push_back(InlineSpan{.text = number % 50 == 7 ? " so " : " "});
         }},
        {"display formulas between words",
         [](std::vector<InlineSpan>& runs, int) {
             runs.push_back(inline_math("a", true));
             runs.push_back(InlineSpan{.text = "a "});
         }},
    };
    std::mt19937 random(31);
    const NodeId id = add(root, Paragraph, "");
    for (const Case& paragraph : cases) {
        SCOPED_TRACE(paragraph.what);
        std::vector<InlineSpan> runs{InlineSpan{.text = "Words "}};
        for (int number = 0; number < 6000; ++number)
            paragraph.add(runs, number);
        lay_out_first_in_two_views(id, runs);
        LinesPutAgain counts;
        for (int step = 0; step < 40; ++step) {
            std::vector<InlineSpan> spans(doc.get(id).spans.begin(), doc.get(id).spans.end());
            SpanText& words = spans.front().text;
            if (random() % 4 == 0 && words.size() > 6)
                words.erase(0, 1);
            else
                words.insert(0, std::string(1, static_cast<char>('a' + random() % 26)));
            // Now and then a formula in the band reads another number of as many digits, so that the one
            // put out in its place before, moved on, is not its own.
            if (InlineSpan& formula = spans[1 + 2 * (random() % 150)];
                random() % 3 == 0 && formula.src().starts_with("x_{")) {
                std::string source = formula.src().str();
                source[source.size() - 2] =
                    static_cast<char>('0' + (source[source.size() - 2] - '0' + 1) % 10);
                formula.set_src(source);
            }
            doc.edit(id).spans.assign(spans.begin(), spans.end());
            lay_out_in_two_views(step, counts);
        }
        EXPECT_GT(counts.pushed, 3u);
        // Where a letter pushed a formula on, the lines of the band but those of the letter, of the digits'
        // growth and of the words among the formulas are put out again; so are most lines of each view.
        EXPECT_GT(counts.put_pushed * 2, counts.lines_pushed)
            << counts.put_pushed << " of " << counts.lines_pushed;
        EXPECT_GT(counts.put, 40u * 2 * 12) << counts.pushed << " letters pushed a formula on";
    }
}

// A long paragraph of display formulas, each between two words, as "$$a $$a $$a " reads: at some widths a
// letter before them puts every line after out of phase with the earlier line at its depth, beginning at a
// word where that began at a formula. Letters typed and taken out before the formulas and among them, undone
// and done again, break again only the lines around each edit, and every line stands where a whole breaking
// puts it.
class ViewportOfDisplayFormulasBetweenWords : public Viewport, public testing::WithParamInterface<double> {
protected:
    std::size_t pick(std::size_t below) { return static_cast<std::size_t>(random() % below); }

    /// One edit, and what it was: mostly at the paragraph's start, as a person types there.
    std::string edit(std::vector<InlineSpan>& spans)
    {
        const bool among = pick(4) == 0;
        InlineSpan& span = among ? spans[2 * (1 + pick(spans.size() / 2 - 1))] : spans.front();
        if (pick(3) == 0 && span.text.size() > 1) {
            span.text.erase(pick(span.text.size() - 1), 1);
            return among ? "a backspace among the formulas" : "a backspace before the formulas";
        }
        span.text.insert(pick(span.text.size()), std::string(1 + pick(2), 'b'));
        return among ? "letters among the formulas" : "letters before the formulas";
    }

    std::mt19937 random;
};

TEST_P(ViewportOfDisplayFormulasBetweenWords, BreaksTheLinesAgainAroundEachEditAsAWholeBreakingWould)
{
    const double width = GetParam();
    request.height_hints = nullptr;
    random.seed(static_cast<unsigned>(width));
    const NodeId id = add(root, Paragraph, "");
    std::vector<InlineSpan> first{InlineSpan{.text = "Words "}};
    for (int formula = 0; formula < 20'000; ++formula) {
        first.push_back(inline_math("a", true));
        first.push_back(InlineSpan{.text = "a "});
    }
    constexpr int kEdits = 24;
    const auto [taken, broken, repeating, copied, read] = edit_undo_and_redo(
        id, first, width, kEdits, [&](std::vector<InlineSpan>& spans) { return edit(spans); });
    // Each edit breaks again a few lines around it, and where one stretch of formulas between words gives way
    // to the next, rather than the hundreds after it.
    EXPECT_GE(taken, std::size_t{kEdits * 2 / 3});
    EXPECT_LT(broken, taken * 24) << taken << " take-ups";
    // The lines out of phase are the earlier lines moved, at the depths of others, and share their stretches
    // rather than being copied one by one.
    EXPECT_LT(copied, taken * 8) << repeating << " lines taken";
}

INSTANTIATE_TEST_SUITE_P(Widths, ViewportOfDisplayFormulasBetweenWords, testing::Values(700.0, 1000.0));

// Display formulas between words, as "$$a $$a $$a " reads, over several of the stretches that a table keeps
// its lines in, in a paragraph, a list's item and a quote: a letter or two typed before them, or taken out,
// puts the lines after out of phase with the earlier line at each one's depth, and those taken after an
// earlier line that begins where they do, moved, at the depths of others, are found from what the stretches
// sum to rather than read one by one. In the narrower quote they are taken as the lines broken again repeat,
// which are read. Every line stands where a whole breaking puts it, to the bit.
class ViewportOfManyDisplayFormulas : public Viewport, public testing::WithParamInterface<NodeKind> {};

TEST_P(ViewportOfManyDisplayFormulas, TakeTheLinesOutOfPhaseFromWhatTheirStretchesSumTo)
{
    request.height_hints = nullptr;
    // As the program's view settings hold it.
    engine.settings.line_spacing = 1.3f;
    const NodeKind holder = GetParam();
    const NodeId id = holder == Quote  ? add(add(root, Quote), Paragraph, "")
                      : holder == List ? add(add(root, List), ListItem, "")
                                       : add(root, Paragraph, "");
    std::vector<InlineSpan> first{InlineSpan{.text = "Words "}};
    for (int formula = 0; formula < 120'000; ++formula) {
        first.push_back(inline_math("a", true));
        first.push_back(InlineSpan{.text = "a "});
    }
    int step = 0;
    const auto [taken, broken, repeating, copied, read] = edit_undo_and_redo(
        id, first, 700, 8,
        [&](std::vector<InlineSpan>& spans) -> std::string {
            ++step;
            if (step % 4 == 3) {
                spans[spans.size() / 3].text.insert(0, "b");
                return "a letter among the formulas";
            }
            SpanText& text = spans.front().text;
            if (step % 4 == 2) {
                text.erase(0, 1);
                return "a backspace before the formulas";
            }
            text.insert(0, std::string(1 + step % 2, 'b'));
            return "letters before the formulas";
        },
        0);
    EXPECT_GE(taken, 4u);
    EXPECT_GT(repeating, 3000u) << taken << " take-ups";
    if (holder != Quote) {
        EXPECT_LT(read * 2, repeating) << repeating << " lines taken";
    }
}

INSTANTIATE_TEST_SUITE_P(Holders, ViewportOfManyDisplayFormulas, testing::Values(Paragraph, List, Quote));

// Long blocks that a first look sets only the band of: a paragraph of many formulas, a long paragraph of
// prose, and a long source file of one code block, highlighted.
enum class LongBlock { Formulas, Prose, Source };

class FirstLookAtALongBlock : public Viewport, public testing::WithParamInterface<LongBlock> {
protected:
    NodeId add_long_block()
    {
        switch (GetParam()) {
        case LongBlock::Formulas: {
            const NodeId id = add(root, Paragraph, "");
            for (int formula = 0; formula < 20'000; ++formula) {
                doc.append_span(id, InlineSpan{.text = " "});
                doc.append_span(id, inline_math("x_{" + std::to_string(formula) + "}", false));
            }
            return id;
        }
        case LongBlock::Prose: {
            // Words of changing lengths, so that the lines hold different numbers of characters.
            std::string text;
            for (std::size_t word = 0; text.size() < 1'200'000; ++word)
                text +=
                    repeated("w", static_cast<int>(1 + (word * 7919) % 11)) + (word % 97 == 0 ? "é " : " ");
            return add(root, Paragraph, text);
        }
        case LongBlock::Source: {
            std::string text;
            for (std::size_t line = 0; text.size() < 1'200'000; ++line)
                text += "char *s" + std::to_string(line) + " = \"open;\n";
            const NodeId id = add(root, CodeBlock, text);
            doc.edit(id).attributes = NodeAttributes{.src = "c"};
            return id;
        }
        }
        return kNoNode;
    }
};

TEST_P(FirstLookAtALongBlock, SetsTheBandAloneAndGuessesTheRest)
{
    request.height_hints = nullptr;
    add_long_block();
    request.viewport = {0, 600, 100};
    request.rough_tail = true;
    const LayoutResult first = lay_out(700);
    EXPECT_TRUE(first.rough);
    EXPECT_TRUE(first.partial);
    // The next frame lays it out whole.
    request.rough_tail = false;
    const LayoutResult whole = lay_out(700);
    EXPECT_FALSE(whole.rough);
    // The guess is near what the lines take: a source file's lines go by its own, prose by its words.
    constexpr double kWithin[] = {0.1, 0.05, 0.01};
    EXPECT_NEAR(first.height, whole.height, whole.height * kWithin[static_cast<int>(GetParam())]);
    const auto seen = glyphs_in_band(first, {0, 600});
    const auto expected = glyphs_in_band(whole, {0, 600});
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const PositionedGlyph& a = first.glyphs[seen[i]];
        const PositionedGlyph& b = whole.glyphs[expected[i]];
        ASSERT_EQ(std::tie(a.code_point, a.node, a.span, a.offset, a.x, a.y, a.color),
                  std::tie(b.code_point, b.node, b.span, b.offset, b.x, b.y, b.color));
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, FirstLookAtALongBlock,
                         testing::Values(LongBlock::Formulas, LongBlock::Prose, LongBlock::Source));

// A paragraph shorter than a frame's work is broken whole at a first look, with nothing guessed.
TEST_F(Viewport, AFirstLookBreaksAShortParagraphWhole)
{
    request.height_hints = nullptr;
    add(root, Paragraph, repeated("a short paragraph of plain words ", 6'000));
    request.viewport = {0, 600, 100};
    request.rough_tail = true;
    EXPECT_FALSE(lay_out(700).rough);
}

// Where a long word stands: alone, in the last cell of a table of one row, in the first cell of its head,
// in a cell of a row below many others, in a heading, a list item or a quote.
enum class WordPlace { Paragraph, LastCell, HeadCell, AmongRows, Heading, ListItem, Quote };

// What a long word is made of: letters of many widths with stretches of one letter, whose cuts fall a fixed
// count apart; characters that take no room (zero-width spaces, joiners, soft hyphens, variation selectors,
// bidi marks and marks that sit on the letter before) in stretches longer than a line holds of them,
// between letters; CJK in no order that a line's cuts could fall in with, alone or in stretches between
// letters; Thai, whose vowels and tone marks sit on its consonants; or a few letters again and again, of one
// byte or of two, a few words again and again, or letters between characters that take no room again and
// again, whose lines after an edit begin elsewhere in the period than the lines before it did.
enum class WordLetters {
    Latin,
    Roomless,
    Cjk,
    CjkAmongLatin,
    Thai,
    RepeatedLetters,
    RepeatedAccents,
    RepeatedWords,
    RepeatedAmongRoomless,
};

/// The period that a text of letters again and again repeats, and nothing for the others.
std::optional<std::string_view> period_of(WordLetters letters)
{
    switch (letters) {
    case WordLetters::RepeatedLetters: return "abc";
    case WordLetters::RepeatedAccents: return "\u00e9t\u00e9s";
    case WordLetters::RepeatedWords: return "some words ";
    case WordLetters::RepeatedAmongRoomless: return "word\u200b";
    default: return std::nullopt;
    }
}

std::string long_word(WordLetters letters, std::size_t length, std::mt19937& random)
{
    const auto pick = [&](std::size_t below) { return static_cast<std::size_t>(random() % below); };
    static constexpr const char* kRoomless[] = {"\u200b", "\u200c", "\u200d", "\u2060", "\u00ad",
                                                "\ufe0f", "\u200e", "\u200f", "\u0301", "\u0308"};
    static constexpr const char* kCjk[] = {"\u4e2d", "\u6587", "\u5b57", "\u6f22", "\u8a9e",
                                           "\u65e5", "\u672c", "\u56fd", "\u4eba", "\u5927"};
    static constexpr const char* kThai[] = {"\u0e20", "\u0e32", "\u0e29", "\u0e44", "\u0e17",
                                            "\u0e22", "\u0e01", "\u0e34", "\u0e48", "\u0e49"};
    std::string word;
    if (const std::optional<std::string_view> period = period_of(letters)) {
        while (word.size() < length)
            word += *period;
        return word;
    }
    while (word.size() < length) {
        switch (letters) {
        case WordLetters::Latin:
            word += word.size() % 3000 < 2000 ? static_cast<char>('a' + random() % 26) : 'm';
            break;
        case WordLetters::Roomless:
            if (word.size() % 4000 < 3000)
                word += kRoomless[pick(std::size(kRoomless))];
            else
                word += static_cast<char>('a' + random() % 26);
            break;
        case WordLetters::Cjk: word += kCjk[pick(std::size(kCjk))]; break;
        case WordLetters::CjkAmongLatin:
            if (word.size() % 5000 < 4000)
                word += kCjk[pick(std::size(kCjk))];
            else
                word += static_cast<char>('a' + random() % 26);
            break;
        case WordLetters::Thai: word += kThai[pick(std::size(kThai))]; break;
        default: break;
        }
    }
    return word;
}

// A word without a space, shorter than what is read at a time or many times longer, alone or in a table's
// cell: letters typed at its start, in its middle and at its end, Backspace there, and the edits undone and
// done again, each seen with the view at the word's end and in its middle, break its lines again as a whole
// breaking does.
class ViewportOfLongWords
    : public Viewport,
      public testing::WithParamInterface<std::tuple<std::size_t, WordPlace, WordLetters>> {
protected:
    /// The cell that a row of a few short cells has in its middle, or the one made to hold `text`.
    NodeId add_row_of(NodeId table, std::string_view text, int level = 0)
    {
        const NodeId row = add(table, Row);
        doc.edit(row).level = level;
        NodeId middle = kNoNode;
        for (const std::string_view cell : {std::string_view("a cell"), text, std::string_view("12.5")}) {
            const NodeId id = add(row, Cell, cell);
            doc.edit(id).level = level;
            if (middle == kNoNode && cell == text)
                middle = id;
        }
        return middle;
    }

    NodeId add_word(const std::string& word, WordPlace place)
    {
        switch (place) {
        case WordPlace::Paragraph: return add(root, Paragraph, word);
        case WordPlace::LastCell: {
            const NodeId row = add(add(root, Table), Row);
            add(row, Cell, "a cell");
            return add(row, Cell, word);
        }
        case WordPlace::HeadCell: {
            const NodeId table = add(root, Table);
            const NodeId row = add(table, Row);
            doc.edit(row).level = 1;
            const NodeId id = add(row, Cell, word);
            doc.edit(id).level = 1;
            add(row, Cell, "b");
            for (int body = 0; body < 3; ++body)
                add_row_of(table, "body");
            return id;
        }
        case WordPlace::AmongRows: {
            const NodeId table = add(root, Table);
            add_row_of(table, "name", 1);
            NodeId id = kNoNode;
            // Near the end, so that the view at the end holds the end of the word.
            for (int row = 0; row < 400; ++row) {
                const NodeId cell = add_row_of(table, row == 397 ? std::string_view(word) : "short words");
                if (row == 397)
                    id = cell;
            }
            return id;
        }
        case WordPlace::Heading: return add(root, Heading, word);
        case WordPlace::ListItem: return add(add(root, List), ListItem, word);
        case WordPlace::Quote: return add(add(root, Quote), Paragraph, word);
        }
        return kNoNode;
    }
};

TEST_P(ViewportOfLongWords, BreakAWordCutAcrossLinesAgainAroundEachEditAsAWholeBreakingWould)
{
    const auto [length, where, letters] = GetParam();
    request.height_hints = nullptr;
    std::mt19937 random(static_cast<unsigned>(length));
    const NodeId id = add_word(long_word(letters, length, random), where);
    const auto span = [&]() -> SpanText& { return doc.edit(id).spans[0].text; };
    const std::size_t broken_before = engine.work().table_lines_broken_again;
    // The start of the character at that share of the text, which holds letters of two bytes.
    const auto place_at = [&](double share) {
        const auto at = static_cast<std::size_t>(share * static_cast<double>(span().size()));
        return at < span().size() ? span().character_start(at) : at;
    };
    const auto look = [&](const std::string& step) {
        SCOPED_TRACE(step);
        expect_as_broken_whole(0, 400);
        const double bottom = result.height;
        for (const double top : {bottom / 2, bottom - 300})
            expect_as_broken_whole(std::max(0.0, top), 400);
    };
    look("opened");
    std::vector<Document> done;
    for (const auto& [name, place] :
         {std::pair{"end", 1.0}, std::pair{"middle", 0.5}, std::pair{"start", 0.0}}) {
        for (int letter = 0; letter < 3; ++letter) {
            const std::size_t at = place_at(place);
            done.push_back(doc);
            span().insert(at, letter == 1 ? "\u00e9" : "q");
            look(std::string("a letter at the ") + name);
        }
        for (int backspace = 0; backspace < 2; ++backspace) {
            const std::size_t at = place_at(place);
            const std::size_t from = span().character_start(at == 0 ? 0 : at - 1);
            done.push_back(doc);
            span().erase(from, span().character_end(from + 1) - from);
            look(std::string("Backspace at the ") + name);
        }
    }
    // Where a line of it begins, the line before takes more or fewer letters as the first of it changes.
    for (const auto& [name, change] :
         {std::pair{"Backspace of a line's first letter", 0}, std::pair{"a letter before a line's first", 1},
          std::pair{"Backspace of the letter before a line", 2}}) {
        std::vector<LineStart> starts = every_line_start(result);
        std::erase_if(starts, [&](const LineStart& start) { return start.node != id || start.offset == 0; });
        ASSERT_FALSE(starts.empty());
        const std::size_t at = span().byte_offset(starts[starts.size() / 2].offset);
        done.push_back(doc);
        if (change == 0)
            span().erase(at, span().character_end(at + 1) - at);
        else if (change == 1)
            span().insert(at, "m");
        else
            span().erase(span().character_start(at - 1), at - span().character_start(at - 1));
        look(name);
    }
    std::vector<Document> undone;
    for (int step = 0; step < 4; ++step) {
        undone.push_back(doc);
        doc = done.back();
        done.pop_back();
        look("undone");
    }
    for (int step = 0; step < 4; ++step) {
        doc = undone.back();
        undone.pop_back();
        look("done again");
    }
    // The lines after each edit of a paragraph of characters alike, or of a text that repeats, are those
    // before it, moved, rather than broken again down to its end: fewer in all than the word has.
    if ((letters == WordLetters::Cjk || period_of(letters)) && where == WordPlace::Paragraph) {
        const std::size_t lines = every_line_start(result).size();
        EXPECT_LT(engine.work().table_lines_broken_again - broken_before, lines);
    }
}

TEST_F(Viewport, KeepsTheStretchThatATextRepeatsKnownPastEachLetterTypedAtItsStart)
{
    // Letters typed at the start of a few characters again and again move every line after them; past the
    // edit the lines are the earlier ones moved, as the text there repeats a short period. The stretch that
    // repeats stays known past each letter, moved on, whether its lines were taken so or met the earlier
    // ones first: otherwise the next letter reads the text through again to find where the period ends.
    request.height_hints = nullptr;
    for (const std::string_view period : {"word\u200b", "abc", "some words "}) {
        SCOPED_TRACE(std::string(period));
        std::string text;
        while (text.size() < 300'000)
            text += period;
        const NodeId id = add(root, Paragraph, text);
        expect_as_broken_whole(0, 400);
        const std::size_t searched = engine.work().texts_searched_for_periods;
        for (int letter = 0; letter < 9; ++letter) {
            doc.edit(id).spans[0].text.insert(0, letter % 3 == 1 ? "\u00e9" : "x");
            expect_as_broken_whole(0, 400);
        }
        EXPECT_EQ(engine.work().texts_searched_for_periods, searched);
        doc.edit(root).children.clear();
    }
}

TEST_F(Viewport, ReadsALongStyledRunBesideALinkForWrittenAddressesOnlyWhereItsTextMayHoldOne)
{
    // A link beside a long emphasis makes the paragraph one whose runs may write the addresses of pictures;
    // the emphasis holds no "://". A letter in it is broken again around the edit, and the run is searched
    // whole again only once the letters have written the mark, and then whenever it is there.
    request.height_hints = nullptr;
    std::string words;
    while (words.size() < 300'000)
        words += "some words of a long emphasis ";
    const NodeId id = add(root, Paragraph, " some ");
    InlineSpan link{.kind = InlineKind::Link, .text = "words"};
    link.set_href("https://example.org/");
    doc.edit(id).spans.push_back(link);
    doc.append_text(id, " and ");
    doc.append_text(id, "code", InlineKind::Code);
    doc.append_text(id, words, InlineKind::Em);
    doc.append_text(id, " some ");
    constexpr std::size_t kEmphasis = 4;
    expect_as_broken_whole(0, 400);
    const std::string address = "https://example.org/picture.png ";
    const std::size_t at = words.size() / 2;
    const std::size_t mark_ends = address.find("://") + 3;
    std::size_t before_address = 0;
    for (std::size_t letter = 0; letter < address.size() + 2; ++letter) {
        const std::size_t searched = engine.work().long_texts_searched_for_addresses;
        std::string what;
        SpanText& text = doc.edit(id).spans[kEmphasis].text;
        if (letter < address.size()) {
            text.insert(at + letter, address.substr(letter, 1));
            what = "typed to " + address.substr(0, letter + 1);
        } else {
            // A letter far from the mark, and then the mark's colon taken out.
            text.insert(words.size() / 4, "q");
            ++before_address;
            what = "a letter before the mark";
            if (letter > address.size()) {
                text.erase(at + before_address + address.find(':'), 1);
                what = "the colon taken out";
            }
        }
        SCOPED_TRACE(what);
        expect_as_broken_whole(0, 400);
        const std::size_t read = engine.work().long_texts_searched_for_addresses - searched;
        if (letter + 1 < mark_ends)
            EXPECT_EQ(read, 0u);
        else
            EXPECT_GT(read, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, ViewportOfLongWords,
    testing::Values(std::tuple{std::size_t{1500}, WordPlace::Paragraph, WordLetters::Latin},
                    std::tuple{std::size_t{1500}, WordPlace::LastCell, WordLetters::Latin},
                    std::tuple{std::size_t{1500}, WordPlace::AmongRows, WordLetters::Latin},
                    std::tuple{std::size_t{40'000}, WordPlace::Paragraph, WordLetters::Latin},
                    std::tuple{std::size_t{40'000}, WordPlace::LastCell, WordLetters::Latin},
                    std::tuple{std::size_t{40'000}, WordPlace::HeadCell, WordLetters::Latin},
                    std::tuple{std::size_t{40'000}, WordPlace::AmongRows, WordLetters::Latin},
                    std::tuple{std::size_t{100'000}, WordPlace::Paragraph, WordLetters::Latin},
                    std::tuple{std::size_t{100'000}, WordPlace::LastCell, WordLetters::Latin},
                    std::tuple{std::size_t{100'000}, WordPlace::HeadCell, WordLetters::Latin},
                    std::tuple{std::size_t{300'000}, WordPlace::LastCell, WordLetters::Latin},
                    std::tuple{std::size_t{300'000}, WordPlace::Paragraph, WordLetters::Latin},
                    std::tuple{std::size_t{40'000}, WordPlace::Paragraph, WordLetters::Roomless},
                    std::tuple{std::size_t{40'000}, WordPlace::LastCell, WordLetters::Roomless},
                    std::tuple{std::size_t{40'000}, WordPlace::AmongRows, WordLetters::Roomless},
                    std::tuple{std::size_t{100'000}, WordPlace::Heading, WordLetters::Roomless},
                    std::tuple{std::size_t{100'000}, WordPlace::ListItem, WordLetters::Roomless},
                    std::tuple{std::size_t{100'000}, WordPlace::Quote, WordLetters::Roomless},
                    std::tuple{std::size_t{100'000}, WordPlace::Paragraph, WordLetters::Cjk},
                    std::tuple{std::size_t{40'000}, WordPlace::HeadCell, WordLetters::Cjk},
                    std::tuple{std::size_t{100'000}, WordPlace::Paragraph, WordLetters::CjkAmongLatin},
                    std::tuple{std::size_t{100'000}, WordPlace::Quote, WordLetters::CjkAmongLatin},
                    std::tuple{std::size_t{100'000}, WordPlace::Paragraph, WordLetters::Thai},
                    std::tuple{std::size_t{40'000}, WordPlace::LastCell, WordLetters::Thai},
                    std::tuple{std::size_t{100'000}, WordPlace::Paragraph, WordLetters::RepeatedLetters},
                    std::tuple{std::size_t{30'000}, WordPlace::Paragraph, WordLetters::RepeatedLetters},
                    std::tuple{std::size_t{100'000}, WordPlace::Paragraph, WordLetters::RepeatedAccents},
                    std::tuple{std::size_t{100'000}, WordPlace::Paragraph, WordLetters::RepeatedWords},
                    std::tuple{std::size_t{40'000}, WordPlace::LastCell, WordLetters::RepeatedLetters},
                    std::tuple{std::size_t{40'000}, WordPlace::Quote, WordLetters::RepeatedWords},
                    std::tuple{std::size_t{100'000}, WordPlace::Paragraph,
                               WordLetters::RepeatedAmongRoomless}));

TEST_F(Viewport, GivesBackTheCaretThatIsHitAtItsOwnPosition)
{
    add_every_block(doc, root);
    lay_out(700);
    for (NodeId id : text_nodes(doc, root)) {
        for (const PositionedGlyph& glyph : glyphs(id)) {
            const Caret caret{id, glyph.span, glyph.offset};
            const CaretScreenPos at = caret_screen_pos(result, caret, 0, 16);
            const auto hit = hit_test(result, at.x + 0.1, at.y - 6, 0);
            ASSERT_TRUE(hit);
            // The end of one span and the start of the next are one place.
            const CaretScreenPos again = caret_screen_pos(result, *hit, 0, 16);
            ASSERT_TRUE(*hit == caret ||
                        (hit->node == id && hit->span + 1 == caret.span && std::abs(again.x - at.x) < 4))
                << "node " << id << " offset " << caret.offset << " gave " << hit->offset;
        }
    }
}

// Paragraphs of stretches of runs that repeat, of every kind a paragraph of many runs holds: formulas of one
// width and of growing widths between spaces, formulas with words between them, display formulas between
// words, and styled words; each stretch after words or a run of another kind. Edits just before a stretch's
// first run, at it and a run or a period into it, at every width from narrow to wide: every line after
// stands where a whole breaking puts it, and after the edit is taken back. Among them, a letter in the
// first styled word of a stretch, cut to fit a narrow line, after which a line began at the stretch's first
// run as the earlier line at its depth did, but not where that one had.
class ViewportAtAStretchsStart : public Viewport, public testing::WithParamInterface<int> {
protected:
    using Runs = std::vector<InlineSpan>;

    /// One stretch of `count` periods of kind `kind`.
    static Runs stretch(int kind, std::size_t count, std::size_t& number)
    {
        const InlineSpan space{.text = " "};
        Runs runs;
        for (std::size_t at = 0; at < count; ++at, ++number) {
            switch (kind) {
            case 0: runs.insert(runs.end(), {inline_math("x", false), space}); break;
            case 1:
                runs.insert(runs.end(), {inline_math("x_{" + std::to_string(number) + "}", false), space});
                break;
            case 2:
                runs.insert(runs.end(),
                            {inline_math("x", false), space, InlineSpan{.kind = InlineKind::Em, .text = "so"},
                             InlineSpan{.text = " and "}});
                break;
            case 3: runs.insert(runs.end(), {inline_math("a", true), InlineSpan{.text = "a "}}); break;
            default:
                runs.insert(runs.end(), {InlineSpan{.kind = InlineKind::Strong, .text = "word"},
                                         InlineSpan{.text = " or "}});
                break;
            }
        }
        return runs;
    }

    std::mt19937 random;
};

TEST_P(ViewportAtAStretchsStart, BreaksEveryLineAsAWholeBreakingWould)
{
    random.seed(static_cast<unsigned>(GetParam()));
    request.height_hints = nullptr;
    const NodeId id = add(root, Paragraph, "");
    // A stretch of each kind, in a seeded order, after words of seeded length.
    Runs first;
    std::vector<std::size_t> starts;
    std::size_t number = 0;
    for (const int kind : {0, 1, 2, 3, 4}) {
        first.push_back(InlineSpan{.text = std::string(1 + random() % 9, 'w') + " words "});
        starts.push_back(first.size());
        const Runs runs = stretch((kind + GetParam()) % 5, 120 + random() % 120, number);
        first.insert(first.end(), runs.begin(), runs.end());
    }
    doc.edit(id).spans.assign(first.begin(), first.end());
    for (const double width : {33.0, 71.0, 128.0, 257.0, 700.0}) {
        expect_as_broken_whole(0, width);
        for (const std::size_t start : starts) {
            for (const std::ptrdiff_t near : {-2, -1, 0, 1, 2, 4}) {
                const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(start) + near;
                if (at < 0)
                    continue;
                const auto index = static_cast<std::size_t>(at);
                for (int change = 0; change < 3; ++change) {
                    Runs spans = first;
                    InlineSpan& span = spans[index];
                    std::string what;
                    if (change == 0 && span.kind == InlineKind::Math) {
                        span.set_src(span.src().str() + "y");
                        what = "a letter in a formula";
                    } else if (change == 0) {
                        span.text.insert(random() % (span.text.size() + 1), "a");
                        what = "a letter in a run";
                    } else if (change == 1) {
                        spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(index));
                        what = "a run taken out";
                    } else {
                        spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(index),
                                     InlineSpan{.text = "q "});
                        what = "a word put in";
                    }
                    SCOPED_TRACE(what + " at " + std::to_string(near) + " from the stretch's start at " +
                                 std::to_string(start) + ", width " + std::to_string(width));
                    doc.edit(id).spans.assign(spans.begin(), spans.end());
                    expect_as_broken_whole(0, width);
                    doc.edit(id).spans.assign(first.begin(), first.end());
                    expect_as_broken_whole(0, width);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ViewportAtAStretchsStart, testing::Range(0, 5));

}  // namespace
}  // namespace quorvel
