/*
 * Rewrites the dates of feeds as text, once for readers and once for machines. Both functions trim
 * the text, try the ISO form by the position of its dashes, and otherwise let read_rfc822 split it
 * into words. The parts are moved about as they stand, with no check that the day or hour exists.
 * An Rfc822Date holds views, so the trimmed string must live as long as it does.
 */
#include "services/discovery/feed_dates.h"

#include <optional>

#include <fmt/format.h>

#include "foundation/numbers.h"
#include "foundation/text.h"
#include "services/discovery/feed_xml.h"

namespace quorvel::feed {
namespace {

/// The words of an RFC 822 date, after any weekday.
struct Rfc822Date {
    std::string_view day;
    int month = 0;
    std::string_view year;
    std::string_view time;
    std::string_view zone;
};

int month_number(std::string_view word)
{
    constexpr std::string_view kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                            "jul", "aug", "sep", "oct", "nov", "dec"};
    const std::string lower = ascii_lower(word);
    // Comparing only the start lets full names through: "September" gives 9. The result 0 means no
    // month.
    for (int month = 0; month < 12; ++month) {
        if (lower.starts_with(kMonths[month]))
            return month + 1;
    }
    return 0;
}

/// A weekday is dropped when its comma stands within the first five places.
std::optional<Rfc822Date> read_rfc822(std::string_view text, std::size_t shortest_time)
{
    // A weekday left in place would be taken for the day and fail the length test below.
    const std::size_t comma = text.find(',');
    if (comma != std::string_view::npos && comma < 5)
        text.remove_prefix(comma + 1);
    const std::vector<std::string_view> words = split_words(text);
    // Missing words read as empty. A date without a zone is therefore still readable, while one
    // without a time fails the length test.
    const auto word = [&](std::size_t index) {
        return index < words.size() ? words[index] : std::string_view();
    };
    Rfc822Date date{word(0), month_number(word(1)), word(2), word(3), word(4)};
    const bool readable = date.month != 0 && date.year.size() == 4 && !date.day.empty() &&
                          date.day.size() <= 2 && date.time.size() >= shortest_time;
    if (!readable)
        return std::nullopt;
    return date;
}

int day_number(std::string_view day)
{
    return leading_int(day);
}

bool is_utc(std::string_view zone)
{
    return is_one_of(zone, {"+0000", "GMT", "UT", "UTC", "Z"});
}

bool looks_iso(std::string_view t)
{
    // The length is tested first because it makes the indexing here and the cuts in format_iso
    // stay within the text.
    return t.size() >= 16 && t[4] == '-' && t[7] == '-' && (t[10] == 'T' || t[10] == ' ');
}

std::string format_iso(std::string_view t)
{
    std::string shown = concat({t.substr(0, 10), " ", t.substr(11, 5)});
    // The search starts behind the minutes, or the dashes of the date would be taken for a zone.
    // Seconds and fractions in between are dropped: "2024-01-07T10:00:30-05:00" becomes
    // "2024-01-07 10:00 -05:00".
    const std::size_t zone_at = t.find_first_of("+-Z", 16);
    const std::string_view zone = zone_at == std::string_view::npos ? std::string_view() : t.substr(zone_at);
    if (zone == "Z" || zone == "+00:00")
        shown += " UTC";
    else if (!zone.empty())
        shown += concat({" ", zone});
    return shown;
}

}  // namespace

std::string format_date(std::string_view text)
{
    const std::string t = trimmed(text);
    if (looks_iso(t))
        return format_iso(t);
    const std::optional<Rfc822Date> date = read_rfc822(t, 5);
    if (!date)
        return t;
    // A one-digit day is padded here, so "2 Jan 2024 10:00" gives "2024-01-02 10:00".
    std::string shown = fmt::format("{}-{:02}-{:02} {}", date->year, date->month, day_number(date->day),
                                    date->time.substr(0, 5));
    if (is_utc(date->zone))
        shown += " UTC";
    else if (!date->zone.empty())
        shown += concat({" ", date->zone});
    return shown;
}

std::string iso_datetime(std::string_view text)
{
    const std::string t = trimmed(text);
    // Looser than looks_iso: a bare date such as "2024-01-07" is already machine-readable and is
    // returned unchanged.
    if (t.size() >= 10 && t[4] == '-' && t[7] == '-')
        return t;
    const std::optional<Rfc822Date> date = read_rfc822(t, 5);
    if (!date)
        return {};
    // A time without seconds gets ":00"; a longer one is cut to the eight places of "10:00:30".
    const std::string time =
        date->time.size() == 5 ? concat({date->time, ":00"}) : std::string(date->time.substr(0, 8));
    std::string iso = fmt::format("{}-{:02}-{:02}T{}", date->year, date->month, day_number(date->day), time);
    const std::string_view zone = date->zone;
    // A numeric offset gets its colon, "+0530" becoming "+05:30". A named zone such as "EST" is
    // left out here, though format_date shows it.
    if (is_utc(zone))
        iso += "Z";
    else if (zone.size() == 5 && (zone[0] == '+' || zone[0] == '-'))
        iso += concat({zone.substr(0, 3), ":", zone.substr(3)});
    return iso;
}

}  // namespace quorvel::feed
