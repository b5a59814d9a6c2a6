#include "layout/row_tops.h"

#include <algorithm>
#include <cstddef>

namespace quorvel {

RowTops::RowTops(std::span<const double> heights) : rows_(heights.size())
{
    const std::size_t blocks = (rows_ + kBlock - 1) / kBlock;
    bottoms_.resize(blocks);
    block_heights_.resize(blocks);
    for (std::size_t block = 0; block < blocks; ++block)
        sum_block(block, heights);
    block_tops_.assign(blocks + 1, 0);
    sum_block_tops_from(0);
}

RowTops RowTops::resummed(std::span<const double> heights, std::span<const std::uint32_t> changed) const
{
    RowTops sum = *this;
    std::size_t first = bottoms_.size();
    std::size_t summed = bottoms_.size();
    for (const std::uint32_t row : changed) {
        const std::size_t block = row / kBlock;
        if (block == summed)
            continue;
        sum.sum_block(block, heights);
        summed = block;
        first = std::min(first, block);
    }
    sum.sum_block_tops_from(first);
    return sum;
}

std::size_t RowTops::row_at(double y) const
{
    if (rows_ == 0)
        return 0;
    const auto after = std::ranges::upper_bound(block_tops_, y);
    const std::size_t block =
        std::min(static_cast<std::size_t>(std::max<std::ptrdiff_t>(after - block_tops_.begin() - 1, 0)),
                 bottoms_.size() - 1);
    const Block& bottoms = *bottoms_[block];
    const std::size_t within =
        static_cast<std::size_t>(std::ranges::upper_bound(bottoms, y - block_tops_[block]) - bottoms.begin());
    return block * kBlock + std::min(within, bottoms.size() - 1);
}

void RowTops::sum_block(std::size_t block, std::span<const double> heights)
{
    const std::span<const double> rows =
        heights.subspan(block * kBlock, std::min(kBlock, rows_ - block * kBlock));
    auto bottoms = std::make_shared<Block>(rows.size());
    double bottom = 0;
    for (std::size_t row = 0; row < rows.size(); ++row)
        (*bottoms)[row] = bottom += rows[row];
    bottoms_[block] = std::move(bottoms);
    block_heights_[block] = bottom;
}

void RowTops::sum_block_tops_from(std::size_t block)
{
    for (; block < bottoms_.size(); ++block)
        block_tops_[block + 1] = block_tops_[block] + block_heights_[block];
}

}  // namespace quorvel
