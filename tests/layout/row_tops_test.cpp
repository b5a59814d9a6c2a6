#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "layout/row_tops.h"

namespace quorvel {
namespace {

/// Every top that a sum reads, and where the last row ends.
std::vector<double> read_tops(const RowTops& tops)
{
    std::vector<double> read;
    for (std::size_t row = 0; row <= tops.rows(); ++row)
        read.push_back(tops[row]);
    return read;
}

/// Whether two sums read the same numbers, bit for bit, and find the same rows.
void expect_same(const RowTops& made, const RowTops& fresh, std::size_t step)
{
    ASSERT_EQ(made.rows(), fresh.rows()) << step;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(made.back()), std::bit_cast<std::uint64_t>(fresh.back())) << step;
    for (std::size_t row = 0; row <= fresh.rows(); ++row) {
        ASSERT_EQ(std::bit_cast<std::uint64_t>(made[row]), std::bit_cast<std::uint64_t>(fresh[row]))
            << step << " row " << row;
    }
    for (std::size_t row = 0; row < fresh.rows(); ++row) {
        const double middle = (fresh[row] + fresh[row + 1]) / 2;
        ASSERT_EQ(made.row_at(fresh[row]), row) << step << " row " << row;
        ASSERT_EQ(made.row_at(middle), row) << step << " row " << row;
    }
    if (fresh.rows() > 0) {
        EXPECT_EQ(made.row_at(fresh.back()), fresh.rows() - 1) << step;
    }
}

/// Which rows a step changes.
enum class Change { SeveralBlocks, FirstAndLastBlocks, OneRow, NoRow, EveryRow };

std::vector<std::uint32_t> rows_to_change(Change change, std::size_t rows, std::mt19937& random)
{
    if (rows == 0 || change == Change::NoRow)
        return {};
    std::uniform_int_distribution<std::size_t> any(0, rows - 1);
    std::vector<std::uint32_t> changed;
    const auto add = [&](std::size_t row) { changed.push_back(static_cast<std::uint32_t>(row)); };
    switch (change) {
    case Change::SeveralBlocks:
        for (int each = 0; each < 12; ++each)
            add(any(random));
        break;
    case Change::FirstAndLastBlocks:
        add(0);
        add(std::min<std::size_t>(rows - 1, 5));
        add(rows - 1);
        add(rows - std::min<std::size_t>(rows, 40));
        break;
    case Change::OneRow: add(any(random)); break;
    case Change::EveryRow:
        for (std::size_t row = 0; row < rows; ++row)
            add(row);
        break;
    case Change::NoRow: break;
    }
    // A list of changed rows may come in any order, and name a row twice.
    if (!changed.empty())
        changed.push_back(changed.front());
    std::ranges::shuffle(changed, random);
    return changed;
}

TEST(RowTops, MadeAgainOverAnyChangesReadWhatAFreshSumOfTheSameHeightsReadsAndLeaveEarlierOnesAsTheyWere)
{
    // No rows, one, a block and a row either side of it, a chunk of blocks and a row past it, and long
    // lists whose last block is shorter than the others.
    for (const std::size_t rows : {0, 1, 63, 64, 65, 511, 512, 513, 1000, 4'133}) {
        std::mt19937 random(static_cast<std::uint32_t>(rows) + 1);
        // Heights with fractions that no double holds exactly, so that a sum added in another order reads
        // another number.
        std::uniform_int_distribution<int> tenths(150, 900);
        const auto height = [&] { return tenths(random) / 10.0; };
        std::vector<double> heights(rows);
        std::ranges::generate(heights, height);
        RowTops sum(heights);
        expect_same(sum, RowTops(heights), 0);
        double naive = 0;
        for (std::size_t row = 0; row < rows; ++row) {
            EXPECT_NEAR(sum[row], naive, 1e-6) << rows << " row " << row;
            naive += heights[row];
        }
        EXPECT_NEAR(sum.back(), naive, 1e-6) << rows;

        std::vector<RowTops> earlier;
        std::vector<std::vector<double>> earlier_read;
        const Change changes[] = {Change::SeveralBlocks, Change::FirstAndLastBlocks, Change::OneRow,
                                  Change::NoRow, Change::EveryRow};
        for (std::size_t step = 1; step <= 40; ++step) {
            SCOPED_TRACE(testing::Message() << rows << " rows, step " << step);
            std::vector<std::uint32_t> changed =
                rows_to_change(changes[step % std::size(changes)], rows, random);
            // A table settles its rows in order, with no sorting of its own.
            if (step % 3 == 0)
                std::ranges::sort(changed);
            for (const std::uint32_t row : changed)
                heights[row] = height();
            earlier_read.push_back(read_tops(sum));
            earlier.push_back(sum);
            sum = sum.resummed(heights, changed);
            expect_same(sum, RowTops(heights), step);
        }
        for (std::size_t each = 0; each < earlier.size(); ++each)
            EXPECT_EQ(read_tops(earlier[each]), earlier_read[each]) << rows << " rows, sum " << each;
    }
}

}  // namespace
}  // namespace quorvel
