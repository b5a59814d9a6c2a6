/*
 * Feeds hand-written replies to three parsers and compares the rows they return and the text they
 * leave in the message they are pointed at. The helper rows flattens every site into one string,
 * so a single matcher covers domain, score, category and order. Within a test one message variable
 * is carried from call to call, so a check that it stays unchanged depends on what ran before it.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "services/discovery/similar_site_replies.h"

namespace quorvel {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// "domain score category" for each row.
std::vector<std::string> rows(const std::vector<SimilarSite>& sites)
{
    std::vector<std::string> found;
    // std::to_string writes six decimals, so 0.85 becomes "0.850000" and the cut to four
    // characters leaves "0.85". It cuts instead of rounding and fits scores from 0 to below 10. An
    // empty category leaves a trailing space, as in "c.org 0.00 ".
    for (const SimilarSite& site : sites)
        found.push_back(site.domain + " " + std::to_string(site.score).substr(0, 4) + " " + site.category);
    return found;
}

TEST(SimilarSiteReplies, ReadsMatchScores)
{
    // Scores are percentages, as numbers or as strings: 85 gives 0.85 and "250" is held at 1.00,
    // while -5, true and "nan" all give 0.00. An empty domain is replaced by the host of the url.
    // The bad domain and the bare 7 yield no row.
    const std::string_view reply = R"({"error": 3, "data": "no", "results": [
        {"domain": "A.org", "match_score": 85, "category": "a", "subcategory": "b", "title": " T "},
        {"domain": "", "url": "https://www.b.org/x", "match_score": "250", "subcategory": "b"},
        {"domain": "c.org", "match_score": -5}, {"domain": "d.org", "match_score": true},
        {"domain": "e.org", "match_score": "nan"}, {"domain": "bad_domain"}, 7]})";
    // Starts with a marker text because a reply that yields rows must leave the message alone,
    // here even with a number under "error".
    std::string message = "untouched";
    const std::vector<SimilarSite> sites = parse_match_score_reply(reply, &message);
    EXPECT_THAT(rows(sites), ElementsAre("a.org 0.85 a \u203A b", "b.org 1.00 b", "c.org 0.00 ",
                                         "d.org 0.00 ", "e.org 0.00 "));
    EXPECT_EQ(sites[0].title, "T");
    EXPECT_EQ(sites[0].source, "Match score");
    EXPECT_EQ(message, "untouched");
    EXPECT_THAT(parse_match_score_reply(R"({"error": "quota"})", &message), IsEmpty());
    EXPECT_EQ(message, "Match score: quota");
    EXPECT_THAT(parse_match_score_reply("<html>", &message), IsEmpty());
    EXPECT_EQ(message, "Match score: unreadable reply");
}

TEST(SimilarSiteReplies, ReadsTheSiteDataOfAPage)
{
    const std::string_view page = R"(<script id="__NEXT_DATA__" type="application/json">{"props":{"pageProps":
        {"siteData":{"SimilarSites":[{"Site":"x.org","Grade":0.7,"Category":"a_b/c","Title":"X"}]}}}}</script>)";
    std::string message;
    // In a category an underscore becomes a space and a slash becomes the angle sign, so "a_b/c"
    // reads "a b › c".
    EXPECT_THAT(rows(parse_site_data_page(page, &message)), ElementsAre("x.org 0.70 a b \u203A c"));
    const struct {
        std::string_view page;
        std::string_view message;
    } failures[] = {
        {"<p>short</p>", "Site data: page without site data"},
        {R"(<script id="__NEXT_DATA__">{})", "Site data: truncated site data"},
        {R"(<script id="__NEXT_DATA__">{</script>)", "Site data: unreadable site data"},
    };
    for (const auto& [text, expected] : failures) {
        EXPECT_THAT(parse_site_data_page(text, &message), IsEmpty());
        EXPECT_EQ(message, expected);
    }
    // The last failure left its text here. Without clearing it, the check that an empty list is a
    // valid answer without a message would fail.
    message.clear();
    EXPECT_THAT(
        parse_site_data_page(
            R"(<script id="__NEXT_DATA__">{"props":{"pageProps":{"siteData":{"SimilarSites":[]}}}}</script>)",
            &message),
        IsEmpty());
    EXPECT_EQ(message, "");
}

TEST(SimilarSiteReplies, ReadsSimilaritiesMostSimilarFirst)
{
    std::string message;
    // Equal scores keep the order of the reply: a.org and c.org both have 0.2, one as a number and
    // one as a string, and a.org stays first.
    EXPECT_THAT(
        rows(parse_similarity_reply(R"({"msg": "fine", "similar": [{"domain": "a.org", "similarity": 0.2},
        {"domain": "https://B.org/p", "similarity": 0.9}, {"domain": "c.org", "similarity": "0.2"}]})",
                                    &message)),
        ElementsAre("b.org 0.90 ", "a.org 0.20 ", "c.org 0.20 "));
    // When both are present, "msg" is preferred to "error".
    EXPECT_THAT(parse_similarity_reply(R"({"error": "e", "msg": "m"})", &message), IsEmpty());
    EXPECT_EQ(message, "Similarity: m");
    EXPECT_THAT(parse_similarity_reply(R"({"error": "e"})", &message), IsEmpty());
    EXPECT_EQ(message, "Similarity: e");
    EXPECT_THAT(parse_similarity_reply("[]", nullptr), IsEmpty());
}

}  // namespace
}  // namespace quorvel
