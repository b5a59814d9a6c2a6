#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/bit_count.h"
#include "foundation/vector_room.h"

namespace quorvel {

/// Values for a few of very many indices, such as one for each node of a document that holds others: a
/// bit for each index and, for each block of 64 of them, where its values begin, so that a value costs
/// itself and an index without one a quarter of a byte. Finding one counts bits; adding one moves at most
/// the values of its block.
template <typename Value>
class SparseArray {
public:
    const Value* find(std::size_t index) const
    {
        const std::size_t block = index / kBlock;
        if (block >= blocks_.size())
            return nullptr;
        const std::uint64_t bit = std::uint64_t{1} << index % kBlock;
        const Block& held = blocks_[block];
        return held.mask & bit ? &values_[held.first + rank(held.mask, bit)] : nullptr;
    }

    Value* find(std::size_t index)
    {
        return const_cast<Value*>(static_cast<const SparseArray&>(*this).find(index));
    }

    /// The value at `index`, made value-initialised where there was none.
    Value& insert(std::size_t index)
    {
        const std::size_t block = index / kBlock;
        if (block >= blocks_.size())
            blocks_.resize(block + 1);
        const std::uint64_t bit = std::uint64_t{1} << index % kBlock;
        Block& held = blocks_[block];
        // Values mostly come in rising order, as when a whole tree is first summed: each after the last.
        if (block == last_ && held.mask >> index % kBlock == 0) {
            held.mask |= bit;
            return values_.emplace_back();
        }
        const std::size_t place = rank(held.mask, bit);
        if (held.mask & bit)
            return values_[held.first + place];
        const std::size_t count = count_bits(held.mask);
        if (open_in_place(block, count)) {
            held.mask |= bit;
            return *values_.insert(values_.begin() + held.first + place, Value{});
        }
        if (count == 0 && last_ != kNoBlock && block < last_)
            in_order_ = false;
        if (count == 0)
            held.first = static_cast<std::uint32_t>(values_.size());
        else if (held.first + count != values_.size())
            move_to_end(held, count);
        held.mask |= bit;
        last_ = block;
        if (place == count)
            values_.emplace_back();
        else
            values_.insert(values_.begin() + held.first + place, Value{});
        if (holes_ > values_.size() / 2) {
            close_holes();
            return *find(index);
        }
        return values_[held.first + place];
    }

    /// Leaves no value at `index`. The values of its block after it move up one, and the room of its block's
    /// last is left as a hole, or given back where those are the last values of all.
    void erase(std::size_t index)
    {
        const std::size_t block = index / kBlock;
        if (block >= blocks_.size())
            return;
        const std::uint64_t bit = std::uint64_t{1} << index % kBlock;
        Block& held = blocks_[block];
        if ((held.mask & bit) == 0)
            return;
        const std::size_t count = count_bits(held.mask);
        const auto values = values_.begin() + held.first;
        const auto place = static_cast<std::ptrdiff_t>(rank(held.mask, bit));
        std::move(values + place + 1, values + static_cast<std::ptrdiff_t>(count), values + place);
        held.mask &= ~bit;
        // The last block's values end the list, which a value added to it after them relies on.
        if (block == last_) {
            values_.pop_back();
        } else {
            values_[held.first + count - 1] = Value{};
            ++holes_;
        }
    }

    /// How many values there are.
    std::size_t size() const { return values_.size() - holes_; }

    /// Calls `visit` with each index that holds a value and its value, in the order of the indices.
    template <typename Visit>
    void for_each(Visit visit) const
    {
        for (std::size_t block = 0; block < blocks_.size(); ++block) {
            const Block held = blocks_[block];
            std::size_t place = held.first;
            for (std::uint64_t mask = held.mask; mask != 0; mask &= mask - 1)
                visit(block * kBlock + static_cast<std::size_t>(std::countr_zero(mask)), values_[place++]);
        }
    }

    /// How many values there is room for, those left behind by blocks that moved included.
    std::size_t room() const { return values_.capacity(); }

    /// How many of them were left behind by blocks that moved.
    std::size_t left_behind() const { return holes_; }

    /// Gives back the room of values left behind and of most of those never added, as once a whole tree is
    /// summed. What is kept is room for the values that edits add after, each block that gains one moving
    /// its values to the end, so that the first of them does not copy every value into room twice as large.
    void shrink()
    {
        if (holes_ != 0)
            close_holes();
        trim_room(values_, kSpareValues);
    }

    void clear()
    {
        blocks_.clear();
        values_.clear();
        holes_ = 0;
        last_ = kNoBlock;
        in_order_ = true;
    }

private:
    static constexpr std::size_t kBlock = 64;
    static constexpr std::size_t kFewBlocksAfter = 4;
    /// A trim keeps room at least for this many values: a few blocks moved to the end whole.
    static constexpr std::size_t kSpareValues = 4 * kBlock;
    static constexpr auto kNoBlock = static_cast<std::size_t>(-1);

    struct Block {
        std::uint64_t mask = 0;
        std::uint32_t first = 0;
    };

    /// How many values of the block come before that of `bit`.
    static std::size_t rank(std::uint64_t mask, std::uint64_t bit) { return count_bits(mask & (bit - 1)); }

    /// How many values may follow a block that gains one for them to move up one rather than it to the end.
    static constexpr std::size_t kFewAfter = 2 * kBlock;

    /// Makes room for a value of a block that is not the last where its values lie, by moving up those of
    /// the few blocks after it, while the blocks' values lie in their order. A parent summed after its
    /// children, which lie in the next block, so takes no hole. Answers false where it cannot.
    bool open_in_place(std::size_t block, std::size_t count)
    {
        if (!in_order_ || last_ == kNoBlock || block >= last_ || last_ - block > kFewBlocksAfter)
            return false;
        std::size_t end = values_.size();
        if (count != 0) {
            end = blocks_[block].first + count;
        } else {
            for (std::size_t after = block + 1; after <= last_; ++after)
                if (blocks_[after].mask != 0) {
                    end = blocks_[after].first;
                    break;
                }
        }
        if (values_.size() - end > kFewAfter)
            return false;
        if (count == 0)
            blocks_[block].first = static_cast<std::uint32_t>(end);
        // An empty last block too, whose values would begin where the list ends.
        for (std::size_t after = block + 1; after <= last_; ++after)
            ++blocks_[after].first;
        return true;
    }

    /// A block that gains a value but is not the last is moved to the end, leaving a hole.
    void move_to_end(Block& block, std::size_t count)
    {
        in_order_ = false;
        const std::size_t from = block.first;
        block.first = static_cast<std::uint32_t>(values_.size());
        values_.resize(values_.size() + count);
        std::move(values_.begin() + from, values_.begin() + from + count, values_.begin() + block.first);
        holes_ += count;
    }

    void close_holes()
    {
        std::vector<Value> values;
        values.reserve(size() + spare_room_for(size(), kSpareValues));
        last_ = kNoBlock;
        for (Block& block : blocks_) {
            const std::size_t count = count_bits(block.mask);
            if (count != 0)
                last_ = static_cast<std::size_t>(&block - blocks_.data());
            const auto from = values_.begin() + block.first;
            block.first = static_cast<std::uint32_t>(values.size());
            values.insert(values.end(), std::make_move_iterator(from), std::make_move_iterator(from + count));
        }
        values_ = std::move(values);
        holes_ = 0;
        in_order_ = true;
    }

    std::vector<Block> blocks_;
    std::vector<Value> values_;
    std::size_t holes_ = 0;        ///< Values left behind by blocks that moved.
    std::size_t last_ = kNoBlock;  ///< The block whose values end the list.
    /// The blocks' values lie in the order of the blocks, as none has moved to the end.
    bool in_order_ = true;
};

}  // namespace quorvel
