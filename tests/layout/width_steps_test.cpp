#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "document/node_building.h"
#include "engine_fixture.h"
#include "every_block.h"
#include "layout/glyph_index.h"

// A view whose width steps, alone or beside another, in a long document of chapters: what it shows after each
// step is what a whole layout at that width shows there, though the blocks out of its band are estimated
// rather than laid out at the new width; and once it is laid out as at rest, nothing estimated is left.

namespace quorvel {
namespace {

using enum NodeKind;

/// One view of the document: its hints, its band's top and its width.
struct View {
    HeightHints hints;
    double top = 0;
    double width = 700;
    LayoutResult layout;
};

class WidthSteps : public EngineFixture, public testing::WithParamInterface<std::uint32_t> {
protected:
    static constexpr double kViewHeight = 600;
    static constexpr double kMargin = 800;

    WidthSteps()
    {
        engine.settings = {.margin_fraction = 0.05, .justify = true, .auto_links = true};
        // As a view asks while its width steps.
        request.estimate_unmeasured = true;
        request.estimate_holders = true;
    }

    /// Chapters of sections as a reader makes them of headings, with prose, lists within lists, quotes,
    /// code, formulas, tables and pictures, and now and then a chapter of every kind of block.
    void write_chapters(std::uint32_t seed, int count)
    {
        std::mt19937 random(seed);
        const auto words = [&](int least, int most) {
            return repeated("word ",
                            least + static_cast<int>(random() % static_cast<unsigned>(most - least + 1)));
        };
        for (int number = 0; number < count; ++number) {
            if (number % 25 == 7) {
                add_every_block(doc, root);
                continue;
            }
            const NodeId chapter = add(root, Section);
            doc.edit(add(chapter, Heading, "Chapter " + std::to_string(number))).level = 1;
            for (int part = 0; part < 3; ++part) {
                const NodeId section = add(chapter, Section);
                doc.edit(add(section, Heading, "On " + words(1, 3))).level = 2;
                for (int block = 0; block < 6; ++block) {
                    switch (random() % 9) {
                    case 0: {
                        const NodeId list = add(section, List);
                        for (unsigned item = 0; item < 2 + random() % 3; ++item)
                            add(list, ListItem, words(3, 20));
                        add(add(add(list, ListItem, words(2, 6)), List), ListItem, words(3, 12));
                        break;
                    }
                    case 1: add(add(section, Quote), Paragraph, words(5, 60)); break;
                    case 2:
                        add(section, CodeBlock, "int sum = 0;\nfor (int i = 0; i < n; ++i)\n    sum += i;");
                        break;
                    case 3: {
                        const NodeId text = add(section, Paragraph, words(4, 30));
                        doc.append_span(text, inline_math("\\frac{1}{1+x^2}", false));
                        doc.append_text(text, words(4, 30));
                        break;
                    }
                    case 4: {
                        const NodeId table = add(section, Table);
                        for (int row = 0; row < 2; ++row) {
                            const NodeId cells = add(table, Row);
                            add(cells, Cell, words(1, 8));
                            add(cells, Cell, words(1, 8));
                        }
                        break;
                    }
                    case 5: {
                        const NodeId picture = add(add(section, Figure), Image);
                        doc.edit(picture).set_alt("A picture");
                        doc.edit(picture).set_src("missing.png");
                        break;
                    }
                    default: add(section, Paragraph, words(10, 90)); break;
                    }
                }
            }
        }
    }

    /// A flow of many small tables of a few shapes, with a paragraph now and then and a table that floats
    /// beside the text, as a file of records set as tables is.
    void write_tables(std::uint32_t seed, int count)
    {
        std::mt19937 random(seed);
        for (int number = 0; number < count; ++number) {
            if (number % 9 == 4)
                add(root, Paragraph, repeated("word ", 5 + static_cast<int>(random() % 60)));
            const NodeId table = add(root, Table);
            if (number % 40 == 17)
                doc.edit(table).set_float_side("right");
            const unsigned rows = 1 + random() % 3;
            const unsigned columns = 1 + random() % 3;
            for (unsigned row = 0; row < rows; ++row) {
                const NodeId cells = add(table, Row);
                for (unsigned column = 0; column < columns; ++column)
                    add(cells, Cell,
                        std::to_string(number) + " " +
                            repeated("cell ", 1 + static_cast<int>(random() % 12)));
            }
        }
    }

    void lay_out_view(View& view, std::uint32_t number)
    {
        request.width = view.width;
        request.height_hints = &view.hints;
        request.view = number;
        request.viewport = {view.top, view.top + kViewHeight, kMargin};
        engine.recycle(std::exchange(view.layout, engine.layout(doc, request)));
    }

    /// A word typed in the paragraph at the view's top, and the view laid out again.
    void type_at_top(View& view, std::uint32_t number)
    {
        const std::vector<std::uint32_t> seen =
            glyphs_in_band(view.layout, {view.top, view.top + kViewHeight});
        ASSERT_FALSE(seen.empty());
        const NodeId typed_in = view.layout.glyphs[seen.front()].node;
        if (!doc.get(typed_in).spans.empty()) {
            doc.edit(typed_in).spans.back().text += " more";
            lay_out_view(view, number);
        }
    }

    /// How many lines a layout broke: those set in glyphs, told by their blocks and baselines, and those
    /// whose starts it noted out of the band.
    static std::size_t lines_broken(const LayoutResult& layout)
    {
        std::set<std::pair<NodeId, double>> set;
        for (const PositionedGlyph& glyph : layout.glyphs)
            set.emplace(glyph.node, glyph.y);
        return layout.line_starts.size() + set.size();
    }

    /// The whole layout at a width, which measures every block.
    LayoutResult whole_at(double width)
    {
        LayoutRequest everything = request;
        everything.width = width;
        everything.viewport = {};
        everything.height_hints = nullptr;
        everything.view = 7;
        return engine.layout(doc, everything);
    }

    /// Checks that the view shows what the whole layout shows, from where the text at its top stands there:
    /// what lies above may be estimated, so the two may stand apart by a distance, but by one alone.
    void expect_shown_as_in(const View& view, const LayoutResult& whole)
    {
        const LayoutResult& layout = view.layout;
        const std::vector<std::uint32_t> seen = glyphs_in_band(layout, {view.top, view.top + kViewHeight});
        // The first glyph of the text in view, which a marker or a rule of no block of its own is not.
        const auto of_text = std::ranges::find_if(
            seen, [&](std::uint32_t number) { return layout.glyphs[number].node != kNoNode; });
        ASSERT_NE(of_text, seen.end());
        const PositionedGlyph& first = layout.glyphs[*of_text];
        const auto found = std::ranges::find_if(whole.glyphs, [&](const PositionedGlyph& glyph) {
            return std::tie(glyph.node, glyph.span, glyph.offset, glyph.code_point) ==
                   std::tie(first.node, first.span, first.offset, first.code_point);
        });
        ASSERT_NE(found, whole.glyphs.end());
        const double apart = found->y - first.y;
        const std::vector<std::uint32_t> expected =
            glyphs_in_band(whole, {view.top + apart, view.top + apart + kViewHeight});
        ASSERT_EQ(seen.size(), expected.size()) << "at " << view.top << ", " << view.width << " wide";
        for (std::size_t i = 0; i < seen.size(); ++i) {
            const PositionedGlyph& a = layout.glyphs[seen[i]];
            const PositionedGlyph& b = whole.glyphs[expected[i]];
            ASSERT_EQ(std::tie(a.code_point, a.node, a.span, a.offset, a.x, a.color),
                      std::tie(b.code_point, b.node, b.span, b.offset, b.x, b.color))
                << i << " at " << view.top << ", " << view.width << " wide";
            ASSERT_NEAR(a.y + apart, b.y, 0.05) << i << " at " << view.top;
            ASSERT_EQ(a.link ? layout.links[a.link - 1] : "", b.link ? whole.links[b.link - 1] : "");
        }
    }

    /// Lays the view out as it is once input pauses, measuring what its layouts while it changed estimated a
    /// share at a time, with a letter typed in sight now and then between the shares, as a view's layouts
    /// meanwhile estimate; checks that each share shows what the whole shows and breaks few of its lines,
    /// and that once the last says that nothing is left to settle, the view's layouts lay out as the whole
    /// does.
    void expect_settled(View& view, std::uint32_t number, std::mt19937& random)
    {
        constexpr std::size_t kBlocksAtOnce = 150;
        constexpr int kMostShares = 200;
        int shares = 0;
        for (bool settling = true; settling && shares < kMostShares; ++shares) {
            request.estimate_holders = false;
            request.measure_blocks = kBlocksAtOnce;
            lay_out_view(view, number);
            request.estimate_holders = true;
            request.measure_blocks = 0;
            settling = view.layout.settles_later;
            const std::size_t lines = lines_broken(view.layout);
            if (random() % 3 == 0)
                type_at_top(view, number);
            const LayoutResult whole = whole_at(view.width);
            EXPECT_LT(lines, lines_broken(whole) / 4) << "share " << shares;
            expect_shown_as_in(view, whole);
            if (HasFatalFailure())
                return;
        }
        // Else the shares would not have been tried.
        EXPECT_GT(shares, 3);
        EXPECT_FALSE(view.layout.settles_later);
        const LayoutResult whole = whole_at(view.width);
        for (const double top : {view.top, 0.0, view.layout.height / 3, view.layout.height - kViewHeight}) {
            view.top = top;
            lay_out_view(view, number);
            EXPECT_FALSE(view.layout.settles_later);
            ASSERT_NEAR(view.layout.height, whole.height, 0.05) << view.width << " wide";
            expect_shown_as_in(view, whole);
            if (HasFatalFailure())
                return;
        }
    }

    /// Steps the width of one view, or of two side by side, by a few pixels either way, with a letter typed
    /// in sight now and then; checks that after each step the views show what the whole layouts show, and
    /// that the steps lay out few of the lines of the document and measure few of its cells; at rest, that
    /// each view lays out as the whole does.
    void step_and_settle(std::uint32_t seed)
    {
        std::mt19937 random(seed);
        const bool split = seed % 2 == 0;
        std::vector<View> views(split ? 2 : 1);
        for (std::size_t number = 0; number < views.size(); ++number) {
            View& view = views[number];
            view.width = split ? 520 : 760;
            lay_out_view(view, static_cast<std::uint32_t>(number));
            // Near the top, as the blocks above the band are laid out at a new width: only those below it are
            // estimated.
            view.top = std::floor(view.layout.height * (0.02 + 0.1 * static_cast<double>(number)));
            // The view settles at its first width, as one that has been read for a while has.
            lay_out_view(view, static_cast<std::uint32_t>(number));
            lay_out_view(view, static_cast<std::uint32_t>(number));
        }
        const std::size_t whole_cells = cells_measured_by([&] { whole_at(views[0].width); });
        const std::size_t whole_lines = lines_broken(whole_at(views[0].width));
        for (int step = 0; step < 12; ++step) {
            for (std::size_t number = 0; number < views.size(); ++number) {
                View& view = views[number];
                view.width += static_cast<double>(static_cast<int>(random() % 41) - 20);
                const std::size_t cells =
                    cells_measured_by([&] { lay_out_view(view, static_cast<std::uint32_t>(number)); });
                // The band's blocks and those above are laid out at the new width, and those below it are
                // not.
                EXPECT_LE(cells, whole_cells / 4) << "step " << step;
                EXPECT_LT(lines_broken(view.layout), whole_lines / 4) << "step " << step;
                EXPECT_TRUE(view.layout.settles_later);
                if (step % 4 == 3)
                    type_at_top(view, static_cast<std::uint32_t>(number));
                expect_shown_as_in(view, whole_at(view.width));
                if (HasFatalFailure())
                    return;
            }
        }
        for (std::size_t number = 0; number < views.size(); ++number) {
            expect_settled(views[number], static_cast<std::uint32_t>(number), random);
            if (HasFatalFailure())
                return;
        }
    }

    /// How many cells of tables a piece of work laid out alone to measure them.
    template <typename Work>
    std::size_t cells_measured_by(Work work)
    {
        const std::size_t before = engine.work().cells_measured;
        work();
        return engine.work().cells_measured - before;
    }
};

// The width of one view, or of two side by side, steps by a few pixels either way, with a letter typed in
// sight now and then; after each step the views show what the whole layouts show, and the steps lay out few
// of the lines of the document; at rest, each view lays out as the whole does.
TEST_P(WidthSteps, AViewShowsWhatTheWholeShowsAfterEachStepAndSettlesToIt)
{
    // More chapters than a long flow needs, so that the root is stepped over in runs and parts of them.
    write_chapters(GetParam(), 150);
    step_and_settle(GetParam());
}

// The same in a flow of many small tables: a step plans the tables in sight and above them, and estimates
// those below by the text of their cells until the view settles.
TEST_P(WidthSteps, AViewAmongManyTablesShowsWhatTheWholeShowsAfterEachStepAndSettlesToIt)
{
    write_tables(GetParam(), 1'500);
    step_and_settle(GetParam());
}

// A layout reads the text of a few blocks of each kind to learn from, not the whole text of the quotes and
// sections that hold its band, at each letter: neither a floating window's of a long thread, which estimates
// no block that holds others, nor a view's, which does.
TEST_F(WidthSteps, ALayoutReadsFewBlocksToLearnFromAtEachLetter)
{
    // The messages of a thread, in a section within a quote.
    const NodeId holder = add(add(root, Quote), Section);
    for (int message = 0; message < 20'000; ++message)
        add(holder, Paragraph, "A reply of a few words, number " + std::to_string(message) + ".");
    for (const bool holders : {false, true}) {
        request.estimate_holders = holders;
        View view;
        lay_out_view(view, 0);
        view.top = std::floor(view.layout.height / 2);
        lay_out_view(view, 0);
        for (int letter = 0; letter < 3; ++letter) {
            const std::vector<std::uint32_t> seen =
                glyphs_in_band(view.layout, {view.top, view.top + kViewHeight});
            ASSERT_FALSE(seen.empty());
            doc.edit(view.layout.glyphs[seen.front()].node).spans.back().text += "a";
            const std::size_t read = engine.work().blocks_read_for_estimates;
            lay_out_view(view, 0);
            EXPECT_LT(engine.work().blocks_read_for_estimates - read, 5'000u)
                << (holders ? "holders estimated" : "holders measured") << ", letter " << letter;
        }
    }
}

// Odd seeds step one view, even ones two side by side.
INSTANTIATE_TEST_SUITE_P(Seeds, WidthSteps, testing::Values(1u, 2u, 3u, 4u));

}  // namespace
}  // namespace quorvel
