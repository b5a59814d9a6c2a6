#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layout/tables/width_counts.h"
#include "support/heap_figures.h"

namespace quorvel::flow {
namespace {

/// What the counts must answer: the widest width of each column whose count is not 0, counts kept in 32
/// bits.
class CountsByMap {
public:
    explicit CountsByMap(std::size_t columns) : columns_(columns) {}

    void count(std::size_t col, double width, int by)
    {
        if (col >= columns_.size())
            return;
        std::map<double, std::uint32_t>& counts = columns_[col];
        if ((counts[width] += static_cast<std::uint32_t>(by)) == 0)
            counts.erase(width);
    }

    std::optional<double> widest(std::size_t col) const
    {
        if (col >= columns_.size() || columns_[col].empty())
            return std::nullopt;
        return columns_[col].rbegin()->first;
    }

private:
    std::vector<std::map<double, std::uint32_t>> columns_;
};

// Cells come and go in columns of a few widths and of many, as a plan counts them, squeezes them and counts
// them again after edits; copies go on from where their original stood.
TEST(ColumnWidthCounts, TellEachColumnsWidestWidthThroughCellsCountedAndTakenAway)
{
    for (std::uint64_t seed = 0; seed < 40; ++seed) {
        std::mt19937_64 random(seed);
        const std::size_t columns = 1 + random() % 6;
        const int widths = 1 + static_cast<int>(random() % (seed % 2 ? 3 : 40));
        ColumnWidthCounts counts(columns);
        CountsByMap expected(columns);
        std::vector<std::pair<std::size_t, double>> counted;
        for (int step = 0; step < 400; ++step) {
            const bool take_away = !counted.empty() && random() % 3 == 0;
            std::size_t col = random() % (columns + 1);
            double width = static_cast<double>(random() % widths) * 1.25;
            int by = 1 + static_cast<int>(random() % 2);
            if (take_away) {
                const std::size_t which = random() % counted.size();
                std::tie(col, width) = counted[which];
                counted.erase(counted.begin() + static_cast<std::ptrdiff_t>(which));
                by = -1;
            } else {
                for (int cell = 0; cell < by; ++cell)
                    counted.emplace_back(col, width);
            }
            counts.count(col, width, by);
            expected.count(col, width, by);
            if (step == 200) {
                const ColumnWidthCounts copy = counts;
                counts = copy;
            }
            for (std::size_t each = 0; each <= columns; ++each)
                ASSERT_EQ(counts.widest(each), expected.widest(each))
                    << "seed " << seed << ", step " << step << ", column " << each;
        }
    }
}

TEST(ColumnWidthCounts, TakeAWidthAwayBeforeItIsCountedAsACountOf32BitsWould)
{
    ColumnWidthCounts counts(1);
    counts.count(0, 5, -1);
    EXPECT_EQ(counts.widest(0), 5.0);
    counts.count(0, 3, 1);
    counts.count(0, 5, 1);
    EXPECT_EQ(counts.widest(0), 3.0);
    counts.count(0, 3, -1);
    EXPECT_EQ(counts.widest(0), std::nullopt);
}

TEST(ColumnWidthCounts, HoldAColumnOfAHeadAndACellInLittleMoreThanItsTwoWidths)
{
    if (!test::allocator_tells())
        GTEST_SKIP() << "the allocator here does not tell what it holds";
    // A row of 50,000 cells under their heads, as a wide table's plan counts them once for their natural
    // widths and again, starting from those, for their narrowest.
    constexpr std::size_t kColumns = 50'000;
    const std::size_t before = test::allocated();
    ColumnWidthCounts natural(kColumns);
    for (std::size_t col = 0; col < kColumns; ++col) {
        natural.count(col, 20 + static_cast<double>(col % 7), 1);
        natural.count(col, 60 + static_cast<double>(col % 13), 1);
    }
    ColumnWidthCounts narrowest = natural;
    const double per_column = static_cast<double>(test::allocated() - before) / (2.0 * kColumns);
    // Two widths and their counts take 24 bytes, and a column 32 with the room its list grew into beside it;
    // a tree of them took some 200.
    EXPECT_LT(per_column, 56.0) << per_column;
    EXPECT_EQ(narrowest.widest(kColumns - 1), 60 + static_cast<double>((kColumns - 1) % 13));
}

}  // namespace
}  // namespace quorvel::flow
