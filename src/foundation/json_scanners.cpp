#include "foundation/json_scanners.h"

#include <cstddef>

#include "foundation/ascii.h"
#include "foundation/json.h"
#include "foundation/numbers.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

constexpr std::string_view kBytesBeforeKey = " \t\n\r{,";
constexpr std::size_t kMaxIntegerBytes = 24;

/// The text on either side of one occurrence of a quoted key.
using Occurrence = TextHalves;

/// The text after the first occurrence of the quoted key that `accepts`; empty when there is none.
template <typename Test>
std::string_view after_key(std::string_view text, std::string_view key, Test accepts)
{
    const std::string needle = concat({"\"", key, "\""});
    for (auto at = text.find(needle); at != text.npos; at = text.find(needle, at + needle.size())) {
        const Occurrence occurrence{text.substr(0, at), text.substr(at + needle.size())};
        if (accepts(occurrence))
            return occurrence.after;
    }
    return {};
}

/// The text from the value behind the next colon onwards; empty when there is no colon.
std::string_view after_colon(std::string_view text)
{
    take_until(text, ':');
    return trimmed_left(text, kAsciiSpaces);
}

std::string_view from_first_value(std::string_view text, std::string_view key)
{
    return after_colon(after_key(text, key, [](const Occurrence&) { return true; }));
}

bool stands_where_a_key_can(const Occurrence& occurrence)
{
    return occurrence.before.empty() || is_one_of(occurrence.before.back(), kBytesBeforeKey);
}

bool names_an_array(const Occurrence& occurrence)
{
    return trimmed_left(occurrence.after, kAsciiSpaces).starts_with(':') &&
           after_colon(occurrence.after).starts_with('[');
}

/// The object that the text begins with; empty when it begins otherwise or the object is never closed.
std::string_view leading_object(std::string_view text)
{
    if (!text.starts_with('{'))
        return {};
    std::size_t depth = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '"')
            at = json_string_end(text, at);
        else if (text[at] == '{')
            ++depth;
        else if (text[at] == '}' && --depth == 0)
            return text.substr(0, at + 1);
    }
    return {};
}

}  // namespace

std::string json_str_field(std::string_view text, std::string_view key)
{
    const std::string_view value = after_colon(after_key(text, key, stands_where_a_key_can));
    if (!value.starts_with('"'))
        return {};
    return json_unescape(value.substr(1, json_string_end(value, 0) - 1));
}

std::int64_t json_int_field(std::string_view text, std::string_view key)
{
    return leading_int<std::int64_t>(from_first_value(text, key).substr(0, kMaxIntegerBytes));
}

bool json_bool_field(std::string_view text, std::string_view key)
{
    return from_first_value(text, key).starts_with("true");
}

std::string_view json_object_after_key(std::string_view text, std::string_view key)
{
    return leading_object(from_first_value(text, key));
}

std::vector<std::string> json_object_array_after_key(std::string_view text, std::string_view key)
{
    std::string_view rest = after_key(text, key, names_an_array);
    take_until(rest, '[');

    std::vector<std::string> objects;
    for (;;) {
        take_while(rest, [](char byte) { return byte == ',' || is_ascii_space(byte); });
        const std::string_view object = leading_object(rest);
        if (object.empty())
            return objects;
        objects.emplace_back(object);
        rest.remove_prefix(object.size());
    }
}

std::string json_top_level(std::string_view text)
{
    std::string top;
    top.reserve(text.size());
    std::ptrdiff_t depth = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char byte = text[at];
        if (byte == '"') {
            const std::size_t close = json_string_end(text, at);
            if (depth <= 1)
                top += text.substr(at, close + 1 - at);
            at = close;
        } else if (byte == '{' || byte == '[') {
            ++depth;
            if (depth == 1)
                top += byte;
            else if (depth == 2)
                top += "null";
        } else if (byte == '}' || byte == ']') {
            if (--depth == 0)
                top += byte;
        } else if (depth <= 1) {
            top += byte;
        }
    }
    return top;
}

}  // namespace quorvel
