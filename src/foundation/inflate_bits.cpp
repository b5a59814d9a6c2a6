#include "foundation/inflate_bits.h"

#include <algorithm>
#include <numeric>

namespace quorvel::inflate_detail {
namespace {

unsigned reverse_bits(unsigned value, unsigned count)
{
    unsigned reversed = 0;
    for (; count > 0; --count, value >>= 1)
        reversed = (reversed << 1) | (value & 1);
    return reversed;
}

}  // namespace

std::optional<std::string_view> BitReader::take_bytes(std::size_t count)
{
    const std::size_t start = bytes_used();
    if (start + count > input_.size())
        return std::nullopt;
    loaded_ = start + count;
    buffer_ = 0;
    held_ = 0;
    return input_.substr(start, count);
}

bool HuffmanCode::assign(std::span<const std::uint8_t> lengths)
{
    count_of_length_.fill(0);
    for (const std::uint8_t length : lengths) {
        if (length != 0)
            ++count_of_length_[length];
    }
    if (is_oversubscribed()) {
        count_of_length_.fill(0);
        table_mask_ = 0;
        table_[0] = {};
        return false;
    }
    sort_symbols(lengths);
    fill_table();
    return true;
}

bool HuffmanCode::is_oversubscribed() const
{
    int available = 1;
    for (unsigned length = 1; length <= kMaxLength && available >= 0; ++length)
        available = 2 * available - count_of_length_[length];
    return available < 0;
}

void HuffmanCode::sort_symbols(std::span<const std::uint8_t> lengths)
{
    std::array<unsigned, kMaxLength + 1> next_slot{};
    std::exclusive_scan(count_of_length_.begin(), count_of_length_.end(), next_slot.begin(), 0u);
    for (std::uint16_t symbol = 0; symbol < lengths.size(); ++symbol) {
        if (lengths[symbol] != 0)
            symbols_in_code_order_[next_slot[lengths[symbol]]++] = symbol;
    }
}

void HuffmanCode::fill_table()
{
    unsigned longest = kMaxLength;
    while (longest > 0 && count_of_length_[longest] == 0)
        --longest;
    const unsigned table_size = 1u << std::min(longest, kTableBits);
    table_mask_ = table_size - 1;
    std::fill_n(table_.begin(), table_size, Entry{});
    unsigned code = 0;
    auto symbol = symbols_in_code_order_.begin();
    for (std::uint16_t length = 1; length <= kTableBits; ++length, code *= 2) {
        for (unsigned left = count_of_length_[length]; left > 0; --left, ++code, ++symbol) {
            // A code arrives high bit first, and the bits that follow it may be anything.
            for (unsigned slot = reverse_bits(code, length); slot < table_size; slot += 1u << length)
                table_[slot] = {*symbol, length};
        }
    }
}

HuffmanCode::Entry HuffmanCode::find_by_counting(unsigned window) const
{
    unsigned shorter_codes = 0;
    unsigned rank_in_length = 0;
    for (std::uint16_t length = 1; length <= kMaxLength; ++length, window >>= 1) {
        rank_in_length = (rank_in_length << 1) | (window & 1);
        const unsigned count = count_of_length_[length];
        if (rank_in_length < count)
            return {symbols_in_code_order_[shorter_codes + rank_in_length], length};
        shorter_codes += count;
        rank_in_length -= count;
    }
    return {};
}

}  // namespace quorvel::inflate_detail
