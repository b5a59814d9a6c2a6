#pragma once

#include <string_view>

// Classes of ASCII characters. Unlike <cctype> they ignore the locale and accept any byte.

namespace quorvel {

/// Space and tab.
inline constexpr std::string_view kBlanks = " \t";

/// Space, tab, line feed and carriage return: the white space of XML and JSON.
inline constexpr std::string_view kXmlSpaces = " \t\n\r";

/// Space, tab, line feed, form feed and carriage return: the white space of HTML.
inline constexpr std::string_view kHtmlSpaces = " \t\n\f\r";

/// Space, tab, line feed, vertical tab, form feed and carriage return.
inline constexpr std::string_view kAsciiSpaces = " \t\n\v\f\r";

inline constexpr std::string_view kAsciiDigits = "0123456789";

constexpr bool is_ascii(char c)
{
    return static_cast<unsigned char>(c) < 0x80;
}

constexpr bool is_ascii_digit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr bool is_ascii_lower(char c)
{
    return c >= 'a' && c <= 'z';
}

constexpr bool is_ascii_upper(char c)
{
    return c >= 'A' && c <= 'Z';
}

constexpr bool is_ascii_alpha(char c)
{
    return is_ascii_lower(c) || is_ascii_upper(c);
}

constexpr bool is_ascii_alnum(char c)
{
    return is_ascii_alpha(c) || is_ascii_digit(c);
}

/// A byte below the space, or DEL.
constexpr bool is_ascii_control(char c)
{
    return static_cast<unsigned char>(c) < ' ' || c == '\x7F';
}

/// A visible character that is neither a letter nor a digit.
constexpr bool is_ascii_punct(char c)
{
    return c > ' ' && c <= '~' && !is_ascii_alnum(c);
}

/// One of `kBlanks`.
constexpr bool is_ascii_blank(char c)
{
    return c == ' ' || c == '\t';
}

/// One of `kXmlSpaces`.
constexpr bool is_xml_space(char c)
{
    return is_ascii_blank(c) || c == '\n' || c == '\r';
}

/// One of `kHtmlSpaces`.
constexpr bool is_html_space(char c)
{
    return is_xml_space(c) || c == '\f';
}

/// One of `kAsciiSpaces`.
constexpr bool is_ascii_space(char c)
{
    return is_html_space(c) || c == '\v';
}

/// Whether `c` occurs in `set`.
constexpr bool is_one_of(char c, std::string_view set)
{
    return set.find(c) != std::string_view::npos;
}

constexpr char ascii_lower(char c)
{
    return is_ascii_upper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char ascii_upper(char c)
{
    return is_ascii_lower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

/// The value of a hexadecimal digit of either case, or -1.
constexpr int hex_digit_value(char c)
{
    if (is_ascii_digit(c))
        return c - '0';
    const char letter = ascii_lower(c);
    return letter >= 'a' && letter <= 'f' ? letter - 'a' + 10 : -1;
}

constexpr bool is_hex_digit(char c)
{
    return hex_digit_value(c) >= 0;
}

}  // namespace quorvel
