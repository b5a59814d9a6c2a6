/*
 * Checks the short text references to forum pages: how they parse and print, how they map to web
 * addresses and back, which page lies above them, and which links the service bar offers. Most
 * tests are tables of input and expected text, where the input goes through parsed and then
 * through the one function under test. An empty expected string means that there is no such
 * reference or page.
 */
#include <limits>

#include <gtest/gtest.h>

#include "services/forums/forum_ref.h"
#include "services/forums/forum_service_bar.h"
#include "services/forums/forum_web_address.h"
#include "services/service_fixture.h"

namespace quorvel {
namespace {

using test::Mapping;

// For references the test expects to be good: value() throws on a refused one, which fails the
// test there. Bad references are checked with is_forum_ref instead.
ForumRef parsed(std::string_view text)
{
    return parse_forum_ref(text).value();
}

TEST(ForumRef, PrintsInCanonicalForm)
{
    // Hosts are lower-cased, outer slashes dropped, and parameters printed in the order query,
    // page, cursor. Keys are case-sensitive and the first valid one counts, so
    // "Page=3&page=4&page=5" gives page 4. A negative page or a cursor with a slash is dropped
    // without refusing the reference.
    const Mapping cases[] = {
        {" DISCOURSE:Forum.Example:8080//t/a/1/ ", "discourse:forum.example:8080/t/a/1"},
        {"flarum:x.org?cursor=a~b&page=2x&query=a+b%20c#id:3",
         "flarum:x.org?query=a%20b%20c&page=2&cursor=a~b#id:3"},
        {"lobsters:newest?page=-4&cursor=a/b", "lobsters:newest"},
        {"lobsters:?Page=3&page=4&page=5", "lobsters:?page=4"},
        {"fourchan:g", "fourchan:g/"},
        {"bsky:", "bsky:bsky.app/feed/whats-hot"},
        {"digg:tech?cursor=a:b", "digg:tech?cursor=a%3Ab"},
        {"twitter:/i/status/12/", "twitter:i/status/12"},
    };
    for (const auto& [from, to] : cases)
        EXPECT_EQ(forum_ref_string(parsed(from)), to);
    // The page is kept below the largest int, so adding one for a link to the next page can't
    // overflow.
    EXPECT_LT(parsed("lobsters:?page=99999999999").page, std::numeric_limits<int>::max());
}

TEST(ForumRef, RefusesBadHostsAndPaths)
{
    // The refusals cover a missing or malformed host, unknown paths, and parameters that a page
    // doesn't take. "sixteen_letters_x" has 17 characters, over the 15 that a Twitter handle may
    // have.
    for (std::string_view text :
         {"", "forum:x", "discourse:/t/1", "discourse:-x", "flarum:a_b", "twitter:", "twitter:Search",
          "twitter:I/status/1", "twitter:a/status/12a", "twitter:a/likes", "twitter:sixteen_letters_x",
          "digg:tech/hot/7d", "digg:all/abc123", "digg:tech?page=2", "digg:search", "digg:tech?query=x",
          "digg:tech/abc123?page=26", "digg:post/1"})
        EXPECT_FALSE(is_forum_ref(text)) << text;
}

TEST(ForumWebAddress, MapsBothWays)
{
    const Mapping cases[] = {
        {"https://lobste.rs/newest/page/3", "lobsters:newest?page=3"},
        {"https://lobste.rs/page/2", "lobsters:?page=2"},
        {"https://boards.4chan.org/g/", "fourchan:g/"},
        {"https://boards.4chan.org/g/thread/12", "fourchan:g/thread/12"},
        {"https://tex.stackexchange.com/questions/tagged/fonts?page=2",
         "stackexchange:tex.stackexchange.com/questions/tagged/fonts?page=2"},
        {"https://www.lesswrong.com/posts/a1/hello?commentId=c9", "lesswrong:posts/a1/hello#id:c9"},
        {"https://bsky.app/profile/ada.example/post/3k", "bsky:ada.example/post/3k"},
        {"https://bsky.app/search?q=a%20b", "bsky:search?query=a%20b"},
        {"https://digg.com/?filter=top", "digg:all/top"},
        {"https://digg.com/tech/abc123", "digg:tech/abc123"},
        {"https://x.com/ada/status/12", "twitter:ada/status/12"},
    };
    // Both columns must be in canonical form, since each is rebuilt from the other. Spellings that
    // work in one direction alone belong in the next test.
    for (const auto& [web, native] : cases) {
        EXPECT_EQ(forum_ref_from_web_url(web), native);
        EXPECT_EQ(forum_web_url(parsed(native)), web);
    }
    // The replies tab maps to the plain profile address, so this pair can't go in the table above.
    EXPECT_EQ(forum_web_url(parsed("bsky:ada.example/replies")), "https://bsky.app/profile/ada.example");
    EXPECT_EQ(forum_web_url(parsed("discourse:x.org/top?page=3")), "https://x.org/top?page=3");
}

TEST(ForumWebAddress, ReadsOtherSpellingsAndNothingElse)
{
    const Mapping cases[] = {
        {" HTTP://WWW.Lobste.rs:80/s/abc/a_title ", "lobsters:s/abc"},
        {"https://lobste.rs/hottest.json", "lobsters:"},
        {"https://lobste.rs/~ada", "lobsters:~ada/stories"},
        {"https://boards.4channel.org/g/thread/12/slug#p34", "fourchan:g/thread/12#id:34"},
        {"https://boards.4chan.org/g/3", "fourchan:g/"},
        {"https://www.superuser.com/questions/5/slug/7#7", "stackexchange:superuser.com/questions/5#id:7"},
        {"https://stackoverflow.com/q/5/99", "stackexchange:stackoverflow.com/questions/5"},
        {"https://lesswrong.com/tag/logic", "lesswrong:w/logic"},
        {"https://mobile.twitter.com/i/web/status/12", "twitter:i/status/12"},
        {"https://x.com/ada/with_replies", "twitter:ada"},
        {"https://x.com/explore", ""},
        {"https://api.stackexchange.com/questions", ""},
        {"https://notstackexchange.com/questions", ""},
        {"https://lobste.rs/about", ""},
        {"https://bsky.app/search", ""},
        {"https://digg.com/tech/top", ""},
        {"ftp://lobste.rs/", ""},
    };
    for (const auto& [web, native] : cases)
        EXPECT_EQ(forum_ref_from_web_url(web), native) << web;
}

TEST(ForumWebAddress, GoesUpOneLevel)
{
    // Page and anchor are dropped on the way up. "twitter:i/status/1" names no user, so it has
    // nowhere to go, while "twitter:ada/status/1" leads to ada.
    const Mapping cases[] = {
        {"discourse:x.org/t/a/1?page=2#id:3", "discourse:x.org"},
        {"discourse:x.org", ""},
        {"fourchan:g/thread/1", "fourchan:g/"},
        {"fourchan:g", "fourchan:"},
        {"twitter:ada/status/1", "twitter:ada"},
        {"twitter:i/status/1", ""},
        {"bsky:ada/post/1", "bsky:ada"},
        {"bsky:hashtag/x", ""},
        {"digg:tech/top/7d", "digg:tech/top"},
    };
    for (const auto& [from, to] : cases)
        EXPECT_EQ(forum_up_ref(parsed(from)), to) << from;
}

TEST(ForumServiceBar, MarksThePageShown)
{
    // In the printed rows an asterisk marks the current link and a bar separates rows.
    // "digg:tech/top" names no period, yet Today is marked as its default; a single post on bsky
    // gets no rows.
    const Mapping cases[] = {
        {"discourse:x.org/latest?page=3", "*Latest Top Categories"},
        {"lobsters:s/abc", "Hottest Newest Active"},
        {"fourchan:g", "Boards */g/"},
        {"bsky:ada/media", "ada: Posts Replies *Media Feeds"},
        {"bsky:ada/post/1", ""},
        {"digg:tech/top",
         "All AI *Technology Gaming Entertainment World & Business Science Sports"
         " | Sort: Trending *Top Best Hot Newest | From: *Today 24 hours 7 days 30 days Year All time"},
    };
    for (const auto& [address, rows] : cases)
        EXPECT_EQ(test::rows_outline(forum_service_bar(parsed(address)).rows), rows);

    const ServiceBar bar = forum_service_bar(parsed("flarum:x.org/d/1"));
    EXPECT_EQ(bar.name, "x.org");
    EXPECT_EQ(bar.home, "flarum:x.org");
    EXPECT_EQ(bar.color, service_color_for("flarum:x.org"));
    // The second link of the sort row keeps the query but drops the cursor of the current page.
    EXPECT_EQ(forum_service_bar(parsed("digg:search?query=a&cursor=c")).rows[1].links[1].target,
              "digg:search/score?query=a");
}

}  // namespace
}  // namespace quorvel
