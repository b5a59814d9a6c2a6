#include "document/text_scanning.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/ascii.h"
#include "foundation/text.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

/// Which bytes of eight, read as a little-endian number, are spaces of XML: the high bit of each that is.
std::uint64_t space_bytes(std::uint64_t bytes)
{
    constexpr std::uint64_t kEach = 0x0101010101010101;
    constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7F;
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    const auto equal = [&](unsigned char wanted) {
        const std::uint64_t differ = bytes ^ (kEach * wanted);
        return ~(((differ & kLowBits) + kLowBits) | differ) & kHighBits;
    };
    return equal(' ') | equal('\t') | equal('\n') | equal('\r');
}

/// What a number may hold beside its digits: signs, separators, currency symbols and narrow spaces.
constexpr std::u32string_view kNumberPunctuation = U"\t $%'+,-.\u2212\u20AC\u00A3\u2009\u202F\u00A0";

constexpr std::u32string_view kAddressTerminators = U"\"<>[]{}`\uFFFC";

/// Allowed inside an address, but at its end they more likely belong to the sentence.
constexpr std::u32string_view kSentencePunctuation = U"!'*,.:;?_~";

bool is_among(char32_t code_point, std::u32string_view set)
{
    return set.find(code_point) != std::u32string_view::npos;
}

bool continues_word(char32_t code_point)
{
    return code_point > 0x7F || is_ascii_alnum(static_cast<char>(code_point));
}

bool equals_lowered(char lower, char32_t code_point)
{
    return code_point <= 0x7F && ascii_lower(static_cast<char>(code_point)) == lower;
}

/// The length of the web scheme and slashes that the text begins with, or 0.
std::size_t scheme_length(std::u32string_view text)
{
    for (const std::string_view scheme : {"https://", "http://"})
        if (std::ranges::equal(scheme, text.substr(0, scheme.size()), equals_lowered))
            return scheme.size();
    return 0;
}

/// How much of the text after a scheme belongs to the address.
std::size_t address_length(std::u32string_view text)
{
    std::size_t length = 0;
    std::size_t open_parentheses = 0;
    for (const char32_t code_point : text) {
        if (code_point <= U' ' || is_among(code_point, kAddressTerminators))
            break;
        if (code_point == U'(') {
            ++open_parentheses;
        } else if (code_point == U')') {
            if (open_parentheses == 0)
                break;
            --open_parentheses;
        }
        ++length;
    }
    while (length > 0 && is_among(text[length - 1], kSentencePunctuation))
        --length;
    return length;
}

}  // namespace

std::string canonical_align(std::string_view word)
{
    std::string key = ascii_lower(word);
    std::erase_if(key, is_ascii_blank);

    if (is_one_of(key, {"left", "start", "l", "justify"}))
        return "left";
    if (is_one_of(key, {"center", "centre", "middle", "c"}))
        return "center";
    if (is_one_of(key, {"right", "end", "r"}))
        return "right";
    if (is_one_of(key, {"decimal", "char", "d", ".", "s"}))
        return "decimal";
    return {};
}

bool numeric_text(std::string_view utf8)
{
    bool has_digit = false;
    for (std::size_t at = 0; at < utf8.size();) {
        const char32_t code_point = utf8_next(utf8, at);
        if (code_point >= U'0' && code_point <= U'9')
            has_digit = true;
        else if (!is_among(code_point, kNumberPunctuation))
            return false;
    }
    return has_digit;
}

std::vector<UrlRange> find_urls(std::u32string_view text)
{
    std::vector<UrlRange> urls;
    for (std::size_t start = 0; start < text.size();) {
        const bool starts_word = start == 0 || !continues_word(text[start - 1]);
        const std::size_t scheme = starts_word ? scheme_length(text.substr(start)) : 0;
        if (scheme == 0) {
            ++start;
            continue;
        }
        const std::size_t address = address_length(text.substr(start + scheme));
        const std::size_t end = start + scheme + address;
        if (address > 0)
            urls.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end)});
        start = end;
    }
    return urls;
}

std::uint32_t count_words(std::string_view text, bool& after_space)
{
    constexpr std::uint64_t kEach = 0x0101010101010101;
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    std::uint32_t words = 0;
    std::size_t at = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (std::uint64_t bytes = 0; text.size() - at >= sizeof bytes; at += sizeof bytes) {
            std::memcpy(&bytes, text.data() + at, sizeof bytes);
            const std::uint64_t spaces = space_bytes(bytes);
            const std::uint64_t spaces_before = spaces << 8 | (after_space ? 0x80 : 0);
            // The high bits of the bytes that begin words, added up by a multiplication, which needs no
            // instruction that every processor lacks.
            const std::uint64_t starts = (~spaces & spaces_before & kHighBits) >> 7;
            words += static_cast<std::uint32_t>(starts * kEach >> 56);
            after_space = (spaces >> 56) != 0;
        }
    }
    for (; at < text.size(); ++at) {
        const bool space = is_xml_space(text[at]);
        words += static_cast<std::uint32_t>(after_space && !space);
        after_space = space;
    }
    return words;
}

}  // namespace quorvel
