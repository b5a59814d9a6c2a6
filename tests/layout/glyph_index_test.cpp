#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "layout/glyph_index.h"
#include "typeset/math/math_layout.h"

namespace quorvel {
namespace {

/// Glyphs on a few lines, of a few nodes, some of links and some of references to notes, so that the runs of
/// the index end wherever an edit may begin or end.
class MadeUpGlyphs {
public:
    explicit MadeUpGlyphs(std::uint32_t seed) : random_(seed) {}

    std::vector<PositionedGlyph> some(std::size_t count)
    {
        std::vector<PositionedGlyph> glyphs;
        for (std::size_t i = 0; i < count; ++i)
            glyphs.push_back(next());
        return glyphs;
    }

    /// Mostly one like the glyph before, so that an edit may join the runs on either side of it.
    PositionedGlyph next()
    {
        if (chance(5))
            baseline_ += chance(8) ? -20.0 : 20.0;
        if (chance(4))
            node_ = 1 + pick(3);
        if (chance(3))
            kind_ = std::array{InlineKind::Text, InlineKind::Link, InlineKind::FootnoteRef}[pick(3)];
        return {.code_point = U'a' + pick(3),
                .x = static_cast<float>(pick(4)),
                .y = baseline_,
                .node = node_,
                .kind = kind_};
    }

    std::uint32_t pick(std::uint32_t count)
    {
        return std::uniform_int_distribution<std::uint32_t>(0, count - 1)(random_);
    }
    bool chance(std::uint32_t one_in) { return pick(one_in) == 0; }

private:
    std::mt19937 random_;
    double baseline_ = 100;
    std::uint32_t node_ = 1;
    InlineKind kind_ = InlineKind::Text;
};

TEST(GlyphIndex, TakenOverFromAnEarlierLayoutIsTheIndexMadeAfresh)
{
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        MadeUpGlyphs made(seed);
        LayoutResult earlier;
        earlier.generation = 1;
        earlier.glyphs = made.some(made.pick(40));
        index_glyphs(earlier);

        // Some glyphs anywhere give way to others, or to none; some seeds change nothing at all.
        LayoutResult now;
        now.generation = 2;
        now.glyphs = earlier.glyphs;
        const std::uint32_t from = made.pick(static_cast<std::uint32_t>(now.glyphs.size()) + 1);
        const std::uint32_t to = from + made.pick(static_cast<std::uint32_t>(now.glyphs.size()) - from + 1);
        const std::vector<PositionedGlyph> others = made.some(made.pick(4));
        now.glyphs.erase(now.glyphs.begin() + from, now.glyphs.begin() + to);
        now.glyphs.insert(now.glyphs.begin() + from, others.begin(), others.end());
        // Now and then the edit put a run in or took one out before the glyphs after it, which are then of
        // runs numbered otherwise, though they draw as they did; now and then one of those draws otherwise.
        const std::size_t after = from + others.size();
        const bool renumbered = made.chance(2);
        if (renumbered)
            for (std::size_t number = after; number < now.glyphs.size(); ++number) {
                now.glyphs[number].span += 2;
                now.glyphs[number].offset += made.pick(3);
            }
        const std::size_t redrawn =
            after + made.pick(static_cast<std::uint32_t>(now.glyphs.size() - after) + 1);
        if (renumbered && made.chance(3) && redrawn < now.glyphs.size())
            now.glyphs[redrawn].x += 1;
        note_kinship(now, earlier);
        index_glyphs(now, &earlier);

        LayoutResult fresh;
        fresh.glyphs = now.glyphs;
        index_glyphs(fresh);
        ASSERT_EQ(now.kinship.earlier, 1u) << "seed " << seed;
        const std::size_t both = std::min(now.glyphs.size(), earlier.glyphs.size());
        const GlyphKinship& kin = now.kinship;
        ASSERT_LE(kin.head + kin.tail, both) << "seed " << seed;
        // The glyphs noted as drawing alike are those that do, but for their runs' numbers and places, and
        // all those past the edit that only stand for runs numbered otherwise are among them.
        ASSERT_LE(kin.drawn_head + kin.drawn_tail, both) << "seed " << seed;
        ASSERT_GE(kin.drawn_head, kin.head) << "seed " << seed;
        ASSERT_GE(kin.drawn_tail, kin.tail) << "seed " << seed;
        const auto drawn_as = [](PositionedGlyph glyph, const PositionedGlyph& was) {
            glyph.span = was.span;
            glyph.offset = was.offset;
            return std::memcmp(&glyph, &was, sizeof glyph) == 0;
        };
        for (std::size_t number = 0; number < kin.drawn_head; ++number)
            ASSERT_TRUE(drawn_as(now.glyphs[number], earlier.glyphs[number])) << "seed " << seed;
        for (std::size_t from_end = 1; from_end <= kin.drawn_tail; ++from_end)
            ASSERT_TRUE(drawn_as(now.glyphs[now.glyphs.size() - from_end],
                                 earlier.glyphs[earlier.glyphs.size() - from_end]))
                << "seed " << seed;
        const std::size_t alike_after =
            redrawn < now.glyphs.size() && now.glyphs[redrawn].x != earlier.glyphs[redrawn - after + to].x
                ? now.glyphs.size() - 1 - redrawn
                : now.glyphs.size() - after;
        ASSERT_GE(kin.drawn_tail, std::min(alike_after, both - kin.drawn_head)) << "seed " << seed;
        ASSERT_EQ(now.lines, fresh.lines) << "seed " << seed;
        ASSERT_EQ(now.node_runs, fresh.node_runs) << "seed " << seed;
        ASSERT_EQ(now.link_runs, fresh.link_runs) << "seed " << seed;
        ASSERT_EQ(now.footnote_ref_runs, fresh.footnote_ref_runs) << "seed " << seed;
        ASSERT_EQ(places_footnote_refs(now), !fresh.footnote_ref_runs.empty()) << "seed " << seed;
        ASSERT_EQ(now.glyph_order, fresh.glyph_order) << "seed " << seed;
    }
}

/// The runs of glyphs, read one glyph at a time: a new one begins wherever `same` fails against the run's
/// first glyph, or a glyph that `counts` does not comes between.
template <typename Counts, typename Same>
std::vector<GlyphRun> runs_by_definition(const std::vector<PositionedGlyph>& glyphs, Counts counts, Same same)
{
    std::vector<GlyphRun> runs;
    for (std::uint32_t number = 0; number < glyphs.size(); ++number) {
        if (!counts(glyphs[number]))
            continue;
        if (!runs.empty() && runs.back().end == number && same(glyphs[runs.back().first], glyphs[number]))
            ++runs.back().end;
        else
            runs.push_back({glyphs[number].node, number, number + 1});
    }
    return runs;
}

TEST(GlyphIndex, RunsEndWhereTheBaselineTheNodeOrTheLinkChangesInWhateverRoomTheyAreWritten)
{
    const auto every = [](const PositionedGlyph&) { return true; };
    const auto of_kind = [](InlineKind kind) {
        return [kind](const PositionedGlyph& glyph) { return glyph.kind == kind; };
    };
    const auto any = [](const auto&, const auto&) { return true; };
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        MadeUpGlyphs made(seed);
        LayoutResult layout;
        layout.glyphs = made.some(made.pick(60));
        // Room left by another layout, as a recycled one leaves it: none, too little, or enough for all.
        const std::vector<GlyphRun> room = std::array<std::vector<GlyphRun>, 3>{
            {{}, {{7, 0, 3}, {8, 3, 9}}, std::vector<GlyphRun>(64)}}[seed % 3];
        layout.lines = layout.node_runs = layout.link_runs = layout.footnote_ref_runs = room;
        index_glyphs(layout);
        EXPECT_EQ(layout.lines, runs_by_definition(layout.glyphs, every,
                                                   [](const auto& a, const auto& b) { return a.y == b.y; }))
            << "seed " << seed;
        EXPECT_EQ(layout.node_runs,
                  runs_by_definition(layout.glyphs, every,
                                     [](const auto& a, const auto& b) { return a.node == b.node; }))
            << "seed " << seed;
        EXPECT_EQ(layout.link_runs, runs_by_definition(layout.glyphs, of_kind(InlineKind::Link), any))
            << "seed " << seed;
        EXPECT_EQ(layout.footnote_ref_runs,
                  runs_by_definition(layout.glyphs, of_kind(InlineKind::FootnoteRef), any))
            << "seed " << seed;
    }
}

/// The glyphs of a table's rows of `cells` cells, set cell after cell, each cell line after line: the lines
/// of one row's cells come one cell's after the other's, so that their baselines rise and fall again.
std::vector<PositionedGlyph> glyphs_of_cells(std::uint32_t seed, std::uint32_t cells)
{
    MadeUpGlyphs made(seed);
    std::vector<PositionedGlyph> glyphs;
    double row_top = 0;
    for (std::uint32_t row = 0; row < 30; ++row) {
        std::uint32_t tallest = 1;
        for (std::uint32_t cell = 0; cell < cells; ++cell) {
            const std::uint32_t lines = 1 + made.pick(4);
            tallest = std::max(tallest, lines);
            for (std::uint32_t line = 0; line < lines; ++line) {
                for (std::uint32_t glyph = made.pick(6) + 1; glyph > 0; --glyph)
                    glyphs.push_back({.code_point = U'a',
                                      .y = row_top + 20.0 * (line + 1),
                                      .node = cells * row + cell,
                                      .kind = made.chance(4) ? InlineKind::FootnoteRef : InlineKind::Text});
            }
        }
        row_top += 20.0 * tallest + 5;
    }
    return glyphs;
}

TEST(GlyphIndex, RunsOfATableSqueezedToACharacterALineTakeRoomForAboutAsManyAsThereAre)
{
    // Every glyph a line of its own, as in a row of thousands of cells squeezed to the page: room grown to
    // them by doubling would hold up to twice as many runs as there are, beside hundreds of thousands of
    // glyphs. Glyphs are added to a layout that had room for fewer, as a view's next layout does.
    constexpr std::uint32_t kCells = 20'000;
    constexpr std::uint32_t kLinesOfACell = 5;
    for (const std::size_t room : {std::size_t{0}, std::size_t{1'000}, std::size_t{70'000}}) {
        LayoutResult layout;
        for (std::uint32_t cell = 0; cell < kCells; ++cell)
            for (std::uint32_t line = 0; line < kLinesOfACell; ++line)
                layout.glyphs.push_back(
                    {.code_point = U'a', .y = 20.0 * (line + 1), .node = cell + 1, .offset = line});
        layout.lines.reserve(room);
        layout.node_runs.reserve(room);
        index_glyphs(layout);
        ASSERT_EQ(layout.lines.size(), layout.glyphs.size()) << room;
        ASSERT_EQ(layout.node_runs.size(), kCells) << room;
        for (const auto& [name, runs] : {std::pair{"lines", &layout.lines}, {"node runs", &layout.node_runs}})
            EXPECT_LE(runs->capacity(), std::max(room, runs->size() + runs->size() / 8))
                << name << ", " << room;
    }
}

/// Bands of no height, of a line or two, and of most of a table, each at steps of a few lines from `top`
/// down.
template <typename Check>
void for_bands_down(double top, Check check)
{
    for (const double height : {0.0, 20.0, 45.0, 300.0, 2000.0})
        for (int step = 0; step < 72; ++step)
            check(Band{top + 37 * step, top + 37 * step + height});
}

enum class Reading { Every, References };

/// The numbers of the glyphs whose baselines a band holds, of every kind or of references to notes alone,
/// read from every glyph.
std::vector<std::uint32_t> read_one_by_one(const LayoutResult& layout, Band band, Reading reading)
{
    std::vector<std::uint32_t> numbers;
    for (std::uint32_t number = 0; number < layout.glyphs.size(); ++number)
        if (band.holds(layout.glyphs[number].y) &&
            (reading == Reading::Every || layout.glyphs[number].kind == InlineKind::FootnoteRef))
            numbers.push_back(number);
    return numbers;
}

TEST(GlyphIndex, FindsTheGlyphsWhoseBaselinesABandHoldsInTheirOrderWhereverTheLinesGo)
{
    // Rows of a few cells, whose lines stand on nearly as many baselines as there are lines, and of many,
    // whose lines share a few baselines in each row.
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        const std::uint32_t cells = seed % 2 == 0 ? 3 : 40;
        LayoutResult layout;
        layout.glyphs = glyphs_of_cells(seed, cells);
        index_glyphs(layout);
        ASSERT_FALSE(layout.glyph_order.empty()) << "seed " << seed;
        // The order is of the glyphs by their baselines, those level with one another in their own order.
        std::vector<std::uint32_t> by_baseline(layout.glyphs.size());
        std::iota(by_baseline.begin(), by_baseline.end(), 0u);
        std::ranges::stable_sort(by_baseline, {},
                                 [&](std::uint32_t number) { return layout.glyphs[number].y; });
        ASSERT_EQ(layout.glyph_order, by_baseline) << "seed " << seed;
        // Bands of a line or two, whose numbers are sorted, up to bands of most of the table, read by line.
        for_bands_down(-30.0, [&](Band band) {
            ASSERT_EQ(glyphs_in_band(layout, band), read_one_by_one(layout, band, Reading::Every))
                << "seed " << seed << " top " << band.top;
        });
    }
}

TEST(GlyphIndex, FindsTheReferencesToNotesInABandAsAReadingOfEveryGlyphDoes)
{
    // A table's cells, whose glyphs come by cell rather than by baseline, and prose, whose lines go down.
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        LayoutResult layout;
        if (seed % 3 == 0) {
            layout.glyphs = MadeUpGlyphs(seed).some(400);
            std::ranges::stable_sort(layout.glyphs, {}, &PositionedGlyph::y);
        } else {
            layout.glyphs = glyphs_of_cells(seed, seed % 2 == 0 ? 3 : 40);
        }
        index_glyphs(layout);
        ASSERT_EQ(layout.glyph_order.empty(), seed % 3 == 0) << "seed " << seed;
        for_bands_down(-130.0, [&](Band band) {
            ASSERT_EQ(footnote_refs_in_band(layout, band), read_one_by_one(layout, band, Reading::References))
                << "seed " << seed << " top " << band.top;
        });
    }
}

TEST(GlyphIndex, TakesNothingOverFromALayoutItIsNoKinOf)
{
    MadeUpGlyphs made(7);
    LayoutResult earlier;
    earlier.generation = 1;
    earlier.glyphs = made.some(30);
    index_glyphs(earlier);

    LayoutResult now;
    now.glyphs = earlier.glyphs;
    now.glyphs[3].node = 9;
    now.kinship = {.earlier = 1, .head = 30, .tail = 0};  // As a stale note would claim.
    LayoutResult other = earlier;
    other.generation = 5;
    index_glyphs(now, &other);
    LayoutResult fresh;
    fresh.glyphs = now.glyphs;
    index_glyphs(fresh);
    EXPECT_EQ(now.node_runs, fresh.node_runs);
}

// Formulas down a page, in paragraphs whose baselines fall and in the cells of tables whose lines rise again
// at each cell, small ones and tall or deep ones whose baselines stand far outside a band they reach into:
// every formula that meets a band is among those the index gives.
TEST(FormulaIndex, GivesEveryFormulaThatMeetsABand)
{
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        std::mt19937 random(seed);
        const auto pick = [&](std::uint32_t below) { return static_cast<std::uint32_t>(random() % below); };
        const bool in_cells = seed % 3 == 0;
        LayoutResult layout;
        double baseline = 0;
        const std::size_t count = 1 + pick(300);
        for (std::size_t number = 0; number < count; ++number) {
            if (in_cells && pick(12) == 0)
                baseline -= 10.0 + pick(200);
            else if (pick(3) == 0)
                baseline += pick(40);
            auto box = std::make_shared<MathBox>();
            const bool tall = pick(15) == 0;
            box->width = 1.0F + static_cast<float>(pick(8));
            box->height = tall ? 2.0F + static_cast<float>(pick(30)) : 0.7F;
            box->depth = tall && pick(2) == 0 ? static_cast<float>(pick(30)) : 0.2F;
            layout.math.push_back({.y = baseline, .size = 8.0 + pick(24), .box = std::move(box)});
        }
        index_glyphs(layout);
        const auto meets = [](const PositionedMath& formula, Band band) {
            return formula.y - formula.size * formula.box->height <= band.bottom &&
                   formula.y + formula.size * formula.box->depth >= band.top;
        };
        for (int look = 0; look < 40; ++look) {
            const double top = -300.0 + pick(static_cast<std::uint32_t>(baseline) + 900);
            const Band band{top, top + pick(400)};
            const ListStretch near = formulas_near_band(layout, band);
            ASSERT_LE(near.first + near.count, layout.math.size()) << "seed " << seed;
            for (std::uint32_t number = 0; number < layout.math.size(); ++number) {
                if (!meets(layout.math[number], band))
                    continue;
                EXPECT_TRUE(number >= near.first && number < near.first + near.count)
                    << "seed " << seed << ", formula " << number << " meets " << band.top << " to "
                    << band.bottom << " outside the stretch " << near.first << " + " << near.count;
            }
        }
    }
}

}  // namespace
}  // namespace quorvel
