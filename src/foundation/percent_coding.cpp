/*
 * Converts between raw bytes and percent escapes. The encoders share one loop and differ in the
 * predicate that says which bytes stand as they are, while the decoders share `percent_decode`.
 * The form variants add the exchange of blanks and "+", whose order relative to the escaping
 * matters.
 */
#include "foundation/percent_coding.h"

#include <cstddef>

#include "foundation/byte_coding.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

constexpr std::size_t kEscapeSize = 3;

std::optional<char> escaped_byte(std::string_view text, std::size_t at)
{
    // For a "%" that is the last byte, `at + 1` equals the size, and `substr` gives an empty view
    // instead of throwing.
    return text[at] == '%' ? leading_hex_byte(text.substr(at + 1)) : std::nullopt;
}

template <typename Keep>
std::string encode(std::string_view text, Keep keep)
{
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        if (keep(c))
            encoded += c;
        else
            encoded.append("%").append(hex_encode({&c, 1}, HexCase::Upper));
    }
    return encoded;
}

bool stands_in_path(char c)
{
    // "%" is escaped too, so text that already holds escapes is encoded again: "%20" becomes
    // "%2520".
    return is_ascii_alnum(c) || (is_ascii_punct(c) && !is_one_of(c, "\"#%()<>?\\`"));
}

}  // namespace

bool is_url_unreserved(char c)
{
    return is_ascii_alnum(c) || is_one_of(c, "-._~");
}

std::string percent_decode(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    // Decoded bytes are not examined again, so "%2541" becomes "%41" and not "A".
    for (std::size_t at = 0; at < text.size();) {
        const std::optional<char> byte = escaped_byte(text, at);
        decoded += byte.value_or(text[at]);
        at += byte ? kEscapeSize : 1;
    }
    return decoded;
}

std::optional<std::string> percent_decode_strict(std::string_view text)
{
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '%' && !escaped_byte(text, at))
            return std::nullopt;
    }
    return percent_decode(text);
}

std::string form_decode(std::string_view text)
{
    // "+" must be replaced before decoding; afterwards a plus sign written as "%2B" would turn
    // into a blank as well.
    return percent_decode(replace_bytes(text, "+", ' '));
}

std::string percent_encode_unless(std::string_view text, bool (*keep)(char))
{
    return encode(text, keep);
}

std::string percent_encode_component(std::string_view text, std::string_view also_kept)
{
    return encode(text, [&](char c) { return is_url_unreserved(c) || is_one_of(c, also_kept); });
}

std::string percent_encode_path(std::string_view text)
{
    return encode(text, stands_in_path);
}

std::string form_encode(std::string_view text)
{
    // Blanks pass through the encoder and become "+" last, when a literal plus is already "%2B":
    // "a b+c" gives "a+b%2Bc".
    return replace_bytes(percent_encode_component(text, " "), " ", '+');
}

}  // namespace quorvel
