/*
 * Checks the readers for what a news server sends as text: overview lines, group lists,
 * descriptions, Xref fields and dates, along with wildmat matching and the search for a thread's
 * members. The shared pattern is tolerance: a bad line is skipped while its neighbours survive,
 * and a number too large for 64 bits becomes INT64_MAX. The inputs therefore mix good and broken
 * lines, and the expected lists show which ones remain.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "services/service_fixture.h"
#include "services/usenet/nntp_overview.h"

namespace quorvel {
namespace {

using namespace test;
using testing::ElementsAre;

// Flattens each group into "name high low status description". The space before the description is
// added only when there is one, so an expected row has no trailing blank.
std::vector<std::string> group_fields(const std::vector<NntpGroupInfo>& groups)
{
    std::vector<std::string> rows;
    for (const NntpGroupInfo& group : groups)
        rows.push_back(
            concat({group.name, " ", std::to_string(group.high), " ", std::to_string(group.low), " ",
                    std::string(1, group.status), group.description.empty() ? "" : " ", group.description}));
    return rows;
}

TEST(UsenetOverview, ReadsOverviewLines)
{
    // Six fields are the minimum: the references may be empty, but their tab must be there. The
    // carriage return is no part of them, and absent byte counts read as 0.
    const auto first = parse_nntp_overview_line("123\tSubj\tA\tD\t<id1>\t\r");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->number, 123);
    EXPECT_EQ(first->message_id, "id1");
    EXPECT_TRUE(first->references.empty());
    EXPECT_EQ(first->bytes, 0);

    const auto full =
        parse_nntp_overview_line("5\t=?utf-8?q?S=C3=A9?=\tF\tD\t<m>\t<r1> <r2>\t1200\t30\tXref: host g:5");
    ASSERT_TRUE(full);
    // Encoded words are decoded while reading, so later code sees plain UTF-8.
    EXPECT_EQ(full->subject, "S\xC3\xA9");
    EXPECT_THAT(full->references, ElementsAre("r1", "r2"));
    EXPECT_EQ(full->bytes, 1200);
    EXPECT_EQ(full->lines, 30);

    // The first line lacks the references field, and the others lack a usable number.
    for (std::string_view line : {"123\tSubj\tA\tD\t<id1>", "12a\ts\tf\td\tm\tr", "\ts\tf\td\tm\tr", ""})
        EXPECT_FALSE(parse_nntp_overview_line(line)) << line;
    EXPECT_EQ(parse_nntp_overview_line("99999999999999999999999\ts\tf\td\tm\tr")->number, INT64_MAX);
    // Neither the lone dot nor "bad" stops the reading, so the second article is still found.
    EXPECT_EQ(parse_nntp_overview("1\ts\tf\td\tm\tr\n.\nbad\n2\ts\tf\td\tm\tr").size(), 2u);
}

TEST(UsenetOverview, ReadsActiveListsAndDescriptions)
{
    // Fields are separated by runs of spaces, not tabs, so "alt.tab\t7 2" has too few and is
    // dropped. A missing status becomes "y", leading zeros are ignored, and words after the status
    // are skipped.
    std::vector<NntpGroupInfo> groups = parse_nntp_active(
        "comp.lang.c 0000012345 0000010000 m\r\nalt.x 5 1\nalt.x 5\nalt.y five 1 y\nalt.z  7   2  n extra\n"
        "alt.tab\t7 2\nbig 99999999999999999999999 1\n");
    EXPECT_THAT(group_fields(groups), ElementsAre("comp.lang.c 12345 10000 m", "alt.x 5 1 y", "alt.z 7 2 n",
                                                  "big 9223372036854775807 1 y"));
    // Placeholders such as "?" and "No description." count as no description, so "?" doesn't
    // overwrite "C language". Descriptions fill in known groups and add no new ones.
    apply_nntp_descriptions(groups, "comp.lang.c\tC language\r\ncomp.lang.c   ?\nalt.x No description.\n"
                                    "alt.z =?utf-8?q?Z=C3=A9?=  \nunknown.group x\nnospace\n");
    EXPECT_THAT(group_fields(groups), ElementsAre("comp.lang.c 12345 10000 m C language", "alt.x 5 1 y",
                                                  "alt.z 7 2 n Z\xC3\xA9", "big 9223372036854775807 1 y"));
    // Both ends count: 12345 - 10000 + 1 = 2346. A high below the low means an empty group.
    EXPECT_EQ(nntp_article_count(groups[0]), 2346);
    EXPECT_EQ(nntp_article_count({.high = 4, .low = 5}), 0);
    EXPECT_EQ(nntp_article_count({.high = 5, .low = 5}), 1);
    EXPECT_EQ(nntp_article_count(groups[3]), INT64_MAX);
    // The plain difference would overflow a signed 64-bit integer, so the count is capped.
    EXPECT_EQ(nntp_article_count({.high = INT64_MAX, .low = INT64_MIN}), INT64_MAX);
}

TEST(UsenetOverview, MatchesWildmats)
{
    // The last matching part of a list decides, so "comp.lang.c" passes "comp.*" and is then
    // excluded by the negated part. A list of negations alone matches nothing, not even "misc". In
    // a set, a leading "]" and a trailing "-" are literal, and an unclosed set still works. An
    // empty pattern accepts each name, but the empty part in "a," matches the empty name.
    const struct {
        std::string_view pattern;
        std::string_view name;
        bool matches;
    } cases[] = {
        {"comp.*,!comp.lang.*", "comp.os", true},
        {"comp.*,!comp.lang.*", "comp.lang.c", false},
        {"!comp.*", "comp.os", false},
        {"!comp.*", "misc", false},
        {"a*b", "ab", true},
        {"a*b", "axxb", true},
        {"a*b", "axxbc", false},
        {"*a*a*", "banana", true},
        {"[a-c]x", "bx", true},
        {"[a-c]x", "dx", false},
        {"[^a-c]x", "dx", true},
        {"[!a]x", "ax", false},
        {"[]a]x", "]x", true},
        {"[a-]x", "-x", true},
        {"?x", "ax", true},
        {"Comp.*", "comp.os", false},
        {"", "anything", true},
        {"a,", "", true},
        {"[abc", "b", true},
    };
    for (const auto& [pattern, name, matches] : cases)
        EXPECT_EQ(nntp_wildmat_match(pattern, name), matches) << pattern << " " << name;
}

TEST(UsenetOverview, FindsXrefNumbersAndThreadMembers)
{
    EXPECT_EQ(nntp_xref_number("srv comp.lang.c:42 alt.x:7", "comp.lang.c"), 42);
    // The group name has to match in full; a prefix like "comp.lang" must not pick up the number
    // of "comp.lang.c".
    EXPECT_EQ(nntp_xref_number("srv comp.lang.c:42 alt.x:7", "comp.lang"), 0);
    // Entries without a clean number are passed over, and the search goes on to "g:3".
    EXPECT_EQ(nntp_xref_number("srv g: g:12a g:3", "g"), 3);

    const std::vector<NntpOverview> overviews = {
        {.number = 1, .message_id = "A"},
        {.number = 2, .message_id = "B", .references = {"A"}},
        {.number = 3, .message_id = "C", .references = {"A", "B"}},
        {.number = 4, .message_id = "D"},
    };
    // The whole thread comes back whichever member is asked for, the first article or a late
    // reply.
    for (const std::int64_t number : {1, 2, 3})
        EXPECT_THAT(nntp_thread_members(overviews, number), ElementsAre(1, 2, 3)) << number;
    EXPECT_THAT(nntp_thread_members(overviews, 4), ElementsAre(4));
    EXPECT_TRUE(nntp_thread_members(overviews, 9).empty());
}

// The values agree with an independent reader of RFC 5322 dates, where it reads them at all.
TEST(UsenetOverview, TurnsMailDatesIntoUtc)
{
    // Offsets are subtracted to reach UTC: 10:00 at -0500 is 15:00. Two-digit years split between
    // centuries, 26 giving 2026 and 99 giving 1999. A leap second is held at 59, so 23:59:60 at
    // +0130 becomes 22:29:59, and a missing zone counts as UTC. 31 Feb runs over into 3 March, but
    // day 32 and hour 24 are refused. The epoch itself gives an empty result, the same as an
    // unreadable date.
    const Mapping cases[] = {
        {"Mon, 14 Dec 2026 10:00:00 +0000", "2026-12-14T10:00:00Z"},
        {"14 Dec 26 10:00 -0500", "2026-12-14T15:00:00Z"},
        {"14 dec 2026 10:00:00 PST", "2026-12-14T18:00:00Z"},
        {"2 Jan 99 00:00:00 GMT", "1999-01-02T00:00:00Z"},
        {"5 Jul 2001 12:30:45 EDT", "2001-07-05T16:30:45Z"},
        {"Tue, 1 Mar 1994 23:59:60 +0130", "1994-03-01T22:29:59Z"},
        {"31 Feb 2026 00:00:00 +0000", "2026-03-03T00:00:00Z"},
        {"2026-12-14T10:00:00Z", ""},
        {"14 Dec 2026 24:00:00", ""},
        {"1 Jan 1970 00:00:00 +0000", ""},
        {"32 Dec 2026 00:00:00", ""},
        {"14 Dez 2026 10:00:00", ""},
        {"14 Dec 2026 10", ""},
        {"14 Dec 10000 10:00:00", ""},
        {"14 Dec 99999999999999999999 10:00:00", ""},
        {"99999999999999999999 Dec 2026 10:00:00", ""},
        {"Monday, 14 Dec 2026 10:00:00", "2026-12-14T10:00:00Z"},
        {"", ""},
    };
    for (const auto& [date, iso] : cases)
        EXPECT_EQ(nntp_date_iso(date), iso) << date;
}

}  // namespace
}  // namespace quorvel
