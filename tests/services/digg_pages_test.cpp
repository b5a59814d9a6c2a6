/*
 * Follows Digg data from the request to the finished page, using literal JSON and HTML in place of
 * a server. The first tests check the arguments written for a page reference and the decoding of
 * the answer, whether it is plain JSON or an event stream. The next ones scrape from a web page
 * the image, credit and body that a story document takes besides its JSON. The last ones build
 * list, story and reply documents and compare their outline, links and messages. Malformed input
 * must end in an error text, a fallback title or an omitted part.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/utf8.h"
#include "services/service_fixture.h"
#include "services/social/digg_pages.h"
#include "services/social/digg_tool_calls.h"
#include "services/social/digg_web_scrape.h"

namespace quorvel {
namespace {

using test::json;
using test::link_targets;
using test::messages;
using test::page_outline;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// Both have the shape of a UUID, which the code demands before it treats an id as that of a story.
// kStory is the story under test, while kOther serves as a neighbouring story or as a comment.
constexpr std::string_view kStory = "11111111-2222-3333-4444-555555555555";
constexpr std::string_view kOther = "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee";

TEST(DiggToolCalls, WriteTheArgumentsOfEachPage)
{
    // A bare reference falls back to all topics and the trending view, and it sends no range.
    EXPECT_EQ(digg_feed_arguments(test::forum_ref("digg:")),
              R"({"topic":"all","view":"trending","limit":20})");
    // The cursor is percent-decoded on the way: abc%3D%3D in the reference is sent as abc==.
    EXPECT_EQ(digg_feed_arguments(test::forum_ref("digg:tech/top/7d?cursor=abc%3D%3D")),
              R"({"topic":"tech","view":"top","range":"7d","limit":20,"cursor":"abc=="})");
    // %22 decodes to a quote, which has to be escaped again to stay inside the JSON string.
    EXPECT_EQ(digg_search_arguments(test::forum_ref("digg:search?query=a%22b")),
              R"({"query":"a\"b","sort":"relevance","limit":30})");
    // Sources come in pages of 20, so page 3 starts at (3 - 1) * 20 = 40.
    EXPECT_EQ(digg_post_arguments(kStory, 3),
              concat({R"({"id":")", kStory, R"(","sourceOffset":40,"sourceLimit":20})"}));
    // The story page asks for its first comments whatever cursor it carries.
    ForumRef story = test::forum_ref(concat({"digg:post/", kStory}));
    story.cursor = "c";
    EXPECT_EQ(digg_comments_arguments(kStory, story),
              concat({R"({"postId":")", kStory, R"(","sort":"top","limit":50})"}));
    // An incomplete escape such as %4 is passed on as it stands.
    EXPECT_EQ(digg_replies_arguments(kOther, test::forum_ref(concat({"digg:post/", kStory, "/comments/",
                                                                     kOther, "?cursor=c%4"}))),
              concat({R"({"commentId":")", kOther, R"(","limit":50,"cursor":"c%4"})"}));
}

TEST(DiggToolCalls, DecodeAnswersAndTheirFaults)
{
    // Folds both outcomes into one string: "=1" for a decoded n of 1, otherwise the error text.
    // The initial "untouched" would show up if the decoder failed without giving a reason.
    const auto decoded = [](std::string_view body) {
        std::string error = "untouched";
        const auto value = digg_mcp_decode(body, &error);
        return value ? concat(
                           {"=", value->at("n").is_number() ? std::to_string(value->at("n").integer()) : "?"})
                     : error;
    };
    // structuredContent is preferred to the text parts. If it is no object, the first text that
    // parses as one is used, which skips "no" and gives 2. In an event stream the data lines of
    // one event are joined and the later event wins, hence 5 and not 4. An error member outranks a
    // result beside it.
    const test::Mapping cases[] = {
        {R"({"result": {"structuredContent": {"n": 1}, "content": [{"text": "{\"n\": 2}"}]}})", "=1"},
        {R"({"result": {"structuredContent": [], "content": [{"text": "no"}, {"text": " {\"n\": 2}"}]}})",
         "=2"},
        {"\r\n{\"result\": {\"structuredContent\": {\"n\": 3}}}", "=3"},
        {"event: message\ndata: {\"result\": {\"structuredContent\": {\"n\": 4}}}\n\n"
         "data: {\"result\":\ndata: {\"structuredContent\": {\"n\": 5}}}\r\n",
         "=5"},
        {R"({"error": {"message": "bad"}, "result": {}})", "Digg: bad"},
        {R"({"id": 1})", "Digg sent no result"},
        {R"({"result": {"isError": true}})", "Digg: the request failed"},
        {R"({"result": {"isError": true, "content": [{"text": "quota"}]}})", "Digg: quota"},
        {R"({"result": {"content": []}})", "Digg sent no structured result"},
        {"<html>", "Digg sent neither JSON nor an event stream"},
        {"", "Digg sent neither JSON nor an event stream"},
    };
    for (const auto& [body, answer] : cases)
        EXPECT_EQ(decoded(body), answer) << body;
    // The error argument is optional, and a truncated body must fail without it too.
    EXPECT_FALSE(digg_mcp_decode("{"));
}

TEST(DiggWebScrape, PicksTheStoryOutOfItsPage)
{
    // The images mix two for this story, two for another one and one whose directory is no UUID.
    // The nested section stands for an aside that does not belong to the article.
    const std::string html = concat(
        {R"(<img src="/editorial-story-images/)", kOther, R"(/a.jpg"><img src="/editorial-story-images/)",
         kStory, R"(/lead.jpg"><img src="/editorial-story-images/)", kStory, R"(/later.jpg">)",
         R"(<img src="/editorial-story-images/)", kOther,
         R"(/x/y.jpg"><img src="/editorial-story-images/nope/z.jpg">)",
         R"(<div data-cluster-detail-url-cluster-id="x" data-cluster-id=")", kStory, R"(">)",
         R"(<figcaption>Image: A &amp; B</figcaption>)",
         R"(<section data-cluster-article-body="1"><p>One &amp;</p><section><p>aside</p></section><p>Two</p></section>)"});
    const DiggWebStory story = digg_web_story(html);
    EXPECT_EQ(story.cluster_id, kStory);
    // The first image of a cluster wins, so lead.jpg is kept and later.jpg is ignored.
    EXPECT_EQ(story.image, concat({kStory, "/lead.jpg"}));
    // The credit is plain text, so &amp; is decoded and the "Image: " prefix goes. The body below
    // stays HTML and keeps its entity, but it loses the nested section with everything in it.
    EXPECT_EQ(story.image_credit, "A & B");
    EXPECT_EQ(story.body_html, "<p>One &amp;</p><p>Two</p>");
    // Only kStory and kOther get an entry, since "nope" is not a valid id.
    EXPECT_EQ(digg_web_images(html).size(), 2u);
    EXPECT_EQ(digg_web_images(html).at(std::string(kOther)), concat({kOther, "/a.jpg"}));

    // An id that is not a UUID is dropped rather than handed on as a cluster id.
    EXPECT_EQ(
        digg_web_story(R"(<div data-cluster-detail-url-cluster-id="x" data-cluster-id="slug">)").cluster_id,
        "");
    // Without a closing tag the end of the article is unknown, so no body is returned instead of
    // the rest of the page.
    const std::string open = concat({R"(<div data-cluster-detail-url-cluster-id data-cluster-id=")", kStory,
                                     R"("><section data-cluster-article-body><p>never closed)"});
    EXPECT_EQ(digg_web_story(open).body_html, "");
}

TEST(DiggPages, ListTheStoriesOfAFeed)
{
    // 200 letters, a blank and 99 more letters make 300 characters. The expected summary ends
    // after the 200, so the cut falls back to the last whole word before the ellipsis is added.
    const std::string words = std::string(200, 'w') + " " + std::string(99, 'v');
    const Document doc = digg_list_document(
        json(concat(
            {R"({"clusters": [
        {"id": ")",
             kStory,
             R"(", "title": "Chips", "topic": "tech", "url": "/tech/abc123", "description": " a\n\n b ",
         "diggScore": 7, "story_count": 0, "sourceCount": 12, "publishedAt": "2024-03-05T14:07:09Z"},
        {"id": "slug", "title": "Moon", "url": "/science/xyz789", "description": ")",
             words, R"("},
        {"id": ")",
             kOther, R"(", "topic": "politics"}],
        "posts": [{"title": "not listed"}], "nextCursor": "a b/c"})"})),
        test::forum_ref("digg:tech/top/7d"), {{std::string(kStory), "p/q.jpg"}});
    EXPECT_EQ(doc.meta.title, "Digg — Technology · Top · 7 days");
    const std::string outline = page_outline(doc);
    // A story with a UUID opens inside the program, and its web address becomes a separate link.
    // Neither the story_count of zero nor the sourceCount shows up in the metadata. Line breaks in
    // the description collapse to single blanks.
    EXPECT_THAT(outline,
                HasSubstr(concat({R"(article[label=)", kStory, R"(](image[alt=Chips] p(a[href=digg:post/)",
                                  kStory, R"(]"Chips") p("a b") metadata("score 7" "2024-03-05 14:07 UTC" )",
                                  R"(a[href=https://digg.com/tech/abc123]"View on Digg")))"})));
    // The id "slug" cannot be opened as a story, so the title links to the website. With no topic
    // given, Science is taken from the first part of the path.
    EXPECT_THAT(outline, HasSubstr(R"(article(p(a[href=https://digg.com/science/xyz789]"Moon") p(")" +
                                   std::string(200, 'w') + R"(…") metadata(a[href=digg:science]"Science" )"));
    EXPECT_THAT(outline, Not(HasSubstr("not listed")));
    // The cursor is encoded again for the reference: "a b/c" becomes a%20b%2Fc.
    EXPECT_THAT(link_targets(doc), testing::Contains("digg:tech/top/7d?cursor=a%20b%2Fc"));

    const Document search = digg_list_document(json(R"({"posts": [], "totalMatches": "1"})"),
                                               test::forum_ref("digg:search?query=moon"), {});
    EXPECT_EQ(search.meta.title, "Search Digg: moon");
    // A count sent as a string is still read as a number, and one match takes the singular.
    EXPECT_THAT(page_outline(search), HasSubstr(R"(caption("1 story found") p(em"No stories found."))"));
    // Nothing is compared here: building a page from an answer of the wrong shape just has to
    // finish.
    for (const Json& answer : test::misshapen_answers())
        digg_list_document(answer, test::forum_ref("digg:"), {});
}

TEST(DiggPages, ShowAStoryWithItsCommentsAndSources)
{
    // The newer story has an id and the earlier one only an address, which covers both kinds of
    // link. Each source lacks something different, to walk through the fallbacks of its label.
    const Json answer =
        json(concat({R"({"story": {"id": ")", kStory, R"(", "title": "Chips", "description": "Sum",
        "tldr": "Short", "publishedAt": "2024-03-05T14:07:09Z", "updatedAt": "2024-03-05T16:00:00Z"},
        "newer": {"id": ")",
                     kOther, R"(", "title": "Next"}, "follows": {"title": "Before", "url": "/ai/abcdef"},
        "sources": [{"kind": "x", "id": "s1", "url": "https://x.com/ann/status/1"},
                    {"id": "s2", "url": "https://www.example.org/a", "author": "Bo"},
                    {"id": "s3", "url": "a/relative", "title": "T"}, {"id": "s4"}],
        "nextSourceOffset": 40})"}));
    // c2 is both a comment of its own and part of the replies to c1, so it could be shown twice.
    DiggPost post{.comments = json(R"({"commentCount": 2, "locked": true, "comments": [
        {"id": "c1", "author": {"username": "ann", "url": "https://digg.com/@ann"}, "body": "hi", "replyCount": 3, "diggCount": 1},
        {"id": "c2", "repliedToCommentId": "c1", "body": "yo", "state": "unavailable", "gif": {}, "editedAt": "2024-03-06T00:00:00Z"}]})"),
                  .replies = {{"c1", json(R"({"replies": [{"id": "r1", "parentId": "c1"}, {"id": "c2"}]})")}},
                  .web = {.image = "p/q.jpg", .image_credit = "AP", .body_html = "<p>Body</p>"}};
    const ForumRef ref = test::forum_ref(concat({"digg:post/", kStory}));
    const Document doc = digg_post_document(answer, ref, post);
    EXPECT_EQ(doc.meta.title, "Chips");
    const std::string outline = page_outline(doc);
    EXPECT_THAT(outline, HasSubstr(R"(metadata("2024-03-05 14:07 UTC" "updated 2024-03-05 16:00 UTC") )"));
    // The scraped image path is completed with the address of the image host. The newer story
    // opens inside the program, while the earlier one without an id leads to the website.
    EXPECT_THAT(outline,
                HasSubstr(concat(
                    {R"(p(strong"Newer story: " a[href=digg:post/)", kOther, R"(]"Next") )",
                     R"(image[alt=Chips](a[href=https://cdn.digg.com/editorial-story-images/p/q.jpg]"") )",
                     R"(caption("Image: AP") p("Sum") p(strong"In brief: " "Short") p("Body") )",
                     R"(p(strong"Earlier story: " a[href=https://digg.com/ai/abcdef]"Before"))"})));
    // The reply r1 follows the comment it belongs to. c2 appears once, at the top level despite
    // its repliedToCommentId, and entries without an author read as deleted.
    EXPECT_THAT(messages(doc), ElementsAre("c1< ann", "r1<c1 [deleted]", "c2< [deleted]"));
    // replyCount says 3, but fewer replies came along, so a link leads to the full list.
    EXPECT_THAT(outline,
                HasSubstr(concat({R"(p(a[href=digg:post/)", kStory, R"(/comments/c1]"All 3 replies →") )",
                                  R"(p(em"The discussion is closed.")))"})));
    EXPECT_THAT(outline, HasSubstr(R"x(h("Comments (2)"))x"));
    EXPECT_THAT(
        outline,
        HasSubstr(R"(article[label=s1](p(a[href=https://x.com/ann/status/1]"@ann") metadata("X")) )"
                  R"(article[label=s2](p(a[href=https://www.example.org/a]"Bo") metadata("example.org")) )"
                  R"(article[label=s3](p(strong"T") metadata("Web page")) )"
                  R"(article[label=s4](p(strong"Source") metadata("Web page"))))"));
    // The link leads to the page after this one. It is not worked out from nextSourceOffset, where
    // 40 would be the start of page 3.
    EXPECT_THAT(link_targets(doc).back(), concat({"digg:post/", kStory, "?page=2"}));

    // Page 25 is the last one, so the link to more sources is missing although the answer still
    // names a next offset. Later pages show sources without the comments.
    ForumRef last = ref;
    last.page = 25;
    const Document page25 = digg_post_document(answer, last, post);
    EXPECT_THAT(page_outline(page25), HasSubstr(R"(h("Sources, page 25"))"));
    EXPECT_THAT(page_outline(page25), Not(HasSubstr("Comments")));
    EXPECT_THAT(page_outline(page25), Not(HasSubstr("More sources")));
    // An answer that is not an object still yields a page, with a generic title.
    EXPECT_EQ(digg_post_document(json("[]"), ref, {}).meta.title, "Digg story");
}

TEST(DiggPages, ShowTheRepliesToAComment)
{
    const ForumRef ref = test::forum_ref(concat({"digg:post/", kStory, "/comments/", kOther}));
    // An empty list can still carry a cursor, so the link to the next page must not depend on
    // there being replies.
    const Document doc = digg_comments_document(json(R"({"replies": [], "nextCursor": "n"})"), ref, {});
    EXPECT_EQ(doc.meta.title, "Digg — Replies");
    // The way back to the story comes from the reference, since the answer does not name the
    // story.
    EXPECT_THAT(page_outline(doc),
                HasSubstr(concat({R"(p(a[href=digg:post/)", kStory, R"(]"← Story") p(em"No replies."))"})));
    EXPECT_THAT(link_targets(doc).back(), HasSubstr("?cursor=n"));
}

}  // namespace
}  // namespace quorvel
