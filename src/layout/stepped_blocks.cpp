/*
 * Keeps an ordered list of blocks as sealed pieces followed by a plain vector tail. New blocks
 * land in the tail; `seal` packs them into strides held by a shared pointer, and `append` lets
 * another list point at ranges of those strides. As the pieces come before the tail, a piece may
 * be added only while the tail is empty. The comparisons walk two lists from stretch to stretch
 * and skip reading wherever both refer to the same strides at the same offset.
 */
#include "layout/stepped_blocks.h"

#include <algorithm>

namespace quorvel {

std::size_t SteppedBlocks::stride_of(const Strides& strides, std::uint32_t offset)
{
    // Finds the first stride starting past `offset`; the one before it holds the block. With
    // strides starting at 0, 5 and 9, offset 5 gives stride 1. The first stride starts at 0, so
    // there is one to step back to.
    const auto after = std::ranges::upper_bound(strides, offset, {}, &Stride::first);
    return static_cast<std::size_t>(std::prev(after) - strides.begin());
}

SteppedBlock SteppedBlocks::operator[](std::size_t index) const
{
    const std::size_t in_pieces = size_ - tail_.size();
    if (index >= in_pieces)
        return tail_[index - in_pieces];
    const auto after = std::ranges::upper_bound(pieces_, index, {}, &Piece::start);
    const Piece& piece = *std::prev(after);
    // A piece may show only part of its strides: with `first` 10 and `start` 100, index 105 is
    // offset 15.
    const auto offset = static_cast<std::uint32_t>(piece.first + (index - piece.start));
    const Stride& stride = (*piece.blocks)[stride_of(*piece.blocks, offset)];
    return stride.at(offset - stride.first);
}

void SteppedBlocks::make_room(std::size_t count)
{
    // Up to `kLongPiece` the vector may grow by itself. With 4000 blocks in room for 4096, adding
    // 200 seals the 4000 and reserves 4096 afresh.
    if (tail_.size() + count <= tail_.capacity() || tail_.size() + count <= kLongPiece)
        return;
    seal();
    tail_.reserve(std::max(kLongPiece, count));
}

std::span<SteppedBlock> SteppedBlocks::extend(std::size_t count)
{
    make_room(count);
    // Read after `make_room`, which may have sealed the tail and left it empty.
    const std::size_t from = tail_.size();
    tail_.resize(from + count);
    size_ += count;
    return std::span(tail_).subspan(from);
}

void SteppedBlocks::add_piece(const Piece& piece, std::size_t first, std::size_t end)
{
    // Within `piece`'s own indexes; a stretch that goes on where the last one ended extends it.
    const auto from = static_cast<std::uint32_t>(piece.first + (first - piece.start));
    const auto to = static_cast<std::uint32_t>(piece.first + (end - piece.start));
    // Ranges 0 to 10 and 10 to 15 of the same strides become one piece, 0 to 15, whose `start`
    // stands.
    if (!pieces_.empty() && pieces_.back().blocks == piece.blocks && pieces_.back().end == from)
        pieces_.back().end = to;
    else
        pieces_.push_back({.blocks = piece.blocks, .first = from, .end = to, .start = size_});
    size_ += to - from;
}

void SteppedBlocks::append(const SteppedBlocks& earlier, std::size_t first, std::size_t end)
{
    end = std::min(end, earlier.size_);
    if (first >= end)
        return;
    // Pieces go before the tail, and `add_piece` takes `size_` as the start of a new one, so this
    // list's own tail must be sealed first.
    seal();
    const std::size_t in_pieces = earlier.size_ - earlier.tail_.size();
    if (first < in_pieces) {
        auto piece = std::prev(std::ranges::upper_bound(earlier.pieces_, first, {}, &Piece::start));
        for (; piece != earlier.pieces_.end() && piece->start < end; ++piece) {
            const std::size_t piece_end = piece->start + (piece->end - piece->first);
            add_piece(*piece, std::max(first, piece->start), std::min(end, piece_end));
        }
    }
    // What `earlier` had not sealed is copied.
    if (end > in_pieces) {
        const auto from = static_cast<std::ptrdiff_t>(std::max(first, in_pieces) - in_pieces);
        const auto to = static_cast<std::ptrdiff_t>(end - in_pieces);
        tail_.insert(tail_.end(), earlier.tail_.begin() + from, earlier.tail_.begin() + to);
        size_ += static_cast<std::size_t>(to - from);
    }
}

void SteppedBlocks::seal()
{
    if (tail_.empty())
        return;
    const auto count = static_cast<std::uint32_t>(tail_.size());
    // `size_` already counts the tail.
    const std::size_t start = size_ - count;
    // Blocks whose ids and measurements follow by like steps, as a run's holders measured in one pass do,
    // are kept as the first of them and the steps.
    Strides strides;
    for (std::uint32_t offset = 0; offset < count; ++offset) {
        const SteppedBlock& block = tail_[offset];
        if (!strides.empty()) {
            Stride& last = strides.back();
            // Any second block fits, since two blocks set the steps. Ids 3, 5, 7, 8 with equal
            // measurements give one stride of three with step 2, then a new one, as 9 was due. A
            // falling measurement works too, by unsigned wrap-around.
            if (last.count == 1) {
                last.node_step = block.node - last.node;
                last.measurement_step = block.measurement - last.measurement;
                ++last.count;
                continue;
            }
            if (last.at(last.count) == block) {
                ++last.count;
                continue;
            }
        }
        strides.push_back(
            {.node = block.node, .first = offset, .count = 1, .measurement = block.measurement});
    }
    strides.shrink_to_fit();
    // The swap frees the tail's memory, which `clear` would keep.
    std::vector<SteppedBlock>().swap(tail_);
    pieces_.push_back({.blocks = std::make_shared<const Strides>(std::move(strides)),
                       .first = 0,
                       .end = count,
                       .start = start});
}

void SteppedBlocks::clear()
{
    pieces_.clear();
    tail_.clear();
    size_ = 0;
}

std::size_t SteppedBlocks::shared_with(const SteppedBlocks& other) const
{
    std::size_t shared = 0;
    for (Iterator mine = begin(), theirs = other.begin(); mine != end() && theirs != other.end();) {
        // Stepping by the shorter stretch keeps both iterators at the same index: with 10 and 4
        // left, both skip 4.
        const std::size_t count = std::min(mine.left_in_stretch(), theirs.left_in_stretch());
        if (mine.shares_place_with(theirs))
            shared += count;
        mine.skip(count);
        theirs.skip(count);
    }
    return shared;
}

std::size_t SteppedBlocks::shared_at_end_with(const SteppedBlocks& other) const
{
    // Blocks added since the last seal are no one's to share.
    if (!tail_.empty() || !other.tail_.empty())
        return 0;
    std::size_t shared = 0;
    for (std::size_t mine = pieces_.size(), theirs = other.pieces_.size(); mine > 0 && theirs > 0;
         --mine, --theirs) {
        const Piece& a = pieces_[mine - 1];
        const Piece& b = other.pieces_[theirs - 1];
        if (a.blocks != b.blocks || a.end != b.end)
            break;
        // Ranges 5 to 20 and 0 to 20 of the same strides share 15 blocks. Unequal starts end the
        // walk, as the pieces before no longer lie equally far from the end.
        shared += a.end - std::max(a.first, b.first);
        if (a.first != b.first)
            break;
    }
    return shared;
}

bool SteppedBlocks::operator==(const SteppedBlocks& other) const
{
    // With equal sizes both iterators finish together, so the loop below tests only one.
    if (size_ != other.size_)
        return false;
    // Both are read a stretch at a time, as far as the shorter of the two goes; what both share is equal.
    for (Iterator mine = begin(), theirs = other.begin(); mine != end();) {
        const std::size_t count = std::min(mine.left_in_stretch(), theirs.left_in_stretch());
        if (mine.shares_place_with(theirs)) {
            mine.skip(count);
            theirs.skip(count);
            continue;
        }
        for (std::size_t block = 0; block < count; ++block, ++mine, ++theirs)
            if (*mine != *theirs)
                return false;
    }
    return true;
}

}  // namespace quorvel
