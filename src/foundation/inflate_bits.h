#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

// The inflater's input side: bits, and the Huffman symbols made of them.

namespace quorvel::inflate_detail {

/// Reads bits from the low end of each byte up.
/// Past the end it supplies zeros, so that a caller may ask `overrun` once after a group of reads.
class BitReader {
public:
    explicit BitReader(std::string_view input) : input_(input) {}

    /// The next `count` bits, at most 16, which stay unread.
    unsigned peek(unsigned count)
    {
        if (held_ < count)
            refill();
        return static_cast<unsigned>(buffer_) & ((1u << count) - 1);
    }

    /// Steps over bits that `peek` has shown.
    void drop(unsigned count)
    {
        buffer_ >>= count;
        held_ -= count;
    }

    unsigned take(unsigned count)
    {
        const unsigned value = peek(count);
        drop(count);
        return value;
    }

    void skip_to_byte_boundary() { drop(held_ % 8); }

    /// Takes whole bytes from a byte boundary; absent when the input has fewer left.
    std::optional<std::string_view> take_bytes(std::size_t count);

    /// How many bytes have been read from, even in part.
    std::size_t bytes_used() const { return loaded_ - held_ / 8; }

    bool overrun() const { return bytes_used() > input_.size(); }

private:
    /// As many as fit in the buffer above the 15 bits that it may still hold.
    static constexpr unsigned kRefillBytes = 6;

    void refill()
    {
        std::uint64_t word = 0;
        if (std::endian::native == std::endian::little && loaded_ + sizeof word <= input_.size()) {
            // The bits beyond `kRefillBytes` are real input: the next refill merely sets them again.
            std::memcpy(&word, input_.data() + loaded_, sizeof word);
        } else {
            for (unsigned i = 0; i < kRefillBytes && loaded_ + i < input_.size(); ++i)
                word |= std::uint64_t{static_cast<unsigned char>(input_[loaded_ + i])} << (8 * i);
        }
        buffer_ |= word << held_;
        held_ += 8 * kRefillBytes;
        loaded_ += kRefillBytes;
    }

    std::string_view input_;
    std::size_t loaded_ = 0;
    std::uint64_t buffer_ = 0;
    unsigned held_ = 0;
};

/// A canonical Huffman code. Short codes are found by one table lookup, the rare long ones by counting. The
/// table is as long as the code's longest length needs, up to a limit, so that the small codes of a short
/// stream cost little to make; a code is made where it is kept, never copied from one made elsewhere.
class HuffmanCode {
public:
    static constexpr std::size_t kMaxSymbols = 288;

    /// What `decode` answers for bits that are no symbol's code; it is above every symbol.
    static constexpr unsigned kNoSymbol = 0xFFFF;

    /// A code without symbols.
    HuffmanCode() { table_[0] = {}; }

    /// Makes this the code in which symbol i is `lengths[i]` bits long, or unused for 0. It may leave bit
    /// patterns unassigned; false, leaving a code without symbols, when it needs more than there are.
    bool assign(std::span<const std::uint8_t> lengths);

    unsigned decode(BitReader& bits) const
    {
        const unsigned window = bits.peek(kMaxLength);
        Entry entry = table_[window & table_mask_];
        if (entry.length == 0)
            entry = find_by_counting(window);
        bits.drop(entry.length);
        return entry.symbol;
    }

private:
    static constexpr unsigned kMaxLength = 15;
    static constexpr unsigned kTableBits = 10;

    struct Entry {
        std::uint16_t symbol = kNoSymbol;
        std::uint16_t length = 0;
    };

    bool is_oversubscribed() const;
    void sort_symbols(std::span<const std::uint8_t> lengths);
    void fill_table();
    Entry find_by_counting(unsigned window) const;

    std::array<std::uint16_t, kMaxLength + 1> count_of_length_{};
    unsigned table_mask_ = 0;  ///< The table's length less one; entries beyond it are not set.
    // Neither is set ahead: the symbols are written before they are read, and so is the table's used part.
    std::array<std::uint16_t, kMaxSymbols> symbols_in_code_order_;
    std::array<Entry, std::size_t{1} << kTableBits> table_;
};

}  // namespace quorvel::inflate_detail
