#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

enum class HexCase { Lower, Upper };

/// Two hexadecimal digits for each byte.
std::string hex_encode(std::string_view bytes, HexCase letters = HexCase::Lower);

/// The bytes that pairs of digits in either case spell; nothing for any other text.
std::optional<std::string> hex_decode(std::string_view text);

/// The byte that the first two characters spell, if both are hexadecimal digits.
std::optional<char> leading_hex_byte(std::string_view text);

/// Whether the text is one or more of "0" to "9" and "a" to "f".
bool is_lower_hex(std::string_view text);

/// Base64 in the standard alphabet, padded with "=".
std::string base64_encode(std::string_view bytes);

/// Base64 in the URL-safe alphabet, without padding.
std::string base64url_encode(std::string_view bytes);

/// Decodes either alphabet and skips every other character, as the reader of a mail body must.
std::string base64_decode(std::string_view text);

/// Decodes the standard alphabet in whole, padded groups of four; nothing for any other text.
std::optional<std::string> base64_decode_strict(std::string_view text);

}  // namespace quorvel
