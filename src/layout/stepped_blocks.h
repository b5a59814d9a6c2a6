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
/// there without reading it.
class SteppedBlocks {
public:
    class Iterator;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const SteppedBlock& operator[](std::size_t index) const;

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

    /// Calls `visit(index, block)` for each block in order.
    template <typename Visit>
    void for_each(Visit visit) const
    {
        std::size_t index = 0;
        for (const std::span<const SteppedBlock> stretch : stretches())
            for (const SteppedBlock& block : stretch)
                visit(index++, block);
    }

    bool operator==(const SteppedBlocks& other) const;

    Iterator begin() const;
    Iterator end() const;

private:
    struct Piece {
        std::shared_ptr<const std::vector<SteppedBlock>> blocks;
        std::uint32_t first = 0;  ///< Within `blocks`.
        std::uint32_t end = 0;
        std::size_t start = 0;  ///< The index of its first block in the list.

        std::span<const SteppedBlock> stretch() const
        {
            return std::span(*blocks).subspan(first, end - first);
        }
    };

    /// The blocks added since the last seal are sealed rather than grown past this many, and the next
    /// piece is given room for as many at once.
    static constexpr std::size_t kLongPiece = 4096;

    /// Room in the tail for `count` blocks more. A tail that would grow past a piece's length is sealed,
    /// so that a long list written afresh, as a first layout of a long thread writes one, is written once
    /// into memory its own size, and never copied into room twice as long as it grows.
    void make_room(std::size_t count);
    /// The pieces, then the blocks added since the last was sealed.
    std::vector<std::span<const SteppedBlock>> stretches() const;
    void add_piece(const Piece& piece, std::size_t first, std::size_t end);

    std::vector<Piece> pieces_;
    std::vector<SteppedBlock> tail_;  ///< After the pieces.
    std::size_t size_ = 0;
};

/// Reads the blocks in order, a piece at a time.
class SteppedBlocks::Iterator {
public:
    using value_type = SteppedBlock;
    using difference_type = std::ptrdiff_t;
    using pointer = const SteppedBlock*;
    using reference = const SteppedBlock&;
    using iterator_category = std::forward_iterator_tag;

    Iterator() = default;
    Iterator(const SteppedBlocks* list, std::size_t piece, std::size_t offset)
        : list_(list), piece_(piece), offset_(offset)
    {
    }

    const SteppedBlock& operator*() const { return stretch()[offset_]; }
    const SteppedBlock* operator->() const { return &**this; }
    Iterator& operator++()
    {
        if (++offset_ == stretch().size()) {
            ++piece_;
            offset_ = 0;
        }
        return *this;
    }
    Iterator operator++(int)
    {
        Iterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const Iterator&) const = default;

private:
    /// The pieces, then the tail as the one past them.
    std::span<const SteppedBlock> stretch() const
    {
        return piece_ < list_->pieces_.size() ? list_->pieces_[piece_].stretch()
                                              : std::span<const SteppedBlock>(list_->tail_);
    }

    const SteppedBlocks* list_ = nullptr;
    std::size_t piece_ = 0;
    std::size_t offset_ = 0;
};

inline SteppedBlocks::Iterator SteppedBlocks::begin() const
{
    return {this, 0, 0};
}

inline SteppedBlocks::Iterator SteppedBlocks::end() const
{
    // Past the tail, or at the tail's place where it is empty, which the last piece's end steps to.
    return {this, pieces_.size() + (tail_.empty() ? 0 : 1), 0};
}

}  // namespace quorvel
