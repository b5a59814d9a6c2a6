/*
 * Checks the text form in which the outcome of looking for a sitemap is kept per host, and how
 * long such an outcome may be reused. A record is one line of host, yes or no, and a time,
 * separated by single spaces. Writing, reading and freshness are tested apart, with the current
 * time passed in, so no clock is involved.
 */
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "services/discovery/sitemap_probes.h"

namespace quorvel {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

constexpr auto kFound = SitemapProbeOutcome::Found;
constexpr auto kMissing = SitemapProbeOutcome::Missing;

TEST(SitemapProbes, WritesOnlyWhatCanBeReadBack)
{
    // An unknown outcome, an empty host and a host with a space get no line, since a space would
    // shift the fields. A tab inside a host survives.
    const std::string text = format_sitemap_probes({{"a.org", {kFound, 17}},
                                                    {"b.org", {kMissing, -3}},
                                                    {"c.org", {SitemapProbeOutcome::Unknown, 1}},
                                                    {"", {kFound, 1}},
                                                    {"d e", {kFound, 1}},
                                                    {"t\tab", {kFound, 2}}});
    EXPECT_EQ(text, "# quorvel: hosts with / without a sitemap\na.org yes 17\nb.org no -3\nt\tab yes 2\n");
    EXPECT_THAT(parse_sitemap_probes(text), ElementsAre(Pair("a.org", SitemapProbeRecord{kFound, 17}),
                                                        Pair("t\tab", SitemapProbeRecord{kFound, 2})));
    EXPECT_THAT(parse_sitemap_probes(format_sitemap_probes({})), IsEmpty());
}

TEST(SitemapProbes, SkipsLinesThatAreNotRecords)
{
    // The first line is trimmed and its host lowered to a.b; no later line for a.b displaces it.
    // Wrong case in "Yes", a double space, a plus sign and a number too large spoil a line.
    const std::string_view text = "  A.B yes 17\t\n  # note\na.b Yes 1\na.b maybe 1\na.b yes\na.b yes \n"
                                  "a.b  yes 1\na.b no +1\na.b no 1\r\na.b no 99999999999999999999\nc.d no 5";
    EXPECT_THAT(parse_sitemap_probes(text), ElementsAre(Pair("a.b", SitemapProbeRecord{kFound, 17}),
                                                        Pair("c.d", SitemapProbeRecord{kMissing, 5})));
}

TEST(SitemapProbes, TrustsAnOutcomeForAWhile)
{
    // The limit is exclusive: a found outcome of age 2591999 is fresh, one of 2592000 is not. A
    // missing one expires sooner, and a record from the future is not fresh.
    EXPECT_TRUE(sitemap_probe_fresh({kFound, 100}, 100));
    EXPECT_TRUE(sitemap_probe_fresh({kFound, 100}, 100 + 2591999));
    EXPECT_FALSE(sitemap_probe_fresh({kFound, 100}, 100 + 2592000));
    EXPECT_FALSE(sitemap_probe_fresh({kFound, 100}, 99));
    EXPECT_TRUE(sitemap_probe_fresh({kMissing, 0}, 604799));
    EXPECT_FALSE(sitemap_probe_fresh({kMissing, 0}, 604800));
    EXPECT_FALSE(sitemap_probe_fresh({SitemapProbeOutcome::Unknown, 0}, 0));
}

}  // namespace
}  // namespace quorvel
