/*
 * Turns bytes into hexadecimal or Base64 text and back. Both Base64 encoders share one digit loop
 * and differ in alphabet and padding, while both decoders share one table that knows the two
 * alphabets. The strict decoder is a check in front of the lenient one: it settles that the text
 * is well formed, then passes on the digits alone. The hexadecimal decoder leans on the function
 * that reads a single pair.
 */
#include "foundation/byte_coding.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "foundation/text.h"

namespace quorvel {
namespace {

constexpr std::string_view kLowerHex = "0123456789abcdef";
constexpr std::string_view kUpperHex = "0123456789ABCDEF";
constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kBase64Url = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

constexpr int kByteBits = 8;
constexpr int kDigitBits = 6;
constexpr std::uint32_t kDigitMask = 0x3F;
constexpr std::size_t kGroupSize = 4;
constexpr std::size_t kLongestPadding = 2;
constexpr std::uint8_t kNoDigit = 0xFF;

/// The value of each byte as a digit of either Base64 alphabet.
constexpr auto kDigitValues = [] {
    std::array<std::uint8_t, 256> values{};
    values.fill(kNoDigit);
    // The alphabets share their first 62 characters, so the second pass rewrites equal values and
    // adds just "-" as 62 and "_" as 63, beside "+" and "/".
    for (const std::string_view alphabet : {kBase64, kBase64Url}) {
        for (std::uint8_t value = 0; value < alphabet.size(); ++value)
            values[static_cast<unsigned char>(alphabet[value])] = value;
    }
    return values;
}();

bool is_base64_digit(char c)
{
    return kDigitValues[static_cast<unsigned char>(c)] != kNoDigit;
}

// The bits not yet written are the lowest `held` ones of `bits`; older ones are masked away or
// shift off the top. For "M" (0x4D) the first digit is 0x4D >> 2 = 19, "T", and two bits stay
// held.
std::string base64_digits(std::string_view bytes, std::string_view alphabet)
{
    std::string digits;
    std::uint32_t bits = 0;
    int held = 0;
    for (const char byte : bytes) {
        bits = bits << kByteBits | static_cast<unsigned char>(byte);
        for (held += kByteBits; held >= kDigitBits; held -= kDigitBits)
            digits += alphabet[bits >> (held - kDigitBits) & kDigitMask];
    }
    // Zeros on the right fill up the last digit: the bits 01 left over from "M" become 010000 =
    // 16, "Q".
    if (held > 0)
        digits += alphabet[bits << (kDigitBits - held) & kDigitMask];
    return digits;
}

}  // namespace

std::string hex_encode(std::string_view bytes, HexCase letters)
{
    const std::string_view digits = letters == HexCase::Lower ? kLowerHex : kUpperHex;
    std::string text;
    text.reserve(2 * bytes.size());
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        text += digits[value >> 4];
        text += digits[value & 0xF];
    }
    return text;
}

std::optional<std::string> hex_decode(std::string_view text)
{
    std::string bytes;
    for (; !text.empty(); text.remove_prefix(2)) {
        // A single character left at the end is refused here, so the step of two never runs past
        // the end. Empty text gives an empty string, not a failure.
        const std::optional<char> byte = leading_hex_byte(text);
        if (!byte)
            return std::nullopt;
        bytes += *byte;
    }
    return bytes;
}

std::optional<char> leading_hex_byte(std::string_view text)
{
    if (text.size() < 2 || !is_hex_digit(text[0]) || !is_hex_digit(text[1]))
        return std::nullopt;
    return static_cast<char>(hex_digit_value(text[0]) << 4 | hex_digit_value(text[1]));
}

bool is_lower_hex(std::string_view text)
{
    return consists_of(text, [](char c) { return is_one_of(c, kLowerHex); });
}

std::string base64_encode(std::string_view bytes)
{
    std::string text = base64_digits(bytes, kBase64);
    while (text.size() % kGroupSize != 0)
        text += '=';
    return text;
}

std::string base64url_encode(std::string_view bytes)
{
    return base64_digits(bytes, kBase64Url);
}

std::string base64_decode(std::string_view text)
{
    std::string bytes;
    std::uint32_t bits = 0;
    int held = 0;
    for (const char c : text) {
        if (!is_base64_digit(c))
            continue;
        bits = bits << kDigitBits | kDigitValues[static_cast<unsigned char>(c)];
        held += kDigitBits;
        // Fewer than eight bits left at the end are dropped: "TQ" holds 12 bits, of which the
        // first eight are 0x4D and the last four are filling.
        if (held >= kByteBits) {
            held -= kByteBits;
            bytes += static_cast<char>(bits >> held);
        }
    }
    return bytes;
}

std::optional<std::string> base64_decode_strict(std::string_view text)
{
    const std::string_view digits = trimmed_right(text, "=");
    // The padding is whatever was trimmed off: "TQ==" has two characters of it, while "T===" has
    // three and is refused, as one digit cannot hold a byte.
    const bool well_padded = text.size() % kGroupSize == 0 && text.size() - digits.size() <= kLongestPadding;
    // The alphabet must be checked before decoding, because `base64_decode` skips foreign
    // characters without a word.
    if (!well_padded || digits.find_first_not_of(kBase64) != std::string_view::npos)
        return std::nullopt;
    return base64_decode(digits);
}

}  // namespace quorvel
