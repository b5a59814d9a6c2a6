/*
 * Converts between Unix time and calendar dates, and formats times and month names. Dates go
 * through a count of days since 1970, split into whole eras of 400 years and a rest small enough
 * for <chrono>. Division that rounds down carries this through times before 1970 and years before
 * 0. Formatting takes another path, through the C library, which also knows the local time zone.
 */
#include "foundation/civil_time.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <utility>

#include "foundation/text.h"

namespace quorvel {
namespace {

namespace chrono = std::chrono;

constexpr int kMonthsPerYear = 12;
constexpr int kMaxYear = 999'999;

// The calendar repeats itself every era. <chrono> holds only years of 16 bits, so it is asked about one
// era and the whole eras are counted here.
constexpr std::int64_t kYearsPerEra = 400;
// 400 years of 365 days are 146,000 days, and 97 of those years are leap years.
constexpr std::int64_t kDaysPerEra = 146'097;

constexpr std::array<std::string_view, kMonthsPerYear> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

struct Division {
    std::int64_t quotient = 0;
    int remainder = 0;
};

/// Rounds down, so that the remainder is never negative.
Division floor_divide(std::int64_t value, std::int64_t divisor)
{
    const std::int64_t quotient = value / divisor - (value % divisor < 0 ? 1 : 0);
    return {quotient, static_cast<int>(value - quotient * divisor)};
}

bool is_month(int month)
{
    return month >= 1 && month <= kMonthsPerYear;
}

using CalendarConversion = std::tm* (*)(const std::time_t*, std::tm*);

std::string format_time(UnixTime time, const char* pattern, CalendarConversion convert)
{
    const auto seconds = static_cast<std::time_t>(time);
    std::tm calendar{};
    // The conversion fails when the year does not fit `std::tm`; the result is then empty.
    if (!std::in_range<std::time_t>(time) || !convert(&seconds, &calendar))
        return {};
    std::array<char, 128> text{};
    // `strftime` returns 0 when the text does not fit the buffer, so an overlong result comes back
    // empty, not cut off.
    return std::string(text.data(), std::strftime(text.data(), text.size(), pattern, &calendar));
}

}  // namespace

UnixTime unix_now()
{
    return chrono::floor<chrono::seconds>(chrono::system_clock::now()).time_since_epoch().count();
}

std::int64_t unix_now_ms()
{
    return chrono::floor<chrono::milliseconds>(chrono::system_clock::now()).time_since_epoch().count();
}

int days_in_month(int year, int month)
{
    if (!is_month(month))
        return 0;
    // For December this asks for month 13, which `days_from_civil` carries into January of the
    // next year.
    return static_cast<int>(days_from_civil(year, month + 1, 1) - days_from_civil(year, month, 1));
}

bool is_valid_civil_time(const CivilTime& time)
{
    const auto within = [](int value, int first, int last) { return value >= first && value <= last; };
    // The month needs no check of its own: a wrong one has 0 days, so no day fits it. Second 60, a
    // leap second, is refused.
    return within(time.day, 1, days_in_month(time.year, time.month)) && within(time.hour, 0, 23) &&
           within(time.minute, 0, 59) && within(time.second, 0, 59);
}

// Months outside 1 to 12 carry into other years, and the day is simply added, so day 0 is the last
// day of the month before. For 1970-01-01 the era is 4 and the year in it 370: 4 * 146,097 days
// minus the 584,388 from year 370 to 1970 give 0.
std::int64_t days_from_civil(int year, int month, int day)
{
    const auto [carried_years, month_index] = floor_divide(std::int64_t{month} - 1, kMonthsPerYear);
    const auto [era, year_of_era] = floor_divide(year + carried_years, kYearsPerEra);
    const chrono::sys_days first_of_month = chrono::year(year_of_era) / (month_index + 1) / 1;
    return era * kDaysPerEra + first_of_month.time_since_epoch().count() + day - 1;
}

UnixTime unix_from_civil(const CivilTime& utc)
{
    return days_from_civil(utc.year, utc.month, utc.day) * kSecondsPerDay + utc.hour * kSecondsPerHour +
           utc.minute * kSecondsPerMinute + utc.second;
}

CivilTime civil_from_unix(UnixTime time)
{
    const UnixTime earliest = unix_from_civil({.year = -kMaxYear});
    const UnixTime latest = unix_from_civil({.year = kMaxYear + 1}) - 1;
    // Clamping keeps the year within `kMaxYear` either way, so it fits an `int`; times beyond are
    // moved to the nearest end.
    const auto [days, second_of_day] = floor_divide(std::clamp(time, earliest, latest), kSecondsPerDay);
    // Eras are counted from 1970 here, not from year 0, so `date` lies between 1970 and 2369. Time
    // -1 is day -1, thus era -1 and day 146,096, which is 2369-12-31; taking off 400 years gives
    // 1969-12-31.
    const auto [era, day_of_era] = floor_divide(days, kDaysPerEra);

    const chrono::year_month_day date{chrono::sys_days(chrono::days(day_of_era))};
    const chrono::hh_mm_ss clock{chrono::seconds(second_of_day)};
    return {.year = static_cast<int>(era * kYearsPerEra) + static_cast<int>(date.year()),
            .month = static_cast<int>(static_cast<unsigned>(date.month())),
            .day = static_cast<int>(static_cast<unsigned>(date.day())),
            .hour = static_cast<int>(clock.hours().count()),
            .minute = static_cast<int>(clock.minutes().count()),
            .second = static_cast<int>(clock.seconds().count())};
}

std::string format_utc_time(UnixTime time, const char* pattern)
{
    return format_time(time, pattern, gmtime_r);
}

std::string format_local_time(UnixTime time, const char* pattern)
{
    return format_time(time, pattern, localtime_r);
}

std::string_view month_name(int month)
{
    return is_month(month) ? kMonthNames[static_cast<std::size_t>(month - 1)] : std::string_view();
}

std::optional<int> month_from_name(std::string_view name)
{
    for (int month = 1; month <= kMonthsPerYear; ++month) {
        // Three letters tell the months apart, so "Sep", "Sept" and "September" all give 9.
        // Whatever follows them is not looked at.
        if (starts_with_ci(name, month_name(month).substr(0, 3)))
            return month;
    }
    return std::nullopt;
}

}  // namespace quorvel
