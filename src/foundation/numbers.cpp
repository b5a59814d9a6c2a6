/*
 * Turns text into floating-point numbers and numbers into short labels. The readers build on
 * `take_double`, which checks the sign and first digit itself, leaves the conversion to
 * `std::from_chars` and settles overflow afterwards. The whole-text and leading forms wrap it, and
 * the float forms narrow the double result at the end.
 */
#include "foundation/numbers.h"

#include <algorithm>
#include <iterator>

#include <fmt/format.h>

namespace quorvel {
namespace {

// Guards `std::from_chars`, which would also accept "inf", "nan" and a minus sign of its own:
// "-inf" and "+-1" are refused here. ".5" passes, "." does not.
bool starts_with_mantissa(std::string_view text)
{
    consume_prefix(text, ".");
    return !text.empty() && is_ascii_digit(text.front());
}

/// Whether an unsigned number that no double can hold is too large, rather than too small.
bool is_too_large(std::string_view number)
{
    // Adds the exponent to the place of the first nonzero digit relative to the point. "1e400"
    // gives 400 + (1 - 0), which is too large; "0.01e-400" gives -400 + (1 - 3), which is too
    // small.
    const std::string_view mantissa = before_any(number, "eE");
    const auto exponent =
        leading_int<std::int64_t>(number.substr(std::min(mantissa.size() + 1, number.size())));
    const auto point = std::ssize(before_any(mantissa, "."));
    const auto first_significant = std::ssize(before_any(mantissa, "123456789"));
    return saturating_add(exponent, point - first_significant) > 0;
}

float narrowed(double value)
{
    // Converting a double beyond the range of float is undefined behaviour, so the value is
    // clamped first.
    constexpr double kLargest = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(value, -kLargest, kLargest));
}

std::optional<float> narrowed(std::optional<double> value)
{
    return value ? std::optional(narrowed(*value)) : std::nullopt;
}

}  // namespace

std::optional<double> take_double(std::string_view& text)
{
    const bool negative = text.starts_with('-');
    const std::string_view digits = text.substr(negative || text.starts_with('+') ? 1 : 0);
    if (!starts_with_mantissa(digits))
        return std::nullopt;

    double magnitude = 0;
    const char* const last = digits.data() + digits.size();
    const auto [end, error] = std::from_chars(digits.data(), last, magnitude);
    // On a range error `from_chars` leaves `magnitude` at 0, which already serves for a number too
    // small to hold.
    if (error == std::errc::result_out_of_range && is_too_large({digits.data(), end}))
        magnitude = std::numeric_limits<double>::max();
    text = {end, last};
    return negative ? -magnitude : magnitude;
}

std::optional<float> take_float(std::string_view& text)
{
    return narrowed(take_double(text));
}

std::optional<double> parse_double(std::string_view text)
{
    // `take_double` shortens the local `text`, so anything left over, even a blank, refuses the
    // whole.
    const std::optional<double> value = take_double(text);
    return text.empty() ? value : std::nullopt;
}

std::optional<float> parse_float(std::string_view text)
{
    return narrowed(parse_double(text));
}

double leading_double(std::string_view text)
{
    text = trimmed_left(text, kAsciiSpaces);
    return take_double(text).value_or(0.0);
}

float leading_float(std::string_view text)
{
    return narrowed(leading_double(text));
}

std::string format_byte_size(std::uint64_t bytes)
{
    if (bytes < kKibibyte)
        return fmt::format("{} B", bytes);
    if (bytes < kMebibyte)
        return fmt::format("{:.1f} KiB", static_cast<double>(bytes) / kKibibyte);
    return fmt::format("{:.1f} MiB", static_cast<double>(bytes) / kMebibyte);
}

std::string counted(std::int64_t count, std::string_view noun, std::string_view plural)
{
    if (count == 1)
        return fmt::format("1 {}", noun);
    return plural.empty() ? fmt::format("{} {}s", count, noun) : fmt::format("{} {}", count, plural);
}

}  // namespace quorvel
