#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "document/node.h"

namespace quorvel {

/// A block that a layout stepped over on its height hint, and the measurement that the hint was taken in.
/// It has no padding, so that long lists of them are told equal by their bytes.
struct SteppedBlock {
    NodeId node = kNoNode;
    std::uint32_t unused = 0;
    std::uint64_t measurement = 0;

    bool operator==(const SteppedBlock&) const = default;
};
static_assert(std::has_unique_object_representations_v<SteppedBlock>);

/// The blocks that a layout stepped over, in order. A long document notes one for each of its sections, as
/// many as a million, and a layout after a letter takes most of them over from the one before: it shares
/// the pieces of that list rather than copying them, and two lists that share a stretch are told equal
/// there without reading it. A piece keeps blocks whose ids and measurements follow one another by like
/// steps, as those of a run of small tables measured in one pass do, as the first and the steps.
class SteppedBlocks {
public:
    class Iterator;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    SteppedBlock operator[](std::size_t index) const;

    void push_back(const SteppedBlock& block)
    {
        make_room(1);
        tail_.push_back(block);
        ++size_;
    }
    /// Adds `count` blocks at the end, to be written through the answer before anything else is added.
    std::span<SteppedBlock> extend(std::size_t count);
    /// Adds the blocks of `earlier` from `first` to `end`, sharing what `earlier` has sealed.
    void append(const SteppedBlocks& earlier, std::size_t first, std::size_t end);
    /// Makes the blocks added one by one since into a piece that later lists may share.
    void seal();
    void clear();

    /// How many of the blocks this list shares with `other` at the same indexes, unread.
    std::size_t shared_with(const SteppedBlocks& other) const;
    /// How many of the last blocks this list shares with `other` as far from the end, unread.
    std::size_t shared_at_end_with(const SteppedBlocks& other) const;

    /// Calls `visit(index, block)` for each block in order.
    template <typename Visit>
    void for_each(Visit visit) const;

    bool operator==(const SteppedBlocks& other) const;

    Iterator begin() const;
    Iterator end() const;

private:
    /// Blocks whose ids and measurements follow one another by like steps, from the block numbered
    /// `first` in their piece.
    struct Stride {
        NodeId node = kNoNode;
        NodeId node_step = 0;
        std::uint32_t first = 0;
        std::uint32_t count = 0;
        std::uint64_t measurement = 0;
        std::uint64_t measurement_step = 0;

        SteppedBlock at(std::uint32_t offset) const
        {
            return {.node = node + node_step * offset,
                    .measurement = measurement + measurement_step * offset};
        }
    };
    using Strides = std::vector<Stride>;

    struct Piece {
        std::shared_ptr<const Strides> blocks;
        std::uint32_t first = 0;  ///< Within `blocks`.
        std::uint32_t end = 0;
        std::size_t start = 0;  ///< The index of its first block in the list.
    };

    /// The stride of `strides` that holds the block numbered `offset`.
    static std::size_t stride_of(const Strides& strides, std::uint32_t offset);

    /// The blocks added since the last seal are sealed rather than grown past this many, and the next
    /// piece is given room for as many at once.
    static constexpr std::size_t kLongPiece = 4096;

    /// Room in the tail for `count` blocks more. A tail that would grow past a piece's length is sealed,
    /// so that a long list written afresh, as a first layout of a long thread writes one, is written once
    /// into memory its own size, and never copied into room twice as long as it grows.
    void make_room(std::size_t count);
    void add_piece(const Piece& piece, std::size_t first, std::size_t end);

    std::vector<Piece> pieces_;
    std::vector<SteppedBlock> tail_;  ///< After the pieces.
    std::size_t size_ = 0;

    friend class Iterator;
};

/// Reads the blocks in order, a stride at a time.
class SteppedBlocks::Iterator {
public:
    using value_type = SteppedBlock;
    using difference_type = std::ptrdiff_t;
    using reference = SteppedBlock;
    using iterator_category = std::input_iterator_tag;
    using iterator_concept = std::forward_iterator_tag;

    Iterator() = default;
    Iterator(const SteppedBlocks* list, std::size_t piece, std::uint32_t offset)
        : list_(list), piece_(piece), offset_(offset)
    {
        find_stride();
    }

    SteppedBlock operator*() const
    {
        if (piece_ == list_->pieces_.size())
            return list_->tail_[offset_];
        const Stride& stride = (*list_->pieces_[piece_].blocks)[stride_];
        return stride.at(offset_ - stride.first);
    }
    Iterator& operator++()
    {
        ++offset_;
        if (piece_ == list_->pieces_.size()) {
            if (offset_ == list_->tail_.size()) {
                ++piece_;
                offset_ = 0;
            }
            return *this;
        }
        const Piece& piece = list_->pieces_[piece_];
        if (offset_ == piece.end) {
            ++piece_;
            offset_ = piece_ < list_->pieces_.size() ? list_->pieces_[piece_].first : 0;
            find_stride();
        } else if (const Stride& stride = (*piece.blocks)[stride_]; offset_ == stride.first + stride.count) {
            ++stride_;
        }
        return *this;
    }
    Iterator operator++(int)
    {
        Iterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const Iterator& other) const
    {
        return piece_ == other.piece_ && offset_ == other.offset_;
    }

    /// The blocks left in the stretch that the next lies in: of its piece, or of the tail.
    std::size_t left_in_stretch() const
    {
        return piece_ < list_->pieces_.size() ? list_->pieces_[piece_].end - offset_
                                              : list_->tail_.size() - offset_;
    }
    /// Whether the next block lies at the same place of the same shared piece as `other`'s next.
    bool shares_place_with(const Iterator& other) const
    {
        return piece_ < list_->pieces_.size() && other.piece_ < other.list_->pieces_.size() &&
               list_->pieces_[piece_].blocks == other.list_->pieces_[other.piece_].blocks &&
               offset_ == other.offset_;
    }
    /// Passes over `count` blocks, no more than are left in the stretch.
    void skip(std::size_t count)
    {
        if (count == 0)
            return;
        if (count == left_in_stretch()) {
            offset_ += static_cast<std::uint32_t>(count - 1);
            if (piece_ < list_->pieces_.size())
                stride_ = SteppedBlocks::stride_of(*list_->pieces_[piece_].blocks, offset_);
            ++*this;
            return;
        }
        offset_ += static_cast<std::uint32_t>(count);
        find_stride();
    }

private:
    void find_stride()
    {
        if (list_ && piece_ < list_->pieces_.size())
            stride_ = SteppedBlocks::stride_of(*list_->pieces_[piece_].blocks, offset_);
    }

    const SteppedBlocks* list_ = nullptr;
    std::size_t piece_ = 0;     ///< The pieces, then the tail as the one past them.
    std::uint32_t offset_ = 0;  ///< Within the piece's strides, or the tail.
    std::size_t stride_ = 0;
};

inline SteppedBlocks::Iterator SteppedBlocks::begin() const
{
    return {this, 0, pieces_.empty() ? 0 : pieces_.front().first};
}

inline SteppedBlocks::Iterator SteppedBlocks::end() const
{
    // Past the tail, or at the tail's place where it is empty, which the last piece's end steps to.
    return {this, pieces_.size() + (tail_.empty() ? 0 : 1), 0};
}

template <typename Visit>
void SteppedBlocks::for_each(Visit visit) const
{
    std::size_t index = 0;
    for (Iterator block = begin(), last = end(); block != last; ++block)
        visit(index++, *block);
}

}  // namespace quorvel
