#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

/// Seconds since 1970-01-01 00:00:00 UTC.
using UnixTime = std::int64_t;

inline constexpr std::int64_t kSecondsPerMinute = 60;
inline constexpr std::int64_t kSecondsPerHour = 60 * kSecondsPerMinute;
inline constexpr std::int64_t kSecondsPerDay = 24 * kSecondsPerHour;

/// A date of the proleptic Gregorian calendar and a time of day.
struct CivilTime {
    int year = 1970;
    int month = 1;  ///< 1 to 12.
    int day = 1;    ///< 1 to 31.
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool operator==(const CivilTime&) const = default;
};

/// The wall clock in seconds.
UnixTime unix_now();

/// The wall clock in milliseconds since the Unix epoch.
std::int64_t unix_now_ms();

/// The length of a month; 0 unless `month` is 1 to 12.
int days_in_month(int year, int month);

/// Whether the date exists and the time of day is 00:00:00 to 23:59:59.
bool is_valid_civil_time(const CivilTime& time);

/// The days from 1970-01-01 to a date. A month or day out of range carries over: April 31 is May 1.
std::int64_t days_from_civil(int year, int month, int day);

/// The instant of a UTC calendar time. Fields out of range carry over.
UnixTime unix_from_civil(const CivilTime& utc);

/// The UTC calendar time of an instant, saturating at the years -999999 and 999999.
CivilTime civil_from_unix(UnixTime time);

/// An instant in UTC by a `strftime` pattern such as "%Y-%m-%d %H:%M"; empty if the calendar cannot hold it.
std::string format_utc_time(UnixTime time, const char* pattern);

/// As `format_utc_time`, in the system's time zone.
std::string format_local_time(UnixTime time, const char* pattern);

/// The English name of a month, "January" to "December"; empty unless `month` is 1 to 12.
std::string_view month_name(int month);

/// The month, 1 to 12, whose English name shares its first three letters with `name`, in either case.
std::optional<int> month_from_name(std::string_view name);

}  // namespace quorvel
