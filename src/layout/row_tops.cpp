#include "layout/row_tops.h"

#include <algorithm>
#include <cstddef>

namespace quorvel {

// The lists are made at their sizes at once, as most tables are short and each plan of one makes a sum.
RowTops::RowTops(std::span<const double> heights)
    : block_heights_((heights.size() + kBlock - 1) / kBlock), block_tops_(block_heights_.size() + 1, 0),
      rows_(heights.size())
{
    const std::size_t blocks = block_heights_.size();
    chunks_.reserve((blocks + kChunkBlocks - 1) / kChunkBlocks);
    for (std::size_t first = 0; first < blocks; first += kChunkBlocks) {
        auto chunk = std::make_shared_for_overwrite<double[]>(chunk_rows(first / kChunkBlocks));
        for (std::size_t block = first; block < std::min(blocks, first + kChunkBlocks); ++block)
            sum_block(chunk.get(), block, heights);
        chunks_.push_back(std::move(chunk));
    }
    sum_block_tops_from(0);
}

RowTops RowTops::resummed(std::span<const double> heights, std::span<const std::uint32_t> changed) const
{
    // The rows of a table that settles them come in order, often most of its rows.
    if (!std::ranges::is_sorted(changed)) {
        std::vector<std::uint32_t> in_order(changed.begin(), changed.end());
        std::ranges::sort(in_order);
        return resummed(heights, in_order);
    }
    RowTops sum = *this;
    for (auto row = changed.begin(); row != changed.end();) {
        // The chunk is made anew from this one's, whose other blocks it shares the sums of.
        const std::size_t chunk = *row / kChunkRows;
        const std::size_t rows = chunk_rows(chunk);
        auto made = std::make_shared_for_overwrite<double[]>(rows);
        std::copy_n(chunks_[chunk].get(), rows, made.get());
        while (row != changed.end() && *row / kChunkRows == chunk) {
            const std::size_t block = *row / kBlock;
            sum.sum_block(made.get(), block, heights);
            row = std::ranges::find_if(row, changed.end(),
                                       [&](std::uint32_t next) { return next / kBlock != block; });
        }
        sum.chunks_[chunk] = std::move(made);
    }
    if (!changed.empty())
        sum.sum_block_tops_from(changed.front() / kBlock);
    return sum;
}

std::size_t RowTops::row_at(double y) const
{
    if (rows_ == 0)
        return 0;
    const auto after = std::ranges::upper_bound(block_tops_, y);
    const std::size_t block =
        std::min(static_cast<std::size_t>(std::max<std::ptrdiff_t>(after - block_tops_.begin() - 1, 0)),
                 block_heights_.size() - 1);
    const std::size_t first = block * kBlock;
    const auto bottoms =
        std::span(chunks_[first / kChunkRows].get() + first % kChunkRows, std::min(kBlock, rows_ - first));
    // Compared as `operator[]` reads each top, so that the row found for a row's top is that row.
    const double top = block_tops_[block];
    const auto below =
        std::ranges::upper_bound(bottoms, y, [&](double at, double bottom) { return at < top + bottom; });
    const auto within = static_cast<std::size_t>(below - bottoms.begin());
    return first + std::min(within, bottoms.size() - 1);
}

void RowTops::sum_block(double* chunk, std::size_t block, std::span<const double> heights)
{
    const std::size_t first = block * kBlock;
    const std::span<const double> rows = heights.subspan(first, std::min(kBlock, rows_ - first));
    double* const bottoms = chunk + first % kChunkRows;
    double bottom = 0;
    for (std::size_t row = 0; row < rows.size(); ++row)
        bottoms[row] = bottom += rows[row];
    block_heights_[block] = bottom;
}

void RowTops::sum_block_tops_from(std::size_t block)
{
    for (; block < block_heights_.size(); ++block)
        block_tops_[block + 1] = block_tops_[block] + block_heights_[block];
}

}  // namespace quorvel
