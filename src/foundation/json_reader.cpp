#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "foundation/ascii.h"
#include "foundation/json.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

constexpr std::size_t kUnitDigits = 4;

/// Removes a `\uXXXX` escape and returns its UTF-16 code unit.
std::optional<char32_t> take_code_unit(std::string_view& body)
{
    const auto digits = strip_prefix(body, "\\u");
    if (!digits || digits->size() < kUnitDigits)
        return std::nullopt;
    body = digits->substr(kUnitDigits);
    return json_hex4(*digits);
}

/// Joins a high surrogate with the low one escaped next, which it removes. Any other unit stands alone.
char32_t complete_pair(char32_t unit, std::string_view& body)
{
    std::string_view after_pair = body;
    const std::optional<char32_t> paired = join_surrogates(unit, take_code_unit(after_pair).value_or(0));
    if (!paired)
        return unit;
    body = after_pair;
    return *paired;
}

char escaped_byte(char letter)
{
    switch (letter) {
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return letter;
    }
}

bool is_number_byte(char byte)
{
    return is_ascii_digit(byte) || is_one_of(byte, "+-.eE");
}

bool is_out_of_range(std::string_view number)
{
    consume_prefix(number, "+");
    double unused = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), unused);
    return result.ec == std::errc::result_out_of_range;
}

/// As `leading_double`, except that what is too large for a double is infinite.
double number_value(std::string_view token)
{
    using Limits = std::numeric_limits<double>;
    const double value = leading_double(token);
    const bool saturated = std::abs(value) == Limits::max() && is_out_of_range(token);
    return saturated ? std::copysign(Limits::infinity(), value) : value;
}

/// Each `read_` function fills its target from the front of the unread text, or answers false.
class Reader {
public:
    explicit Reader(std::string_view text) : rest_(text) {}

    bool read_value(Json& value, int depth)
    {
        if (depth > kMaxJsonDepth)
            return false;
        if (accept('{'))
            return read_object(value, depth);
        if (accept('['))
            return read_array(value, depth);
        if (rest_.starts_with('"')) {
            value.kind = JsonKind::String;
            return read_string(value.text);
        }
        return read_literal(value) || read_number(value);
    }

private:
    void skip_whitespace() { take_while(rest_, is_xml_space); }

    /// Steps over whitespace, and then over `byte` if that comes next.
    bool accept(char byte)
    {
        skip_whitespace();
        if (!rest_.starts_with(byte))
            return false;
        rest_.remove_prefix(1);
        return true;
    }

    bool read_object(Json& object, int depth)
    {
        object.kind = JsonKind::Object;
        if (accept('}'))
            return true;
        do {
            auto& [key, value] = object.members.emplace_back();
            if (!read_string(key) || !accept(':') || !read_value(value, depth + 1))
                return false;
        } while (accept(','));
        return accept('}');
    }

    bool read_array(Json& array, int depth)
    {
        array.kind = JsonKind::Array;
        if (accept(']'))
            return true;
        do {
            if (!read_value(array.items.emplace_back(), depth + 1))
                return false;
        } while (accept(','));
        return accept(']');
    }

    bool read_string(std::string& text)
    {
        skip_whitespace();
        if (!rest_.starts_with('"'))
            return false;
        const std::size_t close = json_string_end(rest_, 0);
        if (close == rest_.size())
            return false;
        text = json_unescape(rest_.substr(1, close - 1));
        rest_.remove_prefix(close + 1);
        return true;
    }

    bool read_literal(Json& value)
    {
        value.boolean = consume_prefix(rest_, "true");
        if (value.boolean || consume_prefix(rest_, "false")) {
            value.kind = JsonKind::Bool;
            return true;
        }
        return consume_prefix(rest_, "null");
    }

    bool read_number(Json& value)
    {
        const std::string_view token = take_while(rest_, is_number_byte);
        value.kind = JsonKind::Number;
        value.number = number_value(token);
        return !token.empty();
    }

    std::string_view rest_;
};

}  // namespace

std::optional<Json> json_parse(std::string_view text)
{
    Json value;
    if (!Reader(text).read_value(value, 0))
        return std::nullopt;
    return value;
}

std::string json_unescape(std::string_view body)
{
    std::string text;
    text.reserve(body.size());
    while (!body.empty()) {
        const std::size_t plain = std::min(body.find('\\'), body.size());
        // A backslash that ends the body escapes nothing.
        if (plain + 1 >= body.size())
            break;
        text += body.substr(0, plain);
        body.remove_prefix(plain);
        if (const auto unit = take_code_unit(body)) {
            utf8_append(text, complete_pair(*unit, body));
        } else {
            text += escaped_byte(body[1]);
            body.remove_prefix(2);
        }
    }
    text += body;
    return text;
}

unsigned json_hex4(std::string_view text)
{
    return parse_digits<unsigned>(leading_run(text.substr(0, kUnitDigits), is_hex_digit), 16).value_or(0);
}

std::size_t json_string_end(std::string_view text, std::size_t open)
{
    std::size_t at = open + 1;
    while (at < text.size() && text[at] != '"')
        at += text[at] == '\\' ? 2 : 1;
    return std::min(at, text.size());
}

}  // namespace quorvel
