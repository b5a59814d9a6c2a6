#include "markup/xml/characters.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "foundation/ascii.h"
#include "foundation/utf8.h"

namespace quorvel::xml {
namespace {

struct Reference {
    char character;
    std::string_view name;
    /// Whether it is needed between tags as well as in attribute values.
    bool in_content;
};

// White space is here because a reader normalises it where it stands unescaped.
constexpr auto kReferences = std::to_array<Reference>({
    {'&', "amp", true},
    {'<', "lt", true},
    {'>', "gt", true},
    {'\r', "#13", true},
    {'"', "quot", false},
    {'\'', "apos", false},
    {'\t', "#9", false},
    {'\n', "#10", false},
});

/// The size of the longest beginning that is valid.
std::size_t valid_size(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size()) {
        const Utf8Char next = utf8_decode(text, at);
        if (!next.valid || !is_allowed(next.code_point))
            break;
        at += next.size;
    }
    return at;
}

}  // namespace

bool is_allowed(char32_t code_point)
{
    if (code_point < U' ')
        return is_xml_space(static_cast<char>(code_point));
    return is_scalar_value(code_point) && code_point != 0xFFFE && code_point != 0xFFFF;
}

bool is_valid_text(std::string_view text)
{
    return valid_size(text) == text.size();
}

std::string repaired(std::string_view text)
{
    std::string result;
    for (std::size_t size = valid_size(text); size < text.size(); size = valid_size(text)) {
        result += text.substr(0, size);
        utf8_append(result, kReplacementCharacter);
        text.remove_prefix(size + 1);
    }
    return result += text;
}

void append_escaped(std::string& out, std::string_view text, Place place)
{
    for (const char c : text) {
        const auto reference = std::ranges::find(kReferences, c, &Reference::character);
        if (reference != kReferences.end() && (reference->in_content || place == Place::AttributeValue))
            out.append("&").append(reference->name).append(";");
        else
            out += c;
    }
}

std::optional<char> entity_character(std::string_view name)
{
    const auto reference = std::ranges::find(kReferences, name, &Reference::name);
    return reference == kReferences.end() ? std::nullopt : std::optional(reference->character);
}

}  // namespace quorvel::xml
