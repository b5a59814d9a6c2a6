/*
 * Turns bytes into Bech32 text and back. Both directions run the groups through the same Checksum,
 * seeded with the human-readable part, and regroup bits through a BitQueue. Decoding settles
 * length, case, separator, alphabet, checksum and padding before it builds a byte, so its later
 * helpers dereference group_of unasked.
 */
#include "foundation/bech32.h"

#include <algorithm>
#include <array>

#include "foundation/ascii.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

constexpr std::string_view kAlphabet = "qpzry9x8gf2tvdw0s3jn54khce6mua7l";
// Absent from kAlphabet, so the last one in a text ends the human-readable part, which may itself
// hold others.
constexpr char kSeparator = '1';
constexpr std::size_t kChecksumLength = 6;
constexpr unsigned kGroupBits = 5;
constexpr unsigned kByteBits = 8;

constexpr std::uint32_t low_bits(std::uint32_t value, unsigned count)
{
    return value & ((1u << count) - 1);
}

/// The running BCH checksum over a human-readable part and the five-bit groups after it.
class Checksum {
public:
    // Each character enters as its high bits, then, after a zero, as its low five: 'a' (0x61)
    // gives 3 and later 1. Case counts, since 'A' gives 2 first.
    explicit Checksum(std::string_view hrp)
    {
        for (unsigned char c : hrp)
            add(c >> kGroupBits);
        add(0);
        for (unsigned char c : hrp)
            add(low_bits(c, kGroupBits));
    }

    void add(std::uint32_t group)
    {
        constexpr std::array<std::uint32_t, kGroupBits> kGenerator = {0x3b6a57b2, 0x26508e6d, 0x1ea119fa,
                                                                      0x3d4233dd, 0x2a1462b3};
        constexpr unsigned kKeptBits = (kChecksumLength - 1) * kGroupBits;
        // The state holds 30 bits. The five about to be shifted out each select a constant to fold
        // back in.
        const std::uint32_t overflow = state_ >> kKeptBits;
        state_ = (low_bits(state_, kKeptBits) << kGroupBits) ^ group;
        for (unsigned bit = 0; bit < kGroupBits; ++bit) {
            if ((overflow >> bit) & 1)
                state_ ^= kGenerator[bit];
        }
    }

    /// Zero once a correct checksum has been added; the checksum itself if zeros stood in its place.
    std::uint32_t residue() const { return state_ ^ 1; }

private:
    std::uint32_t state_ = 1;
};

/// Bits that enter in groups of one width and leave in another, the most significant first.
class BitQueue {
public:
    unsigned size() const { return size_; }

    // Popped bits stay above size_ until they are shifted off, and pop masks them away. Bits
    // waiting plus width must not exceed 32.
    void push(std::uint32_t value, unsigned width)
    {
        bits_ = (bits_ << width) | value;
        size_ += width;
    }

    std::uint32_t pop(unsigned width)
    {
        size_ -= width;
        return low_bits(bits_ >> size_, width);
    }

private:
    std::uint32_t bits_ = 0;
    unsigned size_ = 0;
};

std::optional<std::uint32_t> group_of(char c)
{
    const std::size_t position = kAlphabet.find(ascii_lower(c));
    if (position == std::string_view::npos)
        return std::nullopt;
    return static_cast<std::uint32_t>(position);
}

bool is_visible_in_one_case(std::string_view text)
{
    return consists_of(text, [](char c) { return is_ascii_alnum(c) || is_ascii_punct(c); }) &&
           (std::ranges::none_of(text, is_ascii_lower) || std::ranges::none_of(text, is_ascii_upper));
}

bool passes_checksum(std::string_view hrp, std::string_view data)
{
    Checksum checksum(hrp);
    for (char c : data) {
        const auto group = group_of(c);
        if (!group)
            return false;
        checksum.add(*group);
    }
    return checksum.residue() == 0;
}

/// Whether the bits left over after the last whole byte are zeros, and fewer than a group.
bool is_properly_padded(std::string_view payload)
{
    // Two groups make 10 bits, so the last 2 must be zero. One group leaves 5 bits and is refused,
    // as it completes no byte. An empty payload stops at padding == 0, before back() is called.
    const auto padding = static_cast<unsigned>(payload.size() * kGroupBits % kByteBits);
    return padding == 0 || (padding < kGroupBits && low_bits(*group_of(payload.back()), padding) == 0);
}

std::vector<std::uint8_t> bytes_of(std::string_view payload)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(payload.size() * kGroupBits / kByteBits);
    BitQueue bits;
    for (char c : payload) {
        bits.push(*group_of(c), kGroupBits);
        // One test is enough: at most 7 bits wait, and 5 more make 12. Padding bits are left in
        // the queue.
        if (bits.size() >= kByteBits)
            bytes.push_back(static_cast<std::uint8_t>(bits.pop(kByteBits)));
    }
    return bytes;
}

}  // namespace

std::string bech32_encode_bytes(std::string_view hrp, std::span<const std::uint8_t> bytes)
{
    // Rounds up: one byte needs two groups.
    const std::size_t groups = (bytes.size() * kByteBits + kGroupBits - 1) / kGroupBits;
    std::string text;
    text.reserve(hrp.size() + sizeof kSeparator + groups + kChecksumLength);
    text.append(hrp).push_back(kSeparator);

    Checksum checksum(hrp);
    BitQueue bits;
    const auto write_groups = [&] {
        while (bits.size() >= kGroupBits) {
            const std::uint32_t group = bits.pop(kGroupBits);
            checksum.add(group);
            text += kAlphabet[group];
        }
    };
    for (std::uint8_t byte : bytes) {
        bits.push(byte, kByteBits);
        write_groups();
    }
    // One byte leaves 3 bits, which two zeros fill. This also empties the queue, making room for
    // the 30 checksum bits.
    if (bits.size() > 0)
        bits.push(0, kGroupBits - bits.size());
    write_groups();

    // Zeros stand where the checksum will go, so the residue is the checksum itself.
    for (std::size_t i = 0; i < kChecksumLength; ++i)
        checksum.add(0);
    bits.push(checksum.residue(), kChecksumLength * kGroupBits);
    write_groups();
    return text;
}

std::optional<Bech32Data> bech32_decode_bytes(std::string_view text, std::size_t max_length)
{
    if (text.size() > max_length || !is_visible_in_one_case(text))
        return std::nullopt;
    const auto halves = split_last(text, kSeparator);
    if (!halves || halves->before.empty() || halves->after.size() < kChecksumLength)
        return std::nullopt;

    const std::string hrp = ascii_lower(halves->before);
    const std::string_view payload = halves->after.substr(0, halves->after.size() - kChecksumLength);
    // The checksum test comes first because it proves that each payload character has a group,
    // which the padding test relies on.
    if (!passes_checksum(hrp, halves->after) || !is_properly_padded(payload))
        return std::nullopt;
    return Bech32Data{.hrp = hrp, .bytes = bytes_of(payload)};
}

}  // namespace quorvel
