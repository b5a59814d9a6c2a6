/*
 * Reads members of a parsed JSON response and turns them into the counts, times and addresses that
 * a page prints. The readers hand out references into the JSON object, so it must outlive what
 * they return. The formatters keep no state and build a new string from their arguments.
 * shown_host is the exception among them: it returns a view into the address it was given.
 */
#include "services/common/forum_values.h"

#include <algorithm>

#include <fmt/format.h>

#include "foundation/percent_coding.h"
#include "foundation/text.h"
#include "foundation/timestamps.h"

namespace quorvel::forum {
namespace {

// The shape is 16 places long. Longer text is cut to it, and shorter text fails because the
// lengths differ. Only the kind of each character is checked, so a month of 99 passes.
bool begins_with_date_and_time(std::string_view text)
{
    constexpr std::string_view kShape = "dddd-dd-dd?dd:dd";
    const auto fits = [](char wanted, char c) {
        return wanted == '?' ? is_ascii(c) : wanted == 'd' ? is_ascii_digit(c) : wanted == c;
    };
    return std::ranges::equal(kShape, text.substr(0, kShape.size()), fits);
}

}  // namespace

std::int64_t num(const Json& object, std::string_view key)
{
    return object[key].integer();
}

const std::string& str(const Json& object, std::string_view key)
{
    return object[key].text;
}

const std::vector<Json>& arr(const Json& object, std::string_view key)
{
    return object[key].items;
}

std::string count(std::int64_t n, std::string_view singular, std::string_view plural)
{
    return fmt::format("{} {}", n, n == 1 || n == -1 ? singular : plural);
}

std::string compact(std::int64_t n)
{
    // Negative numbers take this way too and are never shortened: -5000 stays "-5000".
    if (n < 1'000)
        return std::to_string(n);
    const bool millions = n >= 1'000'000;
    const char suffix = millions ? 'M' : 'K';
    // Whole tenths of the unit, cut by the division: 1234 gives 12 and "1.2K", 2000 gives 20 and
    // "2K". From 1000 tenths on, the decimal is dropped, so 999999 gives 9999 and "999K".
    const std::int64_t tenths = n / (millions ? 100'000 : 100);
    if (tenths < 1'000 && tenths % 10 != 0)
        return fmt::format("{}.{}{}", tenths / 10, tenths % 10, suffix);
    return fmt::format("{}{}", tenths / 10, suffix);
}

std::string compact_count(std::int64_t n, std::string_view singular, std::string_view plural)
{
    return concat({compact(n), " ", n == 1 ? singular : plural});
}

std::string iso_from_unix(UnixTime seconds)
{
    return seconds > 0 ? format_utc_time(seconds, "%Y-%m-%dT%H:%M:%SZ") : std::string();
}

std::string short_time(std::string_view text)
{
    if (const auto time = parse_timestamp(text))
        return *time > 0 ? format_utc_time(*time, "%Y-%m-%d %H:%M UTC") : std::string();
    // Text that parse_timestamp declines can still have the shape. It is then cut by position: the
    // date is at 0 to 9, the time at 11 to 15, and the separator between them is replaced.
    if (begins_with_date_and_time(text))
        return concat({text.substr(0, 10), " ", text.substr(11, 5), " UTC"});
    return std::string(text);
}

std::string url_encode(std::string_view text)
{
    return percent_encode_component(text);
}

bool is_uuid(std::string_view text)
{
    constexpr std::string_view kShape = "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";
    return std::ranges::equal(
        kShape, text, [](char wanted, char c) { return wanted == 'x' ? is_hex_digit(c) : c == wanted; });
}

std::string_view shown_host(std::string_view address)
{
    const auto halves = split_once(address, "://");
    std::string_view host = halves ? before_any(halves->after, "/?#:") : std::string_view();
    consume_prefix(host, "www.");
    return host;
}

}  // namespace quorvel::forum
