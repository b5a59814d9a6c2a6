#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Every function here accepts any bytes and agrees on what a character is: a lead byte with all the
// continuation bytes it announces, or else one stray byte. Only `utf8_pop_back` is more lenient.

namespace quorvel {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;
inline constexpr char32_t kMaxCodePoint = 0x10FFFF;

inline constexpr std::string_view kEllipsis = "\u2026";
inline constexpr std::string_view kByteOrderMark = "\uFEFF";

constexpr bool is_utf8_continuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

/// Whether the number is a code point and no surrogate.
constexpr bool is_scalar_value(char32_t code_point)
{
    return code_point <= kMaxCodePoint && (code_point < 0xD800 || code_point > 0xDFFF);
}

/// The code point that a high and a low UTF-16 surrogate stand for together; nothing for any other two units.
constexpr std::optional<char32_t> join_surrogates(char32_t high, char32_t low)
{
    constexpr char32_t kSurrogatesPerHalf = 0x400;
    high -= 0xD800;
    low -= 0xDC00;
    if (high >= kSurrogatesPerHalf || low >= kSurrogatesPerHalf)
        return std::nullopt;
    return 0x10000 + high * kSurrogatesPerHalf + low;
}

/// How many UTF-16 code units a code point takes.
constexpr std::size_t utf16_size(char32_t code_point)
{
    return code_point > 0xFFFF ? 2 : 1;
}

/// One decoded character.
struct Utf8Char {
    char32_t code_point = kReplacementCharacter;
    std::size_t size = 0;  ///< In bytes; 0 only past the end of the text.
    bool valid = false;    ///< False, with U+FFFD, for a stray byte, an overlong form or no scalar value.
};

/// The character that starts at byte `at`.
Utf8Char utf8_decode(std::string_view text, std::size_t at = 0);

/// The code point that starts at byte `at`, which moves past it.
char32_t utf8_next(std::string_view text, std::size_t& at);

/// The byte at which the character before byte `at` starts; 0 at the start of the text.
std::size_t utf8_previous(std::string_view text, std::size_t at);

/// Appends the encoding of a code point, or of U+FFFD when it is no scalar value.
void utf8_append(std::string& text, char32_t code_point);

std::string utf8_encode(char32_t code_point);
std::string utf8_encode(std::u32string_view code_points);

/// The code points of the text, one for each character.
std::u32string utf8_code_points(std::string_view text);

/// Whether the bytes have the structure of UTF-8. Overlong forms and surrogates pass.
bool is_valid_utf8(std::string_view text);

/// The text with U+FFFD for every character that is not strictly valid.
[[nodiscard]] std::string utf8_repaired(std::string_view text);

/// The text without a leading byte-order mark.
[[nodiscard]] std::string_view without_bom(std::string_view text);

/// The number of characters.
std::size_t utf8_length(std::string_view text);

/// The number of characters, or `limit` if there are more, read no further than that.
std::size_t utf8_length_up_to(std::string_view text, std::size_t limit);

/// The byte at which character `index` starts; the size of the text when there is no such character.
std::size_t utf8_byte_offset(std::string_view text, std::size_t index);
/// The same, but nothing where the text has fewer than `index` characters.
std::optional<std::size_t> utf8_place_of(std::string_view text, std::size_t index);

/// The index of the character that holds byte `at`; the length of the text past its end.
std::size_t utf8_char_index(std::string_view text, std::size_t at);

/// The byte at which the character holding byte `at` starts; the size of the text past its end.
std::size_t utf8_floor(std::string_view text, std::size_t at);

/// The byte at which the character holding byte `at` ends, unless one starts there; the size of the text
/// past its end.
std::size_t utf8_ceil(std::string_view text, std::size_t at);

/// Up to `count` characters from character `first` on.
[[nodiscard]] std::string_view utf8_substr(std::string_view text, std::size_t first,
                                           std::size_t count = std::string_view::npos);

/// The longest beginning of whole characters that fits in `max_bytes`.
[[nodiscard]] std::string_view utf8_cut(std::string_view text, std::size_t max_bytes);

/// The text if it fits in `max_bytes`, else its `utf8_cut` followed by the mark.
[[nodiscard]] std::string elide_bytes(std::string_view text, std::size_t max_bytes,
                                      std::string_view mark = kEllipsis);

/// Removes all trailing continuation bytes and the byte before them.
void utf8_pop_back(std::string& text);

}  // namespace quorvel
