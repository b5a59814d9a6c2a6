/*
 * Checks the parsing of timestamps to seconds since 1970 and the two ways of describing them to a
 * reader, a short age and a hover text. The current time is passed in as an argument, so results
 * do not depend on the clock. Local time does depend on the process's time zone, which one test
 * changes for a while.
 */
#include <cstdint>
#include <ctime>
#include <limits>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "foundation/text.h"
#include "foundation/timestamps.h"
#include "support/scoped_env.h"

namespace quorvel {
namespace {

constexpr std::string_view kNewYearText = "2024-01-01T00:00:00Z";
// The same instant as the text above, in seconds since 1970; keep the two in step.
constexpr UnixTime kNewYear = 1'704'067'200;

TEST(Timestamp, ReadsEveryAcceptedLayout)
{
    // Fractions are cut off, and the offset is subtracted: 05:30 at +05:30 is midnight UTC. 2000
    // is a leap year as it divides by 400, unlike 1900 below.
    const std::pair<std::string_view, UnixTime> cases[] = {
        {"1970-01-01T00:00Z", 0},
        {"1970-01-01t00:00:07.999z", 7},
        {"1969-12-31 23:59:59Z", -1},
        {"2000-02-29T00:00Z", 951'782'400},
        {"2024-01-01T05:30:00+05:30", kNewYear},
        {"2023-12-31T23:00-01:00", kNewYear},
        {"0000-01-01T00:00Z", -62'167'219'200},
    };
    for (const auto& [text, time] : cases)
        EXPECT_EQ(parse_timestamp(text), time) << text;
}

TEST(Timestamp, RefusesImpossibleTimesAndLooseLayouts)
{
    for (std::string_view date : {"2023-02-29", "1900-02-29", "2024-04-31", "2024-00-01", "2024-13-01",
                                  "2024-01-00", "2024-1-01", "-024-01-01"})
        EXPECT_FALSE(parse_timestamp(concat({date, "T00:00Z"}))) << date;
    for (std::string_view time :
         {"", "24:00Z", "00:60Z", "00:00:60Z", "00:00:0Z", "00:00:00", "00:00:00.Z", "00:00:00.5", "00:00Z ",
          "00:00+0200", "00:00+02", "00:00+02:0", "00:00+24:00", "00:00+02:00:00"})
        EXPECT_FALSE(parse_timestamp(concat({"2024-01-01T", time}))) << time;
}

TEST(ShortAge, ChangesUnitAtEachThreshold)
{
    // Months have 30 days and years 365, each used from two units on: 5'184'000 s is 60 days, and
    // 63'072'000 s is 730. Hence 24 months can appear just before 2 years. Future times read as
    // "just now".
    const std::pair<std::int64_t, std::string_view> cases[] = {
        {-3600, "just now"},       {59, "just now"},        {60, "1 min ago"},       {3599, "59 min ago"},
        {3600, "1 h ago"},         {86'400, "1 d ago"},     {5'183'999, "59 d ago"}, {5'184'000, "2 mo ago"},
        {63'071'999, "24 mo ago"}, {63'072'000, "2 y ago"},
    };
    for (const auto& [age, text] : cases)
        EXPECT_EQ(short_age(kNewYear - age, kNewYear), text);
    // The true age does not fit in 64 bits. The expected figure is the largest 64-bit number of
    // seconds divided by a year of 365 days.
    EXPECT_EQ(short_age(std::numeric_limits<UnixTime>::min(), kNewYear), "292471208677 y ago");
}

TEST(TimestampHover, ShowsUtcAndLocalTime)
{
    {
        // "EST5" is a zone five hours behind UTC without summer time, and needs no zone database.
        const test::ScopedEnv zone("TZ", "EST5");
        tzset();
        EXPECT_EQ(timestamp_hover_text(kNewYearText, kNewYear),
                  "UTC    2024-01-01 00:00:00 UTC\nLocal  2023-12-31 19:00:00 EST\njust now");
    }
    // Must come after the scope, when TZ has its old value again, or later tests would keep the
    // zone.
    tzset();
}

TEST(TimestampHover, SpellsTheTwoLargestUnits)
{
    // 90'060 s is a day, an hour and a minute, of which the minute is dropped. In 86'405 s the
    // hours and minutes are zero and skipped, so seconds come second.
    const std::pair<std::int64_t, std::string_view> cases[] = {
        {90'060, "1 day, 1 hour ago"}, {86'405, "1 day, 5 seconds ago"}, {-120, "in 2 minutes"}};
    for (const auto& [age, line] : cases)
        EXPECT_EQ(after_last(timestamp_hover_text(kNewYearText, kNewYear + age), '\n'), line);
}

TEST(TimestampHover, IsEmptyForWhatItCannotShow)
{
    // The last two are well formed, yet one lies before 1970 and the other 16 years after the
    // given present.
    for (std::string_view text : {"yesterday", "1969-12-31T23:59:59Z", "2040-01-01T00:00Z"})
        EXPECT_EQ(timestamp_hover_text(text, kNewYear), "") << text;
}

}  // namespace
}  // namespace quorvel
