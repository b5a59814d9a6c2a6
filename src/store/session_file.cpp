/*
 * Turns session state into lines of text and back. The writer's typed methods format a value and
 * hand it to `text`, which appends a line to one string. The reader splits such a string once, in
 * its constructor, and its typed methods parse the kept strings at each call, finding them through
 * `all`. A malformed number ends the list in `integers` and gives nothing in `index`, but throws
 * in the other numeric getters.
 */
#include "store/session_file.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "foundation/text.h"
#include "foundation/user_dirs.h"

namespace quorvel {
namespace {

/// Removes an integer and the white space before it. Unlike `take_int`, it refuses one out of range.
template <typename Integer>
std::optional<Integer> take_exact_int(std::string_view& text)
{
    // `from_chars` skips no white space itself. Doing it here lets repeated calls on one view take
    // fields parted by spaces.
    text = trimmed_left(text, kAsciiSpaces);
    // `from_chars` takes a minus but no plus, so a plus is removed by hand. "+-" is left alone and
    // therefore fails; without the test, "+-5" would be read as -5.
    if (!text.starts_with("+-"))
        consume_prefix(text, "+");
    Integer value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{})
        return std::nullopt;
    text = {end, text.data() + text.size()};
    return value;
}

template <typename Integer>
Integer required_int(std::string_view text)
{
    const std::optional<Integer> value = take_exact_int<Integer>(text);
    if (!value)
        throw UnreadableSession("expected an integer");
    return *value;
}

// Takes a `std::string` because `strtod` needs a closing zero byte. "inf" and "nan" are accepted
// as numbers.
double required_number(const std::string& text)
{
    char* end = nullptr;
    // `strtod` does not reset `errno` on success, so an ERANGE left by an earlier call would make
    // a good number fail.
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || errno == ERANGE)
        throw UnreadableSession("expected a number");
    return value;
}

}  // namespace

std::string session_path()
{
    return user_path(DirKind::State, "session.conf");
}

std::string session_key(std::string_view name, std::size_t number)
{
    return fmt::format("{}{}", name, number);
}

std::string session_key(std::string_view name, std::size_t tab, std::size_t entry)
{
    // The dot keeps the numbers apart: tab 1 with entry 12 and tab 11 with entry 2 would otherwise
    // share a key.
    return fmt::format("{}{}.{}", name, tab, entry);
}

std::string session_key(std::string_view panel, std::string_view property)
{
    return concat({panel, ".", property});
}

bool fits_session_line(std::string_view text)
{
    return !contains(text, '\n');
}

void SessionWriter::text(std::string_view key, std::string_view value)
{
    if (fits_session_line(value))
        contents_ += concat({key, "=", value, "\n"});
}

void SessionWriter::flag(std::string_view key, bool value)
{
    text(key, value ? "1" : "0");
}

void SessionWriter::integer(std::string_view key, std::int64_t value)
{
    text(key, std::to_string(value));
}

void SessionWriter::integers(std::string_view key, std::initializer_list<int> values)
{
    // An empty list gives a key with an empty value, which `SessionValues::integers` reads back as
    // an empty vector, just as it does an absent key.
    text(key, fmt::format("{}", fmt::join(values, " ")));
}

void SessionWriter::number(std::string_view key, float value)
{
    text(key, fmt::format("{:g}", value));
}

void SessionWriter::offset(std::string_view key, double value)
{
    text(key, fmt::format("{}", value));
}

SessionValues::SessionValues(std::string_view contents)
{
    // Repeated keys collect their values in file order, which is what lets `text` answer from the
    // last. A line "key=" is kept as an empty string, so the key counts as present: `flag` gives
    // false and `integer` throws.
    for (const std::string_view line : split(contents, '\n'))
        if (const auto halves = split_once(line, '='); halves && !line.starts_with('#'))
            values_[std::string(halves->before)].emplace_back(halves->after);
}

std::span<const std::string> SessionValues::all(std::string_view key) const
{
    // The transparent `std::less<>` of the map lets a view be looked up without building a string.
    // The span points into `values_`, so it must not outlive this object.
    const auto found = values_.find(key);
    return found == values_.end() ? std::span<const std::string>() : found->second;
}

std::optional<std::string> SessionValues::text(std::string_view key) const
{
    const std::span<const std::string> values = all(key);
    return values.empty() ? std::nullopt : std::optional(values.back());
}

std::optional<bool> SessionValues::flag(std::string_view key) const
{
    const std::optional<std::string> value = text(key);
    return value ? std::optional(*value == "1") : std::nullopt;
}

std::vector<int> SessionValues::integers(std::string_view key) const
{
    const std::string value = text(key).value_or("");
    // `rest` is a view into `value`, so that string has to be a named local that lives through the
    // loop. "3 4 x 5" gives 3 and 4, and a number too large for `int` ends the list in the same
    // way.
    std::string_view rest = value;
    std::vector<int> numbers;
    while (const std::optional<int> next = take_exact_int<int>(rest))
        numbers.push_back(*next);
    return numbers;
}

std::optional<std::size_t> SessionValues::index(std::string_view key, std::size_t count) const
{
    const std::string value = text(key).value_or("");
    std::string_view rest = value;
    // As the type is unsigned, "-1" is refused instead of wrapping to a huge index. With a `count`
    // of 3, "2" is found and "3" is not.
    const std::optional<std::size_t> found = take_exact_int<std::size_t>(rest);
    return found && *found < count ? found : std::nullopt;
}

std::optional<int> SessionValues::integer(std::string_view key) const
{
    const std::optional<std::string> value = text(key);
    return value ? std::optional(required_int<int>(*value)) : std::nullopt;
}

std::optional<std::int64_t> SessionValues::id(std::string_view key) const
{
    const std::optional<std::string> value = text(key);
    return value ? std::optional(required_int<std::int64_t>(*value)) : std::nullopt;
}

std::vector<std::int64_t> SessionValues::ids(std::string_view key) const
{
    std::vector<std::int64_t> numbers;
    // A single bad line throws, so a partial list is never returned.
    for (const std::string& value : all(key))
        numbers.push_back(required_int<std::int64_t>(value));
    return numbers;
}

std::optional<float> SessionValues::number(std::string_view key) const
{
    const std::optional<double> value = offset(key);
    // Casting a finite double beyond the range of `float` is undefined, so 1e39 is refused first.
    // Infinity and NaN have counterparts in `float` and pass.
    if (value && std::isfinite(*value) && std::abs(*value) > std::numeric_limits<float>::max())
        throw UnreadableSession("expected a number");
    return value ? std::optional(static_cast<float>(*value)) : std::nullopt;
}

std::optional<double> SessionValues::offset(std::string_view key) const
{
    const std::optional<std::string> value = text(key);
    return value ? std::optional(required_number(*value)) : std::nullopt;
}

}  // namespace quorvel
