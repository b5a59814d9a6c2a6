#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>

#include "foundation/text.h"

// Numbers in text, whatever the locale. Nothing here overflows, and no reader yields an infinity or NaN.

namespace quorvel {

inline constexpr std::size_t kKibibyte = 1024;
inline constexpr std::size_t kMebibyte = 1024 * kKibibyte;

/// The nearest value that `To` can hold.
template <std::integral To, std::integral From>
constexpr To saturate(From value)
{
    if (std::in_range<To>(value))
        return static_cast<To>(value);
    return value > 0 ? std::numeric_limits<To>::max() : std::numeric_limits<To>::min();
}

/// The value truncated toward zero and held within the range of `To`; 0 for NaN.
template <std::integral To, std::floating_point From>
constexpr To saturate(From value)
{
    using Limits = std::numeric_limits<To>;
    if (value >= static_cast<From>(Limits::max()))
        return Limits::max();
    if (value > static_cast<From>(Limits::min()))
        return static_cast<To>(value);
    return value < 0 ? Limits::min() : To{0};
}

template <std::integral T>
constexpr T saturating_add(T a, std::type_identity_t<T> b)
{
    T sum{};
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

template <std::integral T>
constexpr T saturating_mul(T a, std::type_identity_t<T> b)
{
    T product{};
    if (!__builtin_mul_overflow(a, b, &product))
        return product;
    return (a > 0) == (b > 0) ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

/// Removes an optional sign and the digits after it, and returns their value, saturated.
/// Without digits it returns nothing and leaves the text alone.
template <std::integral T = int>
std::optional<T> take_int(std::string_view& text, int base = 10)
{
    const bool negative = text.starts_with('-');
    const char* const digits = text.data() + (negative || text.starts_with('+') ? 1 : 0);
    const char* const last = text.data() + text.size();
    std::uint64_t magnitude = std::numeric_limits<std::uint64_t>::max();  // Stays so on overflow.
    const auto [end, error] = std::from_chars(digits, last, magnitude, base);
    if (error == std::errc::invalid_argument)
        return std::nullopt;
    text = {end, last};
    if (!negative || magnitude == 0)
        return saturate<T>(magnitude);
    return saturate<T>(-saturate<std::int64_t>(magnitude - 1) - 1);
}

/// Reads a whole text of an optional sign and digits. A value out of range saturates.
template <std::integral T = int>
std::optional<T> parse_int(std::string_view text, int base = 10)
{
    const std::optional<T> value = take_int<T>(text, base);
    return text.empty() ? value : std::nullopt;
}

/// Reads a whole text of digits alone, as in an id or a port. A value out of range is refused.
template <std::integral T = int>
std::optional<T> parse_digits(std::string_view text, int base = 10)
{
    T value{};
    const char* const last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value, base);
    if (error != std::errc{} || end != last || text.starts_with('-'))
        return std::nullopt;
    return value;
}

/// The integer at the start of the text after any white space, saturated; 0 when there is none.
template <std::integral T = int>
T leading_int(std::string_view text, int base = 10)
{
    text = trimmed_left(text, kAsciiSpaces);
    return take_int<T>(text, base).value_or(T{0});
}

/// Removes a decimal number with optional sign, fraction and exponent, and returns it, saturated.
/// Without one it returns nothing and leaves the text alone.
std::optional<double> take_double(std::string_view& text);
std::optional<float> take_float(std::string_view& text);

/// Reads a whole text as `take_double` does.
std::optional<double> parse_double(std::string_view text);
std::optional<float> parse_float(std::string_view text);

/// The number at the start of the text after any white space; 0 when there is none.
double leading_double(std::string_view text);
float leading_float(std::string_view text);

/// A size for people: "512 B", "1.5 KiB", "2048.0 MiB".
std::string format_byte_size(std::uint64_t bytes);

/// A count with its noun: "1 reply", "3 replies". Without a plural form, "s" is added to the noun.
std::string counted(std::int64_t count, std::string_view noun, std::string_view plural = {});

}  // namespace quorvel
