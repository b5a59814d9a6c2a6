#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "layout/glyph_index.h"

namespace quorvel {
namespace {

/// Glyphs on a few lines, of a few nodes, some of links, so that the runs of the index end wherever an edit
/// may begin or end.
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
            link_ = !link_;
        return {.code_point = U'a' + pick(3),
                .x = static_cast<float>(pick(4)),
                .y = baseline_,
                .node = node_,
                .kind = link_ ? InlineKind::Link : InlineKind::Text};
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
    bool link_ = false;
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
        note_kinship(now, earlier);
        index_glyphs(now, &earlier);

        LayoutResult fresh;
        fresh.glyphs = now.glyphs;
        index_glyphs(fresh);
        ASSERT_EQ(now.kinship.earlier, 1u) << "seed " << seed;
        ASSERT_LE(now.kinship.head + now.kinship.tail, std::min(now.glyphs.size(), earlier.glyphs.size()))
            << "seed " << seed;
        ASSERT_EQ(now.lines, fresh.lines) << "seed " << seed;
        ASSERT_EQ(now.node_runs, fresh.node_runs) << "seed " << seed;
        ASSERT_EQ(now.link_runs, fresh.link_runs) << "seed " << seed;
        ASSERT_EQ(now.glyph_order, fresh.glyph_order) << "seed " << seed;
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

}  // namespace
}  // namespace quorvel
