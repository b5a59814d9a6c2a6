#include "foundation/inflate.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>

#include "foundation/inflate_bits.h"

namespace quorvel {
namespace {

using inflate_detail::BitReader;
using inflate_detail::HuffmanCode;

enum class BlockType { Stored = 0, Fixed = 1, Dynamic = 2, Reserved = 3 };

/// What a symbol stands for: `base` plus the value of the next `extra_bits` bits.
struct Range {
    std::uint16_t base;
    std::uint8_t extra_bits;

    std::size_t read(BitReader& bits) const { return base + bits.take(extra_bits); }
};

constexpr std::array<Range, 29> kMatchLengths = {{
    {3, 0},  {4, 0},  {5, 0},  {6, 0},   {7, 0},   {8, 0},   {9, 0},   {10, 0},  {11, 1},  {13, 1},
    {15, 1}, {17, 1}, {19, 2}, {23, 2},  {27, 2},  {31, 2},  {35, 3},  {43, 3},  {51, 3},  {59, 3},
    {67, 4}, {83, 4}, {99, 4}, {115, 4}, {131, 5}, {163, 5}, {195, 5}, {227, 5}, {258, 0},
}};

constexpr std::array<Range, 30> kMatchDistances = {{
    {1, 0},     {2, 0},     {3, 0},     {4, 0},      {5, 1},      {7, 1},      {9, 2},     {13, 2},
    {17, 3},    {25, 3},    {33, 4},    {49, 4},     {65, 5},     {97, 5},     {129, 6},   {193, 6},
    {257, 7},   {385, 7},   {513, 8},   {769, 8},    {1025, 9},   {1537, 9},   {2049, 10}, {3073, 10},
    {4097, 11}, {6145, 11}, {8193, 12}, {12289, 12}, {16385, 13}, {24577, 13},
}};

constexpr unsigned kEndOfBlock = 256;
constexpr unsigned kFirstMatchSymbol = 257;
constexpr std::size_t kMaxLiteralSymbols = kFirstMatchSymbol + kMatchLengths.size();

/// The order in which a dynamic block describes the code that its code lengths are written in.
constexpr std::array<std::uint8_t, 19> kLengthCodeOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                           11, 4,  12, 3, 13, 2, 14, 1, 15};

/// In that code this symbol repeats the previous length, and the two after it write runs of zeros.
constexpr unsigned kRepeatPrevious = 16;
constexpr std::array<Range, 3> kLengthRuns = {{{3, 2}, {3, 3}, {11, 7}}};

/// A repeat of `length` bytes from `distance` bytes back.
struct Match {
    std::size_t length;
    std::size_t distance;
};

/// The decoded bytes, which are also the window that matches copy from.
class Output {
public:
    explicit Output(std::size_t cap) : cap_(cap) {}

    bool append(char byte)
    {
        if (!make_room(1))
            return false;
        buffer_[size_++] = byte;
        return true;
    }

    bool append(std::string_view bytes)
    {
        if (!make_room(bytes.size()))
            return false;
        size_ += bytes.copy(buffer_.data() + size_, bytes.size());
        return true;
    }

    bool append(Match match)
    {
        if (match.distance > size_ || !make_room(match.length))
            return false;
        char* const to = buffer_.data() + size_;
        const char* const from = to - match.distance;
        // A match may run into the bytes it produces, so no step may be longer than the distance.
        if (match.distance >= kCopyStep) {
            for (std::size_t i = 0; i < match.length; i += kCopyStep)
                std::memcpy(to + i, from + i, kCopyStep);
        } else {
            for (std::size_t i = 0; i < match.length; ++i)
                to[i] = from[i];
        }
        size_ += match.length;
        return true;
    }

    std::string release() &&
    {
        buffer_.resize(size_);
        return std::move(buffer_);
    }

private:
    /// Matches are copied in steps of this size; the buffer has that much slack for the last one.
    static constexpr std::size_t kCopyStep = 8;
    static constexpr std::size_t kFirstRoom = 1024;

    bool make_room(std::size_t count) { return size_ + count <= room_ || grow_to_hold(size_ + count); }

    bool grow_to_hold(std::size_t needed)
    {
        if (needed > cap_)
            return false;
        room_ = std::min(cap_, std::max({needed, 2 * room_, kFirstRoom}));
        buffer_.resize(room_ + kCopyStep);
        return true;
    }

    std::string buffer_;
    std::size_t size_ = 0;
    std::size_t room_ = 0;
    std::size_t cap_;
};

/// The two codes of a compressed block. Match lengths and the end of the block count as literals.
struct BlockCodes {
    HuffmanCode literals;
    HuffmanCode distances;
};

BlockCodes make_fixed_codes()
{
    std::array<std::uint8_t, HuffmanCode::kMaxSymbols> literals{};
    literals.fill(8);
    std::fill(literals.begin() + 144, literals.begin() + 256, 9);
    std::fill(literals.begin() + 256, literals.begin() + 280, 7);

    std::array<std::uint8_t, kMatchDistances.size()> distances{};
    distances.fill(5);

    BlockCodes codes;
    codes.literals.assign(literals);
    codes.distances.assign(distances);
    return codes;
}

const BlockCodes& fixed_codes()
{
    // Never destroyed: work apart from the window's thread may still read it as the process exits.
    static const BlockCodes& codes = *new BlockCodes(make_fixed_codes());
    return codes;
}

bool read_length_code(BitReader& bits, HuffmanCode& length_code)
{
    std::array<std::uint8_t, kLengthCodeOrder.size()> lengths{};
    const std::size_t given = 4 + bits.take(4);
    for (const std::uint8_t symbol : std::span(kLengthCodeOrder).first(given))
        lengths[symbol] = static_cast<std::uint8_t>(bits.take(3));
    return length_code.assign(lengths);
}

bool read_code_lengths(BitReader& bits, const HuffmanCode& length_code, std::span<std::uint8_t> lengths)
{
    std::size_t filled = 0;
    while (filled < lengths.size()) {
        const unsigned symbol = length_code.decode(bits);
        if (symbol < kRepeatPrevious) {
            lengths[filled++] = static_cast<std::uint8_t>(symbol);
            continue;
        }
        if (symbol == HuffmanCode::kNoSymbol || (symbol == kRepeatPrevious && filled == 0))
            return false;
        const std::size_t run = kLengthRuns[symbol - kRepeatPrevious].read(bits);
        if (run > lengths.size() - filled)
            return false;
        const std::uint8_t length = symbol == kRepeatPrevious ? lengths[filled - 1] : 0;
        std::ranges::fill(lengths.subspan(filled, run), length);
        filled += run;
    }
    return true;
}

/// Reads the codes of a block into `codes`, where they are used.
bool read_dynamic_codes(BitReader& bits, BlockCodes& codes)
{
    const std::size_t literal_count = kFirstMatchSymbol + bits.take(5);
    const std::size_t distance_count = 1 + bits.take(5);
    if (literal_count > kMaxLiteralSymbols || distance_count > kMatchDistances.size())
        return false;

    // Both codes are read as one sequence, because a run may cross from one into the other.
    std::array<std::uint8_t, kMaxLiteralSymbols + kMatchDistances.size()> storage{};
    const auto lengths = std::span(storage).first(literal_count + distance_count);
    HuffmanCode length_code;
    if (!read_length_code(bits, length_code) || !read_code_lengths(bits, length_code, lengths) ||
        lengths[kEndOfBlock] == 0)
        return false;
    return codes.literals.assign(lengths.first(literal_count)) &&
           codes.distances.assign(lengths.last(distance_count));
}

bool inflate_match(BitReader& bits, unsigned symbol, const HuffmanCode& distances, Output& output)
{
    if (symbol >= kMaxLiteralSymbols)
        return false;
    const std::size_t length = kMatchLengths[symbol - kFirstMatchSymbol].read(bits);
    const unsigned distance_symbol = distances.decode(bits);
    if (distance_symbol >= kMatchDistances.size())
        return false;
    return output.append(Match{.length = length, .distance = kMatchDistances[distance_symbol].read(bits)});
}

bool inflate_compressed_block(BitReader& bits, const BlockCodes& codes, Output& output)
{
    while (!bits.overrun()) {
        const unsigned symbol = codes.literals.decode(bits);
        if (symbol == kEndOfBlock)
            return true;
        const bool appended = symbol < kEndOfBlock ? output.append(static_cast<char>(symbol))
                                                   : inflate_match(bits, symbol, codes.distances, output);
        if (!appended)
            return false;
    }
    return false;
}

bool inflate_stored_block(BitReader& bits, Output& output)
{
    bits.skip_to_byte_boundary();
    const unsigned length = bits.take(16);
    const unsigned complement = bits.take(16);
    if ((length ^ complement) != 0xFFFF)
        return false;
    const auto bytes = bits.take_bytes(length);
    return bytes && output.append(*bytes);
}

bool inflate_block(BitReader& bits, Output& output)
{
    switch (static_cast<BlockType>(bits.take(2))) {
    case BlockType::Stored: return inflate_stored_block(bits, output);
    case BlockType::Fixed: return inflate_compressed_block(bits, fixed_codes(), output);
    case BlockType::Dynamic: {
        BlockCodes codes;
        return read_dynamic_codes(bits, codes) && inflate_compressed_block(bits, codes, output);
    }
    case BlockType::Reserved: break;
    }
    return false;
}

}  // namespace

std::optional<std::string> inflate_raw(std::string_view input, std::size_t cap, std::size_t* consumed)
{
    BitReader bits(input);
    Output output(cap);
    for (bool is_final = false; !is_final;) {
        is_final = bits.take(1) != 0;
        if (!inflate_block(bits, output) || bits.overrun())
            return std::nullopt;
    }
    if (consumed)
        *consumed = bits.bytes_used();
    return std::move(output).release();
}

}  // namespace quorvel
