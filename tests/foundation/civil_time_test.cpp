/*
 * Checks conversions between Unix time and calendar fields against the system's formatting, then
 * at the limits of their ranges.
 */
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "foundation/civil_time.h"

namespace quorvel {
namespace {

TEST(CivilTime, AgreesWithTheSystemCalendarOverSeveralEras)
{
    // The odd 3671 seconds (1:01:11) move the time of day at each step, so the samples do not all
    // fall at one hour.
    constexpr UnixTime kStride = 97 * kSecondsPerDay + 3671;
    for (UnixTime time = -20'000'000'000; time < 20'000'000'000; time += kStride) {
        const CivilTime civil = civil_from_unix(time);
        // Day 0 of January is the last day of December, so January 1 counts as 1, as in %j.
        const int day_of_year = static_cast<int>(days_from_civil(civil.year, civil.month, civil.day) -
                                                 days_from_civil(civil.year, 1, 0));
        ASSERT_TRUE(is_valid_civil_time(civil)) << time;
        ASSERT_EQ(unix_from_civil(civil), time);
        ASSERT_EQ(civil.year, std::stoi(format_utc_time(time, "%Y")));
        ASSERT_EQ(day_of_year, std::stoi(format_utc_time(time, "%j")));
    }
}

TEST(CivilTime, FieldsOutOfRangeCarryOver)
{
    // Month 14 is February 2024, whose day 30 is March 1; hour 24 makes it March 2, and 60 seconds
    // a minute.
    EXPECT_EQ(civil_from_unix(unix_from_civil({2023, 14, 30, 24, 0, 60})), (CivilTime{2024, 3, 2, 0, 1, 0}));
    EXPECT_EQ(days_from_civil(1970, 0, 31), -1);
}

TEST(CivilTime, ExtremeInstantsSaturateOrAreRefused)
{
    using Limits = std::numeric_limits<UnixTime>;
    EXPECT_EQ(civil_from_unix(Limits::max()), (CivilTime{999'999, 12, 31, 23, 59, 59}));
    EXPECT_EQ(civil_from_unix(Limits::min()), CivilTime{.year = -999'999});
    EXPECT_EQ(format_utc_time(Limits::max(), "%Y"), "");
}

TEST(CivilTime, MonthsAreKnownByThreeLetters)
{
    EXPECT_EQ(month_from_name("SEPT."), 9);
    EXPECT_EQ(month_from_name("dec"), 12);
    // Two letters cannot tell June from July.
    EXPECT_EQ(month_from_name("Ju"), std::nullopt);
    EXPECT_EQ(month_name(13), "");
}

}  // namespace
}  // namespace quorvel
