#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "layout/tables/narrowest_widths.h"
#include "support/heap_figures.h"

namespace quorvel::flow {
namespace {

// A width that the fonts' advances add up to, in 64ths of a pixel.
float in_units(std::uint32_t units)
{
    return static_cast<float>(units) / 64;
}

TEST(NarrowestWidths, ReadBackEveryWidthKeptInAnyOrderWhetherTheUnitsHoldItOrNot)
{
    // Widths the units hold, and widths they cannot: too fine, too wide, below none, or just at their end.
    // A cell to be measured is told as -1, which they hold.
    const std::vector<float> awkward = {0.1f,          1100.5f,       1023.99f, -3.0f,
                                        65535.0f / 64, 65534.0f / 64, 7.0f / 3};
    std::mt19937 random(72);
    // The first awkward width: among those told, or kept late, or none at all.
    constexpr std::size_t kLate = 1'000'000;
    constexpr std::size_t kNever = 2'000'000;
    for (const std::size_t first_awkward : {std::size_t{0}, std::size_t{500}, kLate, kNever}) {
        constexpr std::size_t kCells = 1000;
        std::vector<float> told(kCells);
        for (float& width : told)
            width = random() % 10 == 0 ? -1.0f : in_units(random() % 65'534);
        if (first_awkward < kCells)
            told[first_awkward] = awkward[random() % awkward.size()];
        std::vector<float> expected = told;
        NarrowestWidths widths;
        NarrowestWidths as_told;
        for (const float width : told)
            as_told.tell(width);
        ASSERT_EQ(as_told.told(), kCells);
        for (std::size_t cell = 0; cell < kCells; ++cell)
            ASSERT_EQ(as_told.of(cell), expected[cell]) << cell;
        widths.expect(kCells, true, std::move(as_told));
        for (std::size_t cell = 0; cell < kCells; ++cell) {
            ASSERT_EQ(widths.of(cell), expected[cell]) << cell;
        }
        for (int step = 0; step < 4000; ++step) {
            const std::size_t cell = random() % kCells;
            const bool odd = first_awkward == kLate && step == 2000;
            const float width = odd ? awkward[random() % awkward.size()] : in_units(random() % 65'534);
            widths.keep(cell, width);
            expected[cell] = width;
            if (step % 97 != 0 && !odd)
                continue;
            for (std::size_t each = 0; each < kCells; ++each)
                ASSERT_EQ(widths.of(each), expected[each]) << "step " << step << ", cell " << each;
        }
        EXPECT_EQ(widths.of(kCells), 0);
    }
    // Where few cells break a line, those few are kept alone.
    NarrowestWidths few;
    few.expect(1000, false);
    few.keep(17, 0.1f);
    EXPECT_EQ(few.of(17), 0.1f);
    EXPECT_EQ(few.of(18), 0);
}

/// Also while the natural measures tell them, and where some cells are to be measured, as those of a cell
/// that is not one line of its own text are.
TEST(NarrowestWidths, HoldTwoBytesACellWhereEveryWidthIsWholeUnits)
{
    if (!test::allocator_tells())
        GTEST_SKIP() << "the allocator here does not tell what it holds";
    // A million cells of a tall table, as the natural measures tell their widths, which are given over.
    constexpr std::size_t kCells = 1'000'000;
    const auto told_of = [](std::size_t cell) {
        return cell % 100 == 7 ? -1.0f : in_units(static_cast<std::uint32_t>(cell * 37 % 9000));
    };
    const std::size_t before = test::allocated();
    NarrowestWidths widths;
    {
        NarrowestWidths told;
        told.reserve_told(kCells);
        for (std::size_t cell = 0; cell < kCells; ++cell)
            told.tell(told_of(cell));
        EXPECT_LE(static_cast<double>(test::allocated() - before) / kCells, 2.1);
        widths.expect(kCells, true, std::move(told));
    }
    const double per_cell = static_cast<double>(test::allocated() - before) / kCells;
    EXPECT_LE(per_cell, 2.1) << per_cell;
    for (const std::size_t cell : {std::size_t{7}, std::size_t{8}, kCells - 1})
        EXPECT_EQ(widths.of(cell), told_of(cell)) << cell;
}

}  // namespace
}  // namespace quorvel::flow
