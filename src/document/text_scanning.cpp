#include "document/text_scanning.h"

#include <algorithm>
#include <cstddef>

#include "foundation/ascii.h"
#include "foundation/text.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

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

}  // namespace quorvel
