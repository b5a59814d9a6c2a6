/*
 * Reads date-time text into Unix seconds and words the distance between two such times. Parsing
 * walks one view from the front: each helper takes its piece and leaves the rest for the next, so
 * the calls must follow the order of the format, and a failed parse may leave the view partly
 * consumed. The wording takes an absolute distance and divides it by tables of units that run from
 * large to small. The hover text joins both halves.
 */
#include "foundation/timestamps.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "foundation/ascii.h"
#include "foundation/numbers.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

constexpr std::string_view kJustNow = "just now";
constexpr UnixTime kLatestHoverTime = std::numeric_limits<std::int32_t>::max();

/// Removes exactly `width` digits and stores their value.
bool take_field(std::string_view& text, std::size_t width, int& field)
{
    const auto value = parse_digits(text.substr(0, width));
    // `substr` stops at the end of a short text, so without the size check "7" could pass for a
    // two-digit field.
    if (!value || text.size() < width)
        return false;
    field = *value;
    text.remove_prefix(width);
    return true;
}

/// Removes one character if it is among `choices`.
bool take_one_of(std::string_view& text, std::string_view choices)
{
    if (text.empty() || !is_one_of(text.front(), choices))
        return false;
    text.remove_prefix(1);
    return true;
}

bool take_date(std::string_view& text, CivilTime& time)
{
    return take_field(text, 4, time.year) && take_one_of(text, "-") && take_field(text, 2, time.month) &&
           take_one_of(text, "-") && take_field(text, 2, time.day);
}

bool take_hour_and_minute(std::string_view& text, CivilTime& time)
{
    return take_field(text, 2, time.hour) && take_one_of(text, ":") && take_field(text, 2, time.minute);
}

bool take_time_of_day(std::string_view& text, CivilTime& time)
{
    if (!take_hour_and_minute(text, time))
        return false;
    // Seconds may be missing, but a second colon commits to two digits: "12:30:" fails.
    if (take_one_of(text, ":") && !take_field(text, 2, time.second))
        return false;
    // A dot needs at least one digit after it; the digits are dropped, so "05.9" counts as 5.
    return !take_one_of(text, ".") || !take_while(text, is_ascii_digit).empty();
}

/// The seconds by which the zone "Z", "+HH:MM" or "-HH:MM" is ahead of UTC.
std::optional<std::int64_t> zone_offset(std::string_view zone)
{
    if (equals_ci(zone, "Z"))
        return 0;
    const int sign = zone.starts_with('-') ? -1 : 1;
    CivilTime offset;
    // The offset must use up the rest of the text, so anything after it fails the parse, as does
    // an empty zone, which has no sign.
    if (!take_one_of(zone, "+-") || !take_hour_and_minute(zone, offset) || !zone.empty() ||
        !is_valid_civil_time(offset))
        return std::nullopt;
    return sign * (offset.hour * kSecondsPerHour + offset.minute * kSecondsPerMinute);
}

/// The distance between two times, saturated.
std::int64_t seconds_apart(UnixTime a, UnixTime b)
{
    // Unsigned, since the difference of two extreme times overflows the signed type.
    const auto bits = [](UnixTime time) { return static_cast<std::uint64_t>(time); };
    return saturate<std::int64_t>(a < b ? bits(b) - bits(a) : bits(a) - bits(b));
}

struct TimeUnit {
    std::int64_t seconds;
    std::string_view text;
};

/// A unit, and the count from which an age is told in it.
struct AgeStep {
    TimeUnit unit;
    std::int64_t least_count;
};

// Largest first, since `short_age` stops at the first step that reaches its count. Years and
// months wait for 2: 400 days make 1 year, too few, and read "13 mo ago", while 45 days stay "45 d
// ago".
constexpr AgeStep kAgeSteps[] = {
    {{365 * kSecondsPerDay, " y ago"}, 2}, {{30 * kSecondsPerDay, " mo ago"}, 2},
    {{kSecondsPerDay, " d ago"}, 1},       {{kSecondsPerHour, " h ago"}, 1},
    {{kSecondsPerMinute, " min ago"}, 1},
};

constexpr TimeUnit kSpelledUnits[] = {
    {kSecondsPerDay, "day"}, {kSecondsPerHour, "hour"}, {kSecondsPerMinute, "minute"}, {1, "second"}};

/// The two largest units of a span that are not zero: "1 day, 5 seconds".
std::string spelled_span(std::int64_t seconds)
{
    constexpr std::size_t kMaxUnits = 2;
    std::vector<std::string> parts;
    for (const TimeUnit& unit : kSpelledUnits) {
        if (seconds >= unit.seconds && parts.size() < kMaxUnits)
            parts.push_back(counted(seconds / unit.seconds, unit.text));
        // 90061 seconds give 1 day, then 1 hour; the last 61 seconds are dropped because both
        // parts are taken.
        seconds %= unit.seconds;
    }
    return join(parts, ", ");
}

std::string spelled_age(UnixTime time, UnixTime now)
{
    // Handled first because a span of zero has no parts and would leave a bare "in ".
    if (time == now)
        return std::string(kJustNow);
    const std::string span = spelled_span(seconds_apart(time, now));
    return time < now ? span + " ago" : "in " + span;
}

}  // namespace

std::optional<UnixTime> parse_timestamp(std::string_view text)
{
    CivilTime time;
    if (!take_date(text, time) || !take_one_of(text, "Tt ") || !take_time_of_day(text, time))
        return std::nullopt;
    const auto offset = zone_offset(text);
    if (!offset || !is_valid_civil_time(time))
        return std::nullopt;
    // A zone ahead of UTC shows a later clock, so its offset comes off: 02:00+02:00 is 00:00 UTC.
    return unix_from_civil(time) - *offset;
}

std::string short_age(UnixTime then, UnixTime now)
{
    const std::int64_t age = then < now ? seconds_apart(then, now) : 0;
    for (const auto& [unit, least_count] : kAgeSteps) {
        if (const std::int64_t count = age / unit.seconds; count >= least_count)
            return std::to_string(count).append(unit.text);
    }
    return std::string(kJustNow);
}

std::string timestamp_hover_text(std::string_view text, UnixTime now)
{
    const auto time = parse_timestamp(text);
    if (!time || *time < 0 || *time > kLatestHoverTime)
        return {};
    const std::string utc = format_utc_time(*time, "%Y-%m-%d %H:%M:%S UTC");
    const std::string local = format_local_time(*time, "%Y-%m-%d %H:%M:%S %Z");
    if (utc.empty() || local.empty())
        return {};
    return concat({"UTC    ", utc, "\nLocal  ", local, "\n", spelled_age(*time, now)});
}

}  // namespace quorvel
