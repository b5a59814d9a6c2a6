#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace quorvel {

/// Where each of a long list of rows begins, by its number, and last where they end: the running sum of
/// their heights from 0. The sum is kept in blocks of rows, each summed from its own top, and the tops of
/// the blocks, so that a row that changes its height sums again its block and the blocks' tops rather than
/// every row below it. The blocks are held in chunks of several, each shared as a whole: a sum made again
/// shares with the one before the chunks of blocks that did not change and makes anew only the others, so
/// a layout may keep the one it was placed from while the next is made, and making one touches no record
/// of each block. Two sums of the same heights hold the same numbers, however they were made.
class RowTops {
public:
    RowTops() = default;
    explicit RowTops(std::span<const double> heights);

    /// The sum of `heights`, of as many rows, where only the rows numbered in `changed` differ from the
    /// heights that this one sums.
    RowTops resummed(std::span<const double> heights, std::span<const std::uint32_t> changed) const;

    std::size_t rows() const { return rows_; }
    /// Where the row numbered `row` begins; `rows()` gives where the last ends.
    double operator[](std::size_t row) const
    {
        const std::size_t block = row / kBlock;
        if (row % kBlock == 0)
            return block_tops_[block];
        return block_tops_[block] + chunks_[row / kChunkRows][row % kChunkRows - 1];
    }
    double back() const { return block_tops_.back(); }
    /// The row whose top is the last at or above `y`, for a `y` from 0 up to where the rows end.
    std::size_t row_at(double y) const;

private:
    static constexpr std::size_t kBlock = 64;
    static constexpr std::size_t kChunkBlocks = 8;
    static constexpr std::size_t kChunkRows = kBlock * kChunkBlocks;
    /// For each row of a chunk's blocks, its bottom from its block's top. A chunk holds as many as it has
    /// rows, so that the sum of a short table, as most are, is a few numbers.
    using Chunk = std::shared_ptr<const double[]>;

    std::size_t chunk_rows(std::size_t chunk) const
    {
        return std::min(kChunkRows, rows_ - chunk * kChunkRows);
    }
    void sum_block(double* chunk, std::size_t block, std::span<const double> heights);
    void sum_block_tops_from(std::size_t block);

    std::vector<Chunk> chunks_;
    /// The bottom of each block's last row from its top, which summing the blocks' tops reads rather than
    /// each block.
    std::vector<double> block_heights_;
    /// Where each block begins, and last where the rows end.
    std::vector<double> block_tops_{0};
    std::size_t rows_ = 0;
};

}  // namespace quorvel
