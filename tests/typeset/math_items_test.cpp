#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "typeset/math/math_items.h"

namespace quorvel {
namespace {

/// Items as a formula sets them: rows of glyphs that share a baseline and a scale, scripts, rules, and
/// now and then a glyph past what sixteen bits number or a form of its own, as a tall matrix's rows are.
std::vector<MathItem> seeded_items(std::uint32_t seed, std::size_t count, std::size_t distinct_rows)
{
    std::mt19937 random(seed);
    std::vector<MathItem> items;
    float x = 0;
    for (std::size_t at = 0; at < count; ++at) {
        const std::uint32_t n = random();
        x += static_cast<float>(n % 97) / 64;
        const auto row = static_cast<float>(n / 97 % distinct_rows) * 1.25f;
        if (n % 13 == 0)
            items.push_back({.kind = MathItem::Kind::Rule,
                             .x = x,
                             .y = row + 0.25f,
                             .width = static_cast<float>(n % 7) / 3,
                             .height = 0.04f});
        else
            items.push_back({.glyph = n % 211 == 0 ? 70'000 + n % 50 : n % 3000,
                             .x = x,
                             .y = n % 5 == 0 ? row - 0.3f : row,
                             .size = n % 5 == 0 ? 0.7f : 1.0f});
    }
    return items;
}

TEST(MathItems, ReadBackEveryItemAsItWasSet)
{
    // Few forms, as a long row's; more than sixteen bits number, as a formula of very many rows'; and
    // items put in one at a time after the room was made snug.
    for (const auto& [seed, count, rows] :
         {std::tuple{1u, 5000u, 3u}, std::tuple{2u, 300'000u, 100'000u}, std::tuple{3u, 200u, 1u}}) {
        const std::vector<MathItem> set = seeded_items(seed, count, rows);
        MathItems kept(set);
        ASSERT_EQ(kept.size(), set.size());
        for (std::size_t at = 0; at < set.size(); ++at)
            ASSERT_EQ(kept[at], set[at]) << "seed " << seed << " at " << at;
        std::size_t read = 0;
        for (const MathItem item : kept)
            ASSERT_EQ(item, set[read++]);
        const MathItem more{.kind = MathItem::Kind::Rule, .x = -1, .y = 2, .width = 3, .height = 4};
        kept.push_back(more);
        kept.push_back(set.front());
        EXPECT_EQ(kept[set.size()], more);
        EXPECT_EQ(kept.back(), set.front());
        EXPECT_THROW(kept.at(kept.size()), std::out_of_range);
    }
}

TEST(MathItems, KeepALongRowInAThirdOfTheRoomOfWholeItems)
{
    const std::vector<MathItem> set = seeded_items(4, 100'000, 4);
    const MathItems kept(set);
    EXPECT_LT(kept.allocated_bytes(), set.size() * sizeof(MathItem) / 3);
}

}  // namespace
}  // namespace quorvel
