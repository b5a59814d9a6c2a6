/*
 * Turns the text answers of a news server into overview and group records, and answers questions
 * about them: wildmat matches, Xref numbers, threads, dates and article counts. The line parsers
 * split a line, check it and drop it when the check fails, so a caller gets a shorter list and no
 * error. Groups come from the active list first; their descriptions are filled in by name in a
 * second step. Dates stay text in the records until nntp_date_iso reads one through the month,
 * clock and zone helpers. Nothing here keeps state between calls.
 */
#include "services/usenet/nntp_overview.h"

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_map>

#include "foundation/civil_time.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "services/common/forum_values.h"
#include "services/usenet/mail_text.h"

namespace quorvel {
namespace {

// Number, subject, author, date, message id and references must all be there; the byte and line
// counts after them may be missing.
constexpr std::size_t kOverviewFields = 6;
constexpr std::size_t kActiveTokens = 4;
// "Wednesday" has nine letters, so the comma after a weekday stands at index 9 at most.
constexpr std::size_t kWeekdayCommaLimit = 10;
constexpr int kLatestYear = 9999;
constexpr int kCenturyPivot = 50;

// In lower case, because month_of lowers its token before comparing; the position plus one is the
// month's number.
constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                      "jul", "aug", "sep", "oct", "nov", "dec"};

struct ZoneName {
    std::string_view name;
    int minutes;
};

// Minutes to add to UTC to get the local time, so zones west of Greenwich are negative.
constexpr std::array<ZoneName, 8> kZones = {{{"EST", -300},
                                             {"EDT", -240},
                                             {"CST", -360},
                                             {"CDT", -300},
                                             {"MST", -420},
                                             {"MDT", -360},
                                             {"PST", -480},
                                             {"PDT", -420}}};

std::int64_t number_of(std::string_view text)
{
    return leading_int<std::int64_t>(text);
}

/// Runs of spaces part the tokens of active lists and Xref values; tabs do not.
std::vector<std::string_view> space_tokens(std::string_view text)
{
    return split_words(text, " ");
}

/// One element of a wildmat, with "*" backtracking to the last one met.
bool element_matches(std::string_view pattern, std::string_view name);

/// The set that begins at `at` (just after "["); answers whether `c` is in it and moves `at` past its "]".
bool in_set(std::string_view pattern, std::size_t& at, char c)
{
    bool negated = false;
    if (at < pattern.size() && is_one_of(pattern[at], "^!")) {
        negated = true;
        ++at;
    }
    bool found = false;
    // A "]" right after the opening, or after the negation sign, is a member and not the end:
    // "[]a]" holds "]" and "a".
    bool first = true;
    while (at < pattern.size() && (first || pattern[at] != ']')) {
        const char low = pattern[at];
        // A "-" makes a range only with a character on both sides of it. In "[a-]" the "]" closes
        // the set, so "a" and "-" are two plain members.
        if (at + 2 < pattern.size() && pattern[at + 1] == '-' && pattern[at + 2] != ']') {
            found = found || (c >= low && c <= pattern[at + 2]);
            at += 3;
        } else {
            found = found || c == low;
            ++at;
        }
        first = false;
    }
    // Steps over the closing "]"; a set that runs to the end of the pattern has none, and `at`
    // must not pass the end.
    if (at < pattern.size())
        ++at;
    return found != negated;
}

/// Whether one pattern character (a literal, "?" or a set) at `at` takes `c`; moves `at` past it.
bool takes(std::string_view pattern, std::size_t& at, char c)
{
    // There is no escape character: a backslash takes only a backslash. A "*" does not get here,
    // since element_matches deals with it first.
    const char p = pattern[at++];
    if (p == '?')
        return true;
    if (p == '[')
        return in_set(pattern, at, c);
    return p == c;
}

// Walks both strings once and, on a mismatch, returns to the last "*" and lets it swallow one
// character more. For "a*c" and "abcc", the star first takes nothing, then "b", then "bc", after
// which the final "c" fits and both strings are used up. Going back to an earlier star is never
// needed, because the last one can take up whatever that would have covered.
bool element_matches(std::string_view pattern, std::string_view name)
{
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = std::string_view::npos;
    std::size_t resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            // `star` is the pattern position after the "*", and `resume` is where the name
            // continues if the star takes nothing.
            star = ++p;
            resume = n;
            continue;
        }
        std::size_t next = p;
        if (p < pattern.size() && takes(pattern, next, name[n])) {
            p = next;
            ++n;
            continue;
        }
        if (star == std::string_view::npos)
            return false;
        p = star;
        n = ++resume;
    }
    // The name is used up, so what remains of the pattern may only be stars, which match nothing
    // at all.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

/// Hours, minutes and optional seconds, as "%d:%d:%d" reads them.
struct ClockTime {
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Takes leading blanks, an optional sign and digits off the front of `text`. Without digits it
// answers nothing and leaves the sign in place, though the blanks are gone.
std::optional<std::int64_t> read_number(std::string_view& text)
{
    text = trimmed_left(text, kAsciiSpaces);
    const std::string_view sign = text.starts_with('-') || text.starts_with('+') ? text.substr(0, 1) : "";
    const std::string_view digits =
        leading_run(text.substr(sign.size()), [](char c) { return c >= '0' && c <= '9'; });
    if (digits.empty())
        return std::nullopt;
    const std::int64_t value = leading_int<std::int64_t>(text);
    text.remove_prefix(sign.size() + digits.size());
    return value;
}

// Needs at least hours and minutes: "10:30" gives 10:30:00, while "10" alone gives nothing. Text
// after the last number read is ignored.
std::optional<ClockTime> read_clock(std::string_view text)
{
    std::int64_t parts[3] = {0, 0, 0};
    int read = 0;
    while (read < 3) {
        const auto value = read_number(text);
        if (!value)
            break;
        parts[read++] = *value;
        if (!consume_prefix(text, ":"))
            break;
    }
    if (read < 2)
        return std::nullopt;
    // The parts are still 64 bits wide here, so a huge or negative number is turned away before
    // the casts to int could distort it.
    const auto [hour, minute, second] = parts;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60)
        return std::nullopt;
    // A leap second, written as 60, is counted as 59 so that the time stays within its minute.
    return ClockTime{static_cast<int>(hour), static_cast<int>(minute),
                     static_cast<int>(std::min<std::int64_t>(second, 59))};
}

// Reads "-0530" as -(5 * 60 + 30) = -330. Names are compared in exact case, and anything unknown,
// "GMT" included, counts as UTC.
int zone_minutes(std::string_view zone)
{
    if (zone.size() == 5 && is_one_of(zone[0], "+-") && all_digits(zone.substr(1))) {
        const int minutes = leading_int(zone.substr(1, 2)) * 60 + leading_int(zone.substr(3, 2));
        return zone[0] == '-' ? -minutes : minutes;
    }
    for (const auto& [name, minutes] : kZones) {
        if (zone == name)
            return minutes;
    }
    return 0;
}

// Compares only the first three letters, so "Dec" and "December" both give 12.
std::optional<int> month_of(std::string_view token)
{
    const std::string lowered = ascii_lower(token);
    for (std::size_t index = 0; index < kMonths.size(); ++index) {
        if (lowered.starts_with(kMonths[index]))
            return static_cast<int>(index) + 1;
    }
    return std::nullopt;
}

}  // namespace

std::optional<NntpOverview> parse_nntp_overview_line(std::string_view line)
{
    // The last field would otherwise keep the carriage return of a CRLF line end.
    consume_suffix(line, "\r");
    const std::vector<std::string_view> fields = split(line, '\t');
    if (fields.size() < kOverviewFields || fields[0].empty() || !all_digits(fields[0]))
        return std::nullopt;
    NntpOverview overview{
        .number = number_of(fields[0]),
        .subject = decode_mime_header(fields[1]),
        .from = decode_mime_header(fields[2]),
        .date = std::string(fields[3]),
        .message_id = std::string(strip_brackets(fields[4])),
        .references = parse_message_ids(fields[5]),
    };
    if (fields.size() > 6)
        overview.bytes = number_of(fields[6]);
    if (fields.size() > 7)
        overview.lines = number_of(fields[7]);
    return overview;
}

std::vector<NntpOverview> parse_nntp_overview(std::string_view text)
{
    std::vector<NntpOverview> overviews;
    for (const std::string_view line : split_lines(text)) {
        if (auto overview = parse_nntp_overview_line(line))
            overviews.push_back(std::move(*overview));
    }
    return overviews;
}

std::vector<NntpGroupInfo> parse_nntp_active(std::string_view text)
{
    std::vector<NntpGroupInfo> groups;
    for (const std::string_view line : split_lines(text)) {
        // The order is name, high, low, status. Tokens after the fourth are cut off, and a line
        // with three gets the status "y". Only the first character of a longer status is kept.
        std::vector<std::string_view> tokens = space_tokens(line);
        if (tokens.size() > kActiveTokens)
            tokens.resize(kActiveTokens);
        if (tokens.size() < 3 || !all_digits(tokens[1]) || !all_digits(tokens[2]))
            continue;
        groups.push_back({.name = std::string(tokens[0]),
                          .high = number_of(tokens[1]),
                          .low = number_of(tokens[2]),
                          .status = tokens.size() > 3 ? tokens[3].front() : 'y'});
    }
    return groups;
}

void apply_nntp_descriptions(std::vector<NntpGroupInfo>& groups, std::string_view text)
{
    // The keys are views into the names in `groups`, so neither the vector nor a name may change
    // while the index is in use; the loop below writes descriptions only. When two groups share a
    // name, the later one gets the description.
    std::unordered_map<std::string_view, std::size_t> index;
    for (std::size_t at = 0; at < groups.size(); ++at)
        index[groups[at].name] = at;
    for (const std::string_view line : split_lines(text)) {
        const std::size_t gap = line.find_first_of(" \t");
        if (gap == line.npos)
            continue;
        const auto found = index.find(line.substr(0, gap));
        if (found == index.end())
            continue;
        // The name ends at the first blank or tab, and trimming removes any further ones that pad
        // the column.
        const std::string_view description = trimmed(line.substr(gap + 1));
        if (description != "?" && description != "No description.")
            groups[found->second].description = decode_mime_header(description);
    }
}

bool nntp_wildmat_match(std::string_view pattern, std::string_view name)
{
    if (pattern.empty())
        return true;
    // Each matching element overwrites the result of those before it. With "comp.*,!comp.lang.*",
    // the name "comp.lang.c" is first accepted and then refused, while "comp.os" stays accepted. A
    // name that no element matches is refused, so a pattern made only of negated elements accepts
    // nothing.
    bool matched = false;
    for (std::string_view element : split(pattern, ',')) {
        const bool negated = consume_prefix(element, "!");
        if (element.empty() ? name.empty() : element_matches(element, name))
            matched = !negated;
    }
    return matched;
}

std::int64_t nntp_xref_number(std::string_view xref, std::string_view group)
{
    for (const std::string_view token : space_tokens(xref)) {
        // Splits at the last colon, so "comp.test:42" gives 42 for "comp.test". A server name in
        // front has no such number and is passed over.
        const auto halves = split_last(token, ':');
        if (halves && halves->before == group && !halves->after.empty() && all_digits(halves->after))
            return number_of(halves->after);
    }
    return 0;
}

std::vector<std::int64_t> nntp_thread_members(const std::vector<NntpOverview>& overviews, std::int64_t number)
{
    const NntpOverview* start = nullptr;
    // The search does not stop at a hit, so the last overview with this number is the one used.
    for (const NntpOverview& overview : overviews) {
        if (overview.number == number)
            start = &overview;
    }
    if (!start)
        return {};
    // The first reference is taken as the thread's root, and an article without references is its
    // own root. Replies are found through the root's id even when the root article is not among
    // the overviews. The article asked for is always a member, as it either is the root or refers
    // to it.
    const std::string root = start->references.empty() ? start->message_id : start->references.front();
    std::vector<std::int64_t> members;
    for (const NntpOverview& overview : overviews) {
        if (overview.message_id == root ||
            std::ranges::find(overview.references, root) != overview.references.end())
            members.push_back(overview.number);
    }
    return members;
}

std::string nntp_date_iso(std::string_view date)
{
    // A missing comma gives npos, which is not below the limit, so a date without a weekday is
    // left whole.
    if (const std::size_t comma = date.find(','); comma < kWeekdayCommaLimit)
        date.remove_prefix(comma + 1);
    const std::vector<std::string_view> tokens = split_words(date, kBlanks);
    if (tokens.size() < 4)
        return {};
    const auto month = month_of(tokens[1]);
    const std::string_view day_digits = tokens[0];
    const std::string_view year_digits = tokens[2];
    if (!month || !all_digits(day_digits) || !all_digits(year_digits))
        return {};
    std::int64_t year = number_of(year_digits);
    // Years of one or two digits get a century: 26 becomes 2026, 49 becomes 2049 and 50 becomes
    // 1950.
    if (year_digits.size() < 3)
        year += year < kCenturyPivot ? 2000 : 1900;
    const std::int64_t day = number_of(day_digits);
    const auto clock = read_clock(tokens[3]);
    // The year has to be checked before it is cast to int below.
    if (!clock || day < 1 || day > 31 || year > kLatestYear)
        return {};
    // The offset is subtracted to get UTC: 10:00 at "-0500" has an offset of -300 minutes and
    // becomes 15:00. Without a zone the time is taken as UTC.
    const int offset = tokens.size() > 4 ? zone_minutes(tokens[4]) : 0;
    const std::int64_t days = days_from_civil(static_cast<int>(year), *month, static_cast<int>(day));
    const UnixTime seconds = days * kSecondsPerDay + clock->hour * kSecondsPerHour +
                             clock->minute * kSecondsPerMinute + clock->second - offset * kSecondsPerMinute;
    return forum::iso_from_unix(seconds);
}

std::int64_t nntp_article_count(const NntpGroupInfo& group)
{
    std::int64_t span = 0;
    if (group.high < group.low)
        return 0;
    // The difference itself can overflow when `low` is negative; the one added after it can
    // overflow when `high` is the largest value and `low` is 0.
    if (__builtin_sub_overflow(group.high, group.low, &span))
        return std::numeric_limits<std::int64_t>::max();
    return saturating_add(span, 1);
}

}  // namespace quorvel
