/*
 * Checks how an address is reduced to a bare domain, how its parent domains are listed and how
 * suggestions from several sources are merged. The expectations build on one another, since the
 * parent domains and the merge both accept a full address and work with the domain in it.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "services/discovery/similar_sites.h"
#include "services/service_fixture.h"

namespace quorvel {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::IsEmpty;

TEST(SimilarSites, FindsTheDomainOfAnyAddress)
{
    const Mapping cases[] = {
        {" https://u@WWW.A.B.:8080/p?q#f ", "a.b"},
        {"www.www.a.b", "www.a.b"},
        {"a.b:", "a.b"},
        {"www.", "www"},
        {"a.www.b", "a.www.b"},
        {"[::1]:80", "[::1]:80"},
        {"a.b/x?u=scheme://c.d", "c.d"},
        {"/a.b", ""},
        {"", ""},
        {"  ", ""},
        {"https://", ""},
        {"u@", ""},
        {":80", ""},
    };
    for (const auto& [text, domain] : cases)
        EXPECT_EQ(similar_site_domain(text), domain) << text;
    for (std::string_view good : {"a-", "a.-b", "x.1a"})
        EXPECT_TRUE(domain_chars_ok(good)) << good;
    for (std::string_view bad : {"-a", ".a", "a.", "a..b", "A.b", "a_b", "", "\xC3\xA9.b"})
        EXPECT_FALSE(domain_chars_ok(bad)) << bad;
    // Each character is allowed here, so the refusal comes from the length.
    EXPECT_FALSE(domain_chars_ok(std::string(254, 'a')));
}

TEST(SimilarSites, ListsTheParentDomainsOfASite)
{
    // The list runs from the full name upwards and stops before a public suffix: co.uk and gov.au
    // are left out, but gov.com is an ordinary domain and is listed.
    EXPECT_THAT(related_domains("https://x.y.z.com/p"), ElementsAre("x.y.z.com", "y.z.com", "z.com"));
    EXPECT_THAT(related_domains("x.y.co.uk"), ElementsAre("x.y.co.uk", "y.co.uk"));
    EXPECT_THAT(related_domains("x.co"), ElementsAre("x.co"));
    EXPECT_THAT(related_domains("x.gov.au"), ElementsAre("x.gov.au"));
    EXPECT_THAT(related_domains("x.gov.com"), ElementsAre("x.gov.com", "gov.com"));
    // A suffix alone, a single label, an IP address and a name with an underscore have no related
    // domains.
    for (std::string_view none : {"co.uk", "localhost", "10.0.0.1", "A_B.c"})
        EXPECT_THAT(related_domains(none), IsEmpty()) << none;
}

TEST(SimilarSites, MergesSuggestionsWithoutRepeatingADomain)
{
    // The entry already present wins over a later one, and the first of two new ones wins. The
    // site's own domain is dropped despite its score, after its address has been reduced to
    // own.org.
    std::vector<SimilarSite> into = {{.domain = "a.org", .source = "first"}};
    merge_similar_sites(into,
                        {{.domain = "b.org", .source = "one"},
                         {.domain = "a.org", .source = "two"},
                         {.domain = "b.org", .source = "three"},
                         {.domain = "own.org", .score = 1},
                         {.domain = ""}},
                        "https://www.own.org/");
    std::vector<std::string> found;
    for (const SimilarSite& site : into)
        found.push_back(site.domain + " " + site.source);
    EXPECT_THAT(found, ElementsAre("a.org first", "b.org one"));
    const RelatedResult result = related_fetch("", {});
    EXPECT_EQ(result.domain, "");
    EXPECT_THAT(result.messages, ElementsAre("Related sites need a build with -DQUORVEL_WEB=ON."));
}

}  // namespace
}  // namespace quorvel
