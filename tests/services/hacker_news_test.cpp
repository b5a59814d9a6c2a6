/*
 * Checks which Hacker News addresses are recognised and what they parse to, then the bar of lists
 * and the conversion of comment HTML into document nodes. Parsing yields a list, an item or a
 * user, with a page number that counts for lists.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "services/service_fixture.h"
#include "services/social/hacker_news.h"

namespace quorvel {
namespace {

TEST(HackerNews, KnowsItsPages)
{
    // Fields that do not apply stay empty or zero, and the page falls back to 1. So "p=0" and an
    // empty "p" give 1, "pp" is not taken for "p", an item ignores its "p", and "12abc" is read as
    // 12 up to the first letter.
    const struct {
        std::string_view address;
        std::string_view list;
        std::int64_t item;
        std::string_view user;
        int page;
    } pages[] = {
        {"HTTPS://NEWS.YCOMBINATOR.COM \t", "top", 0, "", 1},
        {"https://news.ycombinator.com/newest?p=3", "new", 0, "", 3},
        {"https://news.ycombinator.com/news?p=0", "top", 0, "", 1},
        {"https://news.ycombinator.com/news?pp=5&p=", "top", 0, "", 1},
        {"https://news.ycombinator.com/item?id=123&p=4", "", 123, "", 1},
        {"https://news.ycombinator.com/item?id=12abc", "", 12, "", 1},
        {"https://news.ycombinator.com/user?id=pg_1.x", "", 0, "pg_1.x", 1},
    };
    for (const auto& [address, list, item, user, page] : pages) {
        const auto parsed = parse_hn_url(address);
        ASSERT_TRUE(parsed) << address;
        EXPECT_EQ(parsed->list, list);
        EXPECT_EQ(parsed->item, item);
        EXPECT_EQ(parsed->user, user);
        EXPECT_EQ(parsed->page, page);
    }
    // The match is strict: an explicit port, another host, a trailing slash, a missing or negative
    // id and an escaped blank in a user name are each refused.
    for (std::string_view address :
         {"https://news.ycombinator.com:443/", "https://www.news.ycombinator.com/",
          "https://news.ycombinator.com/news/", "https://news.ycombinator.com/jobs",
          "https://news.ycombinator.com/item", "https://news.ycombinator.com/item?id=-5",
          "https://news.ycombinator.com/user?id=a%20b", "news.ycombinator.com/news"})
        EXPECT_FALSE(is_hn_url(address)) << address;
}

TEST(HackerNews, MarksTheListInItsBarAndQuotesInComments)
{
    EXPECT_EQ(test::rows_outline(hn_service_bar("https://news.ycombinator.com/").value().rows),
              "*Top New Best Ask HN Show HN");
    // An item belongs to no list, so nothing is marked.
    EXPECT_EQ(test::rows_outline(hn_service_bar("https://news.ycombinator.com/item?id=1").value().rows),
              "Top New Best Ask HN Show HN");
    Document doc;
    doc.create(NodeKind::Doc);
    // A paragraph that starts with ">" becomes a quote without the sign, and the relative link is
    // resolved against the site.
    hn_append_html(doc, doc.root, R"(<p>&gt; quoted<p>see <a href="item?id=2">this</a>)");
    EXPECT_EQ(test::page_outline(doc),
              R"(quote("quoted") p("see " a[href=https://news.ycombinator.com/item?id=2]"this"))");
}

}  // namespace
}  // namespace quorvel
