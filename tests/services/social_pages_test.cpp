/*
 * Feeds hand-written JSON answers to the 4chan and Bluesky page builders and checks the documents
 * that come back. Each test parses an answer with json, passes it to a builder, in most cases with
 * a forum_ref that names the page, and compares condensed views of the result: page_outline for
 * the layout, link_targets for the addresses, messages for the reply tree. An entry of messages
 * reads "id<parent author", so "5<1 Anonymous" is post 5 below post 1, and nothing after "<" marks
 * a top-level post. Outlines are matched by substring, so a layout change breaks a test only where
 * it touches a quoted fragment.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/utf8.h"
#include "services/service_fixture.h"
#include "services/social/bluesky_pages.h"
#include "services/social/fourchan_pages.h"

namespace quorvel {
namespace {

using test::json;
using test::link_targets;
using test::messages;
using test::page_outline;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// A post hangs below the first post it quotes, so 7, which quotes 2 and then 5, lands below 2. A
// post that quotes itself gets no parent, which keeps 6 at the top level instead of in a loop.
TEST(FourChan, OrdersAThreadAsTheTreeOfItsQuotes)
{
    // 4 quotes 2, which quotes nothing; 5 quotes the opening post; 6 quotes itself; 7 quotes 2, then 5.
    const Document doc = fourchan_thread_document(json(R"({"posts": [
        {"no": 1, "sub": "Tea &amp; cake", "com": "first", "time": 1700000000, "tim": 1700000000123,
         "ext": ".png", "filename": "a&amp;b", "fsize": 2000000, "w": 1920, "h": 1080},
        {"no": 2, "name": "", "trip": "!abc", "id": "XyZ", "com": "lo<wbr>ng"},
        {"no": 4, "com": "<a href=\"#p2\" class=\"quotelink\">&gt;&gt;2</a><br>yes"},
        {"no": 5, "com": "<a href=\"#p1\">&gt;&gt;1</a>", "sub": "not shown"},
        {"no": 6, "com": "<a href=\"#p6\">&gt;&gt;6</a>"},
        {"no": 7, "com": "<a href=\"#p2\">&gt;&gt;2</a> <a href=\"#p5\">&gt;&gt;5</a> <a href=\"/g/thread/9#p3\">x</a>",
         "tim": 5, "filedeleted": 1, "filename": "gone", "ext": ".jpg"}]})"),
                                                  test::forum_ref("fourchan:g/thread/1"));
    // The subject arrives as HTML, and the title is plain text, so "&amp;" has to be decoded on
    // the way.
    EXPECT_EQ(doc.meta.title, "Tea & cake");
    // Replies follow their parent directly, which is why 5 stands before 2. A missing name and an
    // empty name both become Anonymous, and the trip and ID are appended when present.
    EXPECT_THAT(messages(doc), ElementsAre("1< Anonymous", "5<1 Anonymous", "2< Anonymous !abc (ID: XyZ)",
                                           "4<2 Anonymous", "7<2 Anonymous", "6< Anonymous"));
    const std::string outline = page_outline(doc);
    // 2000000 bytes divided by 1048576 is 1.907, hence "1.9 MB". The x delimiter is needed because
    // the expected text itself contains )" and would end a plain raw string early.
    EXPECT_THAT(
        outline,
        HasSubstr(
            R"(h(strong"Tea & cake") )"
            R"(image(a[href=https://i.4cdn.org/g/1700000000123.png]"") )"
            R"x(caption(a[href=https://i.4cdn.org/g/1700000000123.png]"a&b.png" " (1.9 MB, 1920×1080)"))x"));
    // Post 7 has a deleted file and gives no size or dimensions: its caption is still written, and
    // the absent numbers read as 0.
    EXPECT_THAT(outline,
                HasSubstr(R"x(caption(a[href=https://i.4cdn.org/g/5.jpg]"gone.jpg" " (0 KB, 0×0)"))x"));
    // Post 5 carries a subject, but a reply's subject is left out of the page.
    EXPECT_THAT(outline, Not(HasSubstr("not shown")));
    // A <wbr> is a break hint inside a word, so the text on both sides of it must join without a
    // space.
    EXPECT_THAT(outline, HasSubstr("\"long\""));
    // Quotes within the thread become in-page links, while the quote into thread 9 turns into that
    // thread's own address with post 3 as its fragment.
    EXPECT_THAT(link_targets(doc), testing::IsSupersetOf({"#id:2", "#id:5", "fourchan:g/thread/9#id:3",
                                                          "https://boards.4chan.org/g/thread/1"}));
}

// Without a subject the title is taken from the opening comment, and without any post it falls
// back on the board.
TEST(FourChan, TitlesAThreadFromWhatItHas)
{
    // The letter é takes two bytes, here the 60th and 61st of the text. A cut after 60 bytes would
    // split it, so the title stops at 59.
    const std::string long_comment = "<b>" + std::string(59, 'a') + "é and more</b>";
    const Document cut =
        fourchan_thread_document(json(R"({"posts": [{"no": 3, "com": ")" + long_comment + R"("}]})"),
                                 test::forum_ref("fourchan:g/thread/3"));
    EXPECT_EQ(cut.meta.title, std::string(59, 'a'));

    const Document missing = fourchan_thread_document(json("{}"), test::forum_ref("fourchan:g/thread/3"));
    // The number after "thread" comes from the opening post, not from the address, so it stays
    // empty although the address names thread 3.
    EXPECT_EQ(missing.meta.title, "/g/ thread ");
    EXPECT_THAT(page_outline(missing), HasSubstr(R"(p(em"Thread not found."))"));
    // Nothing is compared here: the loop passes when the builder returns normally for each of
    // these answers.
    for (const Json& answer : test::misshapen_answers())
        fourchan_thread_document(answer, test::forum_ref("fourchan:g/thread/3"));
}

TEST(FourChan, ListsTheThreadsOfACatalog)
{
    // The two comments probe two limits. 200 letters exceed the 80 that a heading keeps; 299
    // letters plus a two-byte é make 301 bytes, so a cut at 300 would fall inside the é and the
    // excerpt ends after 299.
    const std::string plain200(200, 'x');
    const std::string plain301 = std::string(299, 'y') + "é";
    const Document doc = fourchan_catalog_document(
        json(R"([{"threads": [
        {"no": 10, "com": ")" +
             plain200 + R"(", "replies": 1, "images": 1, "time": 1700000000, "tim": 7, "ext": ".webm",
         "sticky": 1, "closed": 1}]},
        {"threads": [{"no": 11, "sub": "S", "com": ")" +
             plain301 + R"(", "tim": 8, "filedeleted": 1},
                     {"no": 12}]}])"),
        test::forum_ref("fourchan:g/"));
    EXPECT_EQ(doc.meta.title, "/g/ — Catalog");
    const std::string outline = page_outline(doc);
    // Thread 10 has no subject, so its shortened comment serves as the heading and is not repeated
    // as a paragraph. Counts of 1 take the singular, and the Unix time 1700000000 is 22:13:20 UTC,
    // shown to the minute.
    EXPECT_THAT(
        outline,
        HasSubstr(
            R"(article[label=10](image(a[href=https://i.4cdn.org/g/7.webm]"") )"
            R"(h(a[href=fourchan:g/thread/10]")" +
            std::string(80, 'x') +
            R"x(…" " (sticky)" " (closed)") caption("1 reply" " · " "1 image" " · " "2023-11-14 22:13 UTC"))x"));
    // With a subject as heading, the comment gets its own paragraph. The heading follows the label
    // directly because a deleted file yields no image in the catalog.
    EXPECT_THAT(outline, HasSubstr(R"(article[label=11](h(a[href=fourchan:g/thread/11]"S") p(")" +
                                   std::string(299, 'y') + R"(…"))"));
    // With neither subject nor comment, the post number is the heading, and a missing reply count
    // reads as 0.
    EXPECT_THAT(outline, HasSubstr(R"(h(a[href=fourchan:g/thread/12]"No. 12") caption("0 replies")"));
    // A catalog is an array of pages, so an object at the top level gives no threads, even with a
    // "threads" key inside.
    EXPECT_THAT(
        page_outline(fourchan_catalog_document(json(R"({"threads": []})"), test::forum_ref("fourchan:g/"))),
        HasSubstr(R"(p(em"No threads."))"));
}

TEST(FourChan, ListsTheBoardsSafeForWorkFirst)
{
    // The flag is read loosely: the string "2" counts as set, while 0 and a missing ws_board put b
    // and x in the second group.
    const Document doc = fourchan_boards_document(json(R"({"boards": [
        {"board": "b", "title": "Random", "ws_board": 0},
        {"board": "g", "title": "Tech &amp; more", "ws_board": "2", "meta_description": "<i>chips</i>"},
        {"board": "x", "title": ""}]})"));
    EXPECT_EQ(doc.meta.title, "4chan — Boards");
    // The first group has no heading, and boards keep their incoming order within a group. Tags
    // are stripped from the description, and an empty title leaves the dash with nothing behind
    // it.
    EXPECT_THAT(page_outline(doc),
                HasSubstr(R"(thread(article(ul(li(a[href=fourchan:g/]"/g/ – Tech & more" " — chips"))) )"
                          R"(article(h(strong"Not work safe") ul(li(a[href=fourchan:b/]"/b/ – Random") )"
                          R"(li(a[href=fourchan:x/]"/x/ – ")))))"));
    EXPECT_EQ(link_targets(doc).back(), "https://www.4chan.org/");
}

// Facet offsets count UTF-8 bytes, not characters. In this text é fills bytes 8 and 9, so the
// facet from 9 to 10 is widened to start at 8, and the tag runs from 11 to 15, the end of the
// text. The facet that ends at 99 is dropped.
TEST(Bluesky, LinksTheFacetsOfAPostOverWholeCharacters)
{
    // "hi @bob é #c++": the mention, a tag, one facet that cuts "é", which links it whole, and one that ends
    // beyond the text.
    const Document doc = bsky_feed_document(json(R"({"posts": [{"uri": "at://did:plc:a/app.bsky.feed.post/k1",
        "author": {"did": "did:plc:a", "handle": "ann.bsky.social", "displayName": "Ann"},
        "likeCount": 3, "replyCount": 2, "repostCount": 1,
        "record": {"text": "hi @bob \u00e9 #c++", "createdAt": "2024-03-05T14:07:09Z", "facets": [
            {"index": {"byteStart": 3, "byteEnd": 7}, "features": [{"$type": "app.bsky.richtext.facet#mention", "did": "did:plc:b"}]},
            {"index": {"byteStart": 11, "byteEnd": 15}, "features": [{"$type": "app.bsky.richtext.facet#tag", "tag": "c++"}]},
            {"index": {"byteStart": 9, "byteEnd": 10}, "features": [{"$type": "app.bsky.richtext.facet#link", "uri": "https://x.org"}]},
            {"index": {"byteStart": 0, "byteEnd": 99}, "features": [{"$type": "app.bsky.richtext.facet#link", "uri": "https://y.org"}]}]},
        "embed": {"$type": "app.bsky.embed.recordWithMedia#view",
            "media": {"$type": "app.bsky.embed.images#view", "images": [{"thumb": "t.jpg", "fullsize": "f.jpg", "alt": "cat"},
                                                                         {"thumb": "", "fullsize": "g.jpg"}]},
            "record": {"record": {"$type": "app.bsky.embed.record#viewRecord", "uri": "at://did:plc:b/app.bsky.feed.post/q",
                "author": {"did": "did:plc:b", "handle": "handle.invalid"}, "value": {"text": "one\n\ntwo"}}}}}],
        "cursor": "a b/c"})"),
                                            test::forum_ref("bsky:search?query=rust%20lang"), nullptr);
    EXPECT_EQ(doc.meta.title, "Bluesky — search: rust lang");
    const std::string outline = page_outline(doc);
    // Facets come out in text order though the tag is listed before the link. The image with an
    // empty thumb is skipped, the quoted author is linked by DID because the handle is
    // handle.invalid, and the blank line in the quoted text splits it into two quotes.
    EXPECT_THAT(
        outline,
        HasSubstr(
            R"x(message[label=k1](a[href=bsky:ann.bsky.social]"Ann (@ann.bsky.social)" )x"
            R"x(a[href=bsky:ann.bsky.social/post/k1]"2024-03-05 14:07 UTC" "3 likes · 1 repost" )x"
            R"x(p("hi " a[href=bsky:did:plc:b]"@bob" " " a[href=https://x.org]"é" " " a[href=bsky:hashtag/c%2B%2B]"#c++") )x"
            R"x(image[alt=cat](a[href=f.jpg]"") quote(a[href=bsky:did:plc:b/post/q]"@handle.invalid") )x"
            R"x(quote("one") quote("two") caption(a[href=bsky:ann.bsky.social/post/k1]"2 comments")))x"));
    // The cursor must be percent-encoded before it joins the address: "a b/c" becomes "a%20b%2Fc",
    // and the query keeps its own encoding.
    EXPECT_THAT(link_targets(doc), testing::Contains("bsky:search?query=rust%20lang&cursor=a%20b%2Fc"));
    // Fails if a facet boundary had cut é into two invalid halves.
    EXPECT_TRUE(is_valid_utf8(outline));
}

TEST(Bluesky, HeadsAProfileAndNotesAnEmptyFeed)
{
    const Json profile = json(R"({"did": "did:plc:a", "handle": "ann.bsky.social", "description": "Hello"})");
    // An entry without a post shows nothing, so the feed counts as empty, and the "/feeds" address
    // selects the wording of the note. Counts absent from the profile read as 0.
    const Document doc = bsky_feed_document(json(R"({"feed": [{"reason": {}}]})"),
                                            test::forum_ref("bsky:ann.bsky.social/feeds"), &profile);
    EXPECT_EQ(doc.meta.title, "Bluesky — @ann.bsky.social");
    EXPECT_THAT(page_outline(doc),
                HasSubstr(R"(p("Hello") p("0 followers" " · " "0 follows" " · " "0 posts")) )"
                          R"(p(em"No custom feeds."))"));

    // An empty displayName makes the title fall back on the last part of the address, "whats-hot".
    const Json feed = json(R"({"displayName": "", "likeCount": 1500, "creator": {"handle": "bob.test"}})");
    const Document custom = bsky_feed_document(
        json(R"({"feed": [{"post": {"uri": "at://x/y/p1", "author": {"handle": "bob.test"}},
        "reason": {"$type": "app.bsky.feed.defs#reasonRepost", "by": {"handle": "cy.test"}},
        "reply": {"parent": {"uri": "at://x/y/p0", "author": {"handle": "dee.test"}}}}]})"),
        test::forum_ref("bsky:bob.test/feed/whats-hot"), &feed);
    EXPECT_EQ(custom.meta.title, "Bluesky — whats-hot (feed)");
    EXPECT_THAT(page_outline(custom),
                HasSubstr(R"x(p("Custom feed by " a[href=bsky:bob.test]"@bob.test" " · " "1.5K likes") )x"));
    // The repost and reply lines stand above the post. With no reply count, the link to its
    // comments reads "discuss".
    EXPECT_THAT(page_outline(custom),
                HasSubstr(R"x(caption("Reposted by " a[href=bsky:cy.test]"@cy.test") )x"
                          R"x(caption("Reply to " a[href=bsky:dee.test/post/p0]"@dee.test") )x"
                          R"x(caption(a[href=bsky:bob.test/post/p1]"discuss"))x"));
    // The title needs no answer from the service: the tag is decoded from the address, where
    // %C3%A9 is é.
    EXPECT_EQ(bsky_feed_document(json("{}"), test::forum_ref("bsky:hashtag/caf%C3%A9"), nullptr).meta.title,
              "Bluesky — #café");
    // Each answer also stands in for the profile, so both inputs are malformed at once.
    for (const Json& answer : test::misshapen_answers())
        bsky_feed_document(answer, test::forum_ref("bsky:a.test"), &answer);
}

TEST(Bluesky, ShowsAThreadFromTheTopDown)
{
    // The key ends the post's URI, and that last segment is the id seen in messages and in the
    // links.
    const auto post = [](std::string_view key) {
        return concat(
            {R"({"uri": "at://did:plc:a/app.bsky.feed.post/)", key, R"(", "author": {"handle": "a.test"}})"});
    };
    const auto entry = [](std::string body) {
        return R"({"$type": "app.bsky.feed.defs#threadViewPost", )" + body + "}";
    };
    // Post r has parent p, whose own parent x is of another type, so the climb stops at p. Among
    // the replies, a holds a1, "no" is of a blocked type, and b has no type at all.
    const std::string thread = entry(concat(
        {R"("post": )", post("r"), R"(, "parent": )",
         entry(concat(
             {R"("post": )", post("p"), R"(, "parent": {"$type": "other", "post": )", post("x"), "}"})),
         R"(, "replies": [)",
         entry(
             concat({R"("post": )", post("a"), R"(, "replies": [)", entry(R"("post": )" + post("a1")), "]"})),
         ", ", R"({"$type": "blocked", "post": )", post("no"), "}, ", R"({"post": )", post("b"), "}]"}));
    const Document doc =
        bsky_thread_document(json(R"({"thread": )" + thread + "}"), test::forum_ref("bsky:a.test/post/r"));
    EXPECT_EQ(doc.meta.title, "Bluesky — @a.test");
    // Ancestors stand before the requested post at the top level, so r has no parent entry
    // although it answers p. The blocked entry is left out, while the one without a type is
    // accepted.
    EXPECT_THAT(messages(doc),
                ElementsAre("p< @a.test", "r< @a.test", "a<r @a.test", "a1<a @a.test", "b<r @a.test"));
    EXPECT_THAT(link_targets(doc), testing::IsSupersetOf({"#id:p", "#id:r", "#id:a"}));

    const Document missing =
        bsky_thread_document(json(R"({"thread": {"$type": "app.bsky.feed.defs#notFoundPost"}})"),
                             test::forum_ref("bsky:a.test/post/r"));
    // The same address gave "@a.test" above, so the title's author is read from the post and not
    // from the address.
    EXPECT_EQ(missing.meta.title, "Bluesky");
    EXPECT_THAT(page_outline(missing),
                HasSubstr("Post not found (deleted, or hidden from logged-out viewers)."));
}

}  // namespace
}  // namespace quorvel
