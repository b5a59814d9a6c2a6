/*
 * Builds documents for posts, timelines and conversations from hand-written JSON and compares them
 * with expected outlines. The answers come in two shapes: the classic form, with entities and
 * created_at, read by x_tweet_document and x_timeline_document, and the form with facets and
 * authors read by x_conversation_document. messages() gives the order and nesting of the posts,
 * page_outline() the content as one string, so most checks look for a fragment of it. The JSON
 * mixes good entries with incomplete ones, and the expected outlines show which of them are passed
 * over.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "services/service_fixture.h"
#include "services/social/x_pages.h"
#include "services/social/x_posts.h"

namespace quorvel {
namespace {

using namespace forum::x;
using test::json;
using test::link_targets;
using test::messages;
using test::page_outline;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

TEST(XPosts, NameTimeAndSizeTheirParts)
{
    // An offset of +0000 is written as Z and others as hours and minutes, with the clock time left
    // as it was. Month names are matched with their case, so "oct" makes the whole text come back
    // unchanged.
    const test::Mapping times[] = {
        {"Wed Oct 10 20:19:24 +0000 2018", "2018-10-10T20:19:24Z"},
        {"Wed Oct 10 20:19:24 -0500 2018", "2018-10-10T20:19:24-05:00"},
        {"Wed oct 10 20:19:24 +0000 2018", "Wed oct 10 20:19:24 +0000 2018"},
        {"2018-10-10T20:19:24Z", "2018-10-10T20:19:24Z"},
    };
    for (const auto& [text, iso] : times)
        EXPECT_EQ(twitter_time(text), iso);
    // The old query is replaced as a whole on the image host, so "format=jpg" goes too. On another
    // host the query is removed and no size is added.
    EXPECT_EQ(pbs_sized("https://pbs.twimg.com/media/a.jpg?format=jpg&name=small", "orig"),
              "https://pbs.twimg.com/media/a.jpg?name=orig");
    EXPECT_EQ(pbs_sized("https://x.org/a.jpg?s=1", "orig"), "https://x.org/a.jpg");
    // 83,400 ms are 83 whole seconds, shown as 1:23. A GIF gets no length, even when one is given.
    EXPECT_EQ(video_media(false, "", "", 83'400).label, "Video (1:23)");
    EXPECT_EQ(video_media(false, "", "", 499).label, "Video (0:00)");
    EXPECT_EQ(video_media(true, "", "", 5000).label, "GIF");
    // With no screen name, "i" takes its place in the reference.
    EXPECT_EQ(status_ref("", "123"), "twitter:i/status/123");
    EXPECT_EQ(display_name({.screen_name = "ann_b", .name = "Ann"}), "Ann (@ann_b)");
}

// Indices count characters, not bytes: "é" and the blank fill 0 and 1, so "@ab" is 2 to 5,
// although its first byte is the fourth of the text. Indices may also come as strings, as with the
// hashtag. A mention without a screen name and a hashtag with an empty range make no link.
TEST(XPages, ShowAPostFromItsClassicForm)
{
    // "é @ab #tag https://t.co/x https://t.co/m": a two-byte letter before the mention.
    const Json status =
        json(R"({"__typename": "Tweet", "id_str": "2", "created_at": "Wed Oct 10 20:19:24 +0000 2018",
        "user": {"screen_name": "ann", "name": "Ann"}, "full_text": "\u00e9 @ab #tag https://t.co/x https://t.co/m &amp;",
        "display_text_range": ["0", 200], "favorite_count": 1200, "reply_count": 3,
        "in_reply_to_status_id_str": "1", "in_reply_to_screen_name": "bob",
        "entities": {"user_mentions": [{"screen_name": "AB", "indices": [2, 5]}, {"indices": [2, 5]}],
                     "hashtags": [{"text": "tag", "indices": ["6", "10"]}, {"text": "x", "indices": [7, 7]}],
                     "urls": [{"url": "https://t.co/x", "expanded_url": "https://example.org/a", "display_url": "example.org/a",
                               "indices": [11, 25]}],
                     "media": [{"url": "https://t.co/m", "indices": [26, 40]}]},
        "extended_entities": {"media": [
            {"type": "photo", "media_url_https": "https://pbs.twimg.com/media/p.jpg", "ext_alt_text": "cat"},
            {"type": "video", "media_url_https": "https://pbs.twimg.com/t.jpg", "video_info": {"duration_millis": 83400,
             "variants": [{"content_type": "application/x-mpegURL", "url": "s.m3u8"},
                          {"content_type": "video/mp4", "bitrate": 1, "url": "low.mp4"},
                          {"content_type": "video/mp4", "bitrate": 9, "url": "high.mp4"}]}}]},
        "card": {"name": "poll2choice_text_only", "binding_values": {
            "choice1_label": {"string_value": "A"}, "choice1_count": {"string_value": "1"},
            "choice2_label": {"string_value": "B"}, "choice4_label": {"string_value": "D"}}},
        "quoted_status": {"id_str": "", "text": "ignored"}, "quoted_tweet": {"id_str": "9", "text": "not read"},
        "parent": {"id_str": "1", "user": {"screen_name": "bob"}, "text": "question"}, "note_tweet": null})");
    const Document doc = x_tweet_document(status, test::forum_ref("twitter:ann/status/2"), "timeout");
    EXPECT_EQ(doc.meta.title, "X — Ann (@ann)");
    // The parent is shown as a message of its own ahead of the post that answers it.
    EXPECT_THAT(messages(doc), ElementsAre("1< @bob", "2< Ann (@ann)"));
    const std::string outline = page_outline(doc);
    // The link at 26 to 40 belongs to the media and is cut from the text, since the pictures
    // follow. Of the video's variants the MP4 with the highest bitrate is linked. The poll stops
    // at the first missing choice, so "D" after the absent third one is not shown, and a choice
    // without a count has 0 votes.
    EXPECT_THAT(
        outline,
        HasSubstr(
            R"x("1.2K likes · 3 replies" p("é " a[href=twitter:AB]"@ab" " " )x"
            R"x(a[href=https://x.com/hashtag/tag]"#tag" " " a[href=https://example.org/a]"example.org/a" " " " &…") )x"
            R"x(image[alt=cat](a[href=https://pbs.twimg.com/media/p.jpg?name=orig]"") )x"
            R"x(image caption(a[href=high.mp4]"Video (1:23)") )x"
            R"x(p("Poll: " "A" " (1 vote)" " · " "B" " (0 votes)")))x"));
    // The answered post already stands above, so no line has to point to it.
    EXPECT_THAT(outline, Not(HasSubstr("Reply to")));
    // quoted_status is there but has an empty id; quoted_tweet does not step in for it.
    EXPECT_THAT(outline, Not(HasSubstr("not read")));
    EXPECT_THAT(outline,
                HasSubstr("Only the start of this long post, and no replies: FxTwitter (api.fxtwitter.com) "
                          "did not answer (timeout)."));

    // A tombstone has no author, so the title is the bare "X" and its text stands in for the post.
    const Document gone =
        x_tweet_document(json(R"({"__typename": "TweetTombstone", "tombstone": {"text": {"text": "Gone"}}})"),
                         test::forum_ref("twitter:ann/status/2"), "");
    EXPECT_EQ(gone.meta.title, "X");
    EXPECT_THAT(page_outline(gone), HasSubstr(R"(p(em"Gone"))"));
}

TEST(XPages, ShowATimelineNewestFirst)
{
    // Two of the four entries yield no post: one is a module and not a tweet, the other has an
    // empty id. The older post comes first in the data, so the expected order can't come from the
    // input order.
    const std::string html =
        R"(<script id="__NEXT_DATA__" type="application/json">{"props": {"pageProps": {"timeline": {"entries": [
        {"type": "tweet", "content": {"tweet": {"id_str": "1", "created_at": "Wed May 01 23:00:00 +0000 2024", "text": "old",
            "user": {"screen_name": "jack", "name": "Jack", "followers_count": 1500, "friends_count": 2, "location": "Here"}}}},
        {"type": "module", "content": {"tweet": {"id_str": "3"}}},
        {"type": "tweet", "content": {"tweet": {"id_str": ""}}},
        {"type": "tweet", "content": {"tweet": {"id_str": "2", "created_at": "Thu May 02 10:00:00 +0000 2024", "text": "new",
            "reply_count": 4, "user": {"screen_name": "jack"}}}}]}}}}</script>)";
    const auto data = x_next_data(html);
    ASSERT_TRUE(data);
    const Document doc = x_timeline_document(*data, test::forum_ref("twitter:JACK"));
    // The account is found without regard to case, "JACK" against "jack", and its display name
    // comes from the older post, as the newer one has none.
    EXPECT_EQ(doc.meta.title, "X — Jack (@jack)");
    EXPECT_THAT(messages(doc), ElementsAre("2< @jack", "1< Jack (@jack)"));
    // A count that is absent from the account, here that of the posts, is shown as 0.
    EXPECT_THAT(page_outline(doc),
                HasSubstr(R"(p("1.5K followers" " · " "2 following" " · " "0 posts" " · " "Here"))"));
    EXPECT_THAT(page_outline(doc), HasSubstr(R"(caption(a[href=twitter:jack/status/2]"4 replies"))"));
    EXPECT_THAT(page_outline(doc), HasSubstr("without an account 2 of"));
    // No data comes back for an empty page, for JSON cut off after its brace, or for a script
    // element that is never closed.
    for (std::string_view page :
         {"", R"(<script id="__NEXT_DATA__">{)", R"(<script id="__NEXT_DATA__">{}</scrip>)"})
        EXPECT_FALSE(x_next_data(page)) << page;

    // An empty answer still makes a page, titled with the name from the reference.
    const Document empty = x_timeline_document(json("{}"), test::forum_ref("twitter:nobody"));
    EXPECT_EQ(empty.meta.title, "X — @nobody");
    EXPECT_THAT(page_outline(empty), HasSubstr("No posts: the account does not exist"));
}

TEST(XPages, ShowAConversationWithItsReplies)
{
    const Document doc = x_conversation_document(json(R"({
        "status": {"id": "2", "author": {"screen_name": "ann"}, "created_timestamp": 1700000000,
                   "raw_text": {"text": "answer @Someone", "facets": [{"type": "mention", "original": "someone", "indices": [7, 15]},
                                                                    {"type": "url", "original": "x", "replacement": "", "indices": [0, 6]},
                                                                    {"type": "hashtag", "original": "x"}]},
                   "replying_to": {"status": "1", "screen_name": "bob"},
                   "media": {"all": [{"type": "gif", "url": "g.mp4", "duration": 2}, {"type": "audio", "url": "a.mp3"}]},
                   "quote": {"id": "7", "author": {"screen_name": "cy"}, "text": "quoted"}},
        "thread": [{"id": "1", "author": {"screen_name": "bob"}, "text": "question"}, {"id": "2", "text": "stale copy"}],
        "replies": [{"id": "3", "replying_to": {"status": "2"}}, {"id": "4", "replying_to": {"status": "3"}},
                    {"id": "5", "replying_to": {"status": "99", "screen_name": "zed"}}],
        "cursor": {"bottom": "n x"}})"),
                                                 test::forum_ref("twitter:ann/status/2"));
    // "3<2" means that 3 hangs below 2. Post 5 answers 99, which is not on the page, so it hangs
    // below nothing. Posts without an author show a bare "@".
    EXPECT_THAT(messages(doc), ElementsAre("1< @bob", "2< @ann", "3<2 @", "4<3 @", "5< @"));
    const std::string outline = page_outline(doc);
    // The mention covers 7 to 15: "answer " has seven characters and "@Someone" eight. Its link
    // takes the original spelling and its label the text's own. The URL with an empty replacement
    // leaves "answer" as plain text, the hashtag without indices is skipped, and the audio entry
    // leaves nothing between the GIF and the quote.
    EXPECT_THAT(outline,
                HasSubstr(R"x(p("answer " a[href=twitter:someone]"@Someone") caption(a[href=g.mp4]"GIF") )x"
                          R"x(quote(a[href=twitter:cy/status/7]"@cy") quote("quoted"))x"));
    // The thread repeats the id of the main post, and the main post's own text wins over that
    // copy.
    EXPECT_THAT(outline, Not(HasSubstr("stale copy")));
    // The parent of post 5 is not shown, so a link to it is given instead.
    EXPECT_THAT(outline, HasSubstr(R"(caption("Reply to " a[href=twitter:zed/status/99]"@zed"))"));
    // The cursor goes into a link, so its blank has to be percent-encoded.
    EXPECT_THAT(link_targets(doc), testing::Contains("twitter:ann/status/2?cursor=n%20x"));

    const Document missing =
        x_conversation_document(json(R"({"status": {}})"), test::forum_ref("twitter:ann/status/2"));
    EXPECT_THAT(page_outline(missing),
                HasSubstr("Post not found (deleted, protected or hidden from logged-out readers)."));
    // Nothing is compared here: the builders only have to get through answers of the wrong shape
    // without a crash or an exception.
    for (const Json& answer : test::misshapen_answers()) {
        x_conversation_document(answer, test::forum_ref("twitter:a"));
        x_timeline_document(answer, test::forum_ref("twitter:a"));
        x_tweet_document(answer, test::forum_ref("twitter:a"), "");
    }
}

}  // namespace
}  // namespace quorvel
