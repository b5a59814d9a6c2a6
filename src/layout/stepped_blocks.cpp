#include "layout/stepped_blocks.h"

#include <algorithm>
#include <cstring>

namespace quorvel {

const SteppedBlock& SteppedBlocks::operator[](std::size_t index) const
{
    const std::size_t in_pieces = size_ - tail_.size();
    if (index >= in_pieces)
        return tail_[index - in_pieces];
    const auto after = std::ranges::upper_bound(pieces_, index, {}, &Piece::start);
    const Piece& piece = *std::prev(after);
    return (*piece.blocks)[piece.first + (index - piece.start)];
}

void SteppedBlocks::make_room(std::size_t count)
{
    if (tail_.size() + count <= tail_.capacity() || tail_.size() + count <= kLongPiece)
        return;
    seal();
    tail_.reserve(std::max(kLongPiece, count));
}

std::span<SteppedBlock> SteppedBlocks::extend(std::size_t count)
{
    make_room(count);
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
    const std::size_t start = size_ - count;
    // A tail that fills most of its room, as one sealed for its length does, keeps it rather than being
    // copied for the little it would give back.
    if (tail_.capacity() - tail_.size() > tail_.size() / 8)
        tail_.shrink_to_fit();
    pieces_.push_back({.blocks = std::make_shared<const std::vector<SteppedBlock>>(std::exchange(tail_, {})),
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

std::vector<std::span<const SteppedBlock>> SteppedBlocks::stretches() const
{
    std::vector<std::span<const SteppedBlock>> stretches;
    stretches.reserve(pieces_.size() + 1);
    for (const Piece& piece : pieces_)
        stretches.push_back(piece.stretch());
    if (!tail_.empty())
        stretches.emplace_back(tail_);
    return stretches;
}

bool SteppedBlocks::operator==(const SteppedBlocks& other) const
{
    if (size_ != other.size_)
        return false;
    const std::vector<std::span<const SteppedBlock>> mine = stretches();
    const std::vector<std::span<const SteppedBlock>> theirs = other.stretches();
    // Both are read a stretch at a time, as far as the shorter of the two goes; what both share is equal.
    std::size_t a = 0;
    std::size_t b = 0;
    std::span<const SteppedBlock> left = mine.empty() ? std::span<const SteppedBlock>() : mine[0];
    std::span<const SteppedBlock> right = theirs.empty() ? std::span<const SteppedBlock>() : theirs[0];
    while (a < mine.size() && b < theirs.size()) {
        const std::size_t count = std::min(left.size(), right.size());
        if (left.data() != right.data() &&
            std::memcmp(left.data(), right.data(), count * sizeof(SteppedBlock)) != 0)
            return false;
        left = left.subspan(count);
        right = right.subspan(count);
        if (left.empty() && ++a < mine.size())
            left = mine[a];
        if (right.empty() && ++b < theirs.size())
            right = theirs[b];
    }
    return true;
}

}  // namespace quorvel
