/*
 * Gives small JSON answers to the builders of forum pages and checks the documents that come back.
 * Each builder takes the parsed answer plus the reference of the page, from which it takes things
 * the answer lacks, such as host and page number. The results are read in three ways: messages for
 * the thread structure, link_targets for the links in order, and page_outline for text and
 * nesting. The first tests cover the value and text helpers in the forum namespace, and the last
 * runs many builders on empty and misshapen answers.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/utf8.h"
#include "services/common/forum_builders.h"
#include "services/common/forum_values.h"
#include "services/forums/discourse.h"
#include "services/forums/flarum.h"
#include "services/forums/lesswrong.h"
#include "services/forums/linked_text.h"
#include "services/forums/lobsters.h"
#include "services/forums/stackexchange.h"
#include "services/service_fixture.h"

namespace quorvel {
namespace {

using test::json;
using test::link_targets;
using test::messages;
using test::page_outline;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsSupersetOf;

// Throws on a bad reference, so a typing error in a test's address stops that test before any page
// is built.
ForumRef parsed(std::string_view text)
{
    return parse_forum_ref(text).value();
}

TEST(ForumValues, PrintCountsAndTimes)
{
    // Digits are cut, not rounded: 1999 gives 1.9K and 1099 gives 1K, since a zero decimal is
    // dropped. From 100K there is no decimal, and negative numbers stay in full.
    const std::pair<std::int64_t, std::string_view> counts[] = {
        {-5000, "-5000"}, {999, "999"}, {1099, "1K"}, {1999, "1.9K"}, {100'900, "100K"}, {1'500'000, "1.5M"}};
    for (const auto& [n, text] : counts)
        EXPECT_EQ(forum::compact(n), text);
    // An offset is converted, so 03:04 at +02:00 is 01:04 UTC. A time without an offset is taken
    // as UTC, and text in another form is returned unchanged.
    EXPECT_EQ(forum::short_time("2024-01-02T03:04:05+02:00"), "2024-01-02 01:04 UTC");
    EXPECT_EQ(forum::short_time("2024-01-02T03:04:05"), "2024-01-02 03:04 UTC");
    EXPECT_EQ(forum::short_time("Mon, 14 Dec 2026 10:00"), "Mon, 14 Dec 2026 10:00");
    // Converting a double this large straight to a 64-bit integer is undefined in C++, so the
    // value has to be clamped first.
    EXPECT_EQ(forum::num(json(R"({"n": 1e300})"), "n"), INT64_MAX);
    EXPECT_EQ(forum::json_quote("a\"\\\n"), R"("a\"\\\u000a")");
}

TEST(ForumBuilders, CutTextIntoBlocksAndLinks)
{
    Document doc;
    doc.create(NodeKind::Doc);
    // CRLF and LF both count as one line break, and a line holding just a space ends the
    // paragraph.
    forum::append_plain(doc, doc.root, "a\r\nb\n \nc");
    // Offsets count bytes of the text before entities are decoded: 2 to 7 is "&amp;" and 12 to 16
    // is "hide". The second range starts inside the first, and the last ends at 20 in a text of 19
    // bytes, so both are ignored.
    forum::add_linked_text(doc, doc.root, "x &amp; y\n\n\nhide\n\nz",
                           {{.start = 2, .end = 7, .target = "/1"},
                            {.start = 4, .end = 9, .target = "/overlap"},
                            {.start = 12, .end = 16, .hidden = true},
                            {.start = 18, .end = 20, .target = "/beyond"}},
                           NodeKind::Quote, forum::Entities::Decoded);
    EXPECT_EQ(page_outline(doc), R"(p("a" "\n" "b") p("c") quote("x " a[href=/1]"&" " y") quote("z"))");
}

TEST(ForumBuilders, LinkWholeCharactersWhereARangeCutsOne)
{
    Document doc;
    doc.create(NodeKind::Doc);
    // "é" is bytes 1 and 2, "ü" bytes 6 and 7: one range begins inside a character, one ends inside one.
    forum::add_linked_text(doc, doc.root, "a\u00e9 b \u00fc",
                           {{.start = 2, .end = 5, .target = "/1"}, {.start = 6, .end = 7, .target = "/2"}},
                           NodeKind::Paragraph, forum::Entities::Literal);
    // Ranges are widened to whole characters: 2 to 5 becomes 1 to 5, and 6 to 7 becomes 6 to 8.
    const std::string outline = page_outline(doc);
    EXPECT_EQ(outline, "p(\"a\" a[href=/1]\"\u00e9 b\" \" \" a[href=/2]\"\u00fc\")");
    EXPECT_TRUE(is_valid_utf8(outline));
}

TEST(Discourse, ListsTopics)
{
    // The poster is found by matching user_id to the users list, category 9 has no name here and
    // is shown as "category", and the huge negative count ends as 0 replies. more_topics_url leads
    // to the link to page 3, one after the page in the reference.
    const Document doc = discourse_list_document(json(R"({"users": [{"id": 1, "username": "ada"}],
        "topic_list": {"more_topics_url": "/x", "topics": [{"id": 4, "slug": "hi", "title": "A &amp; B", "pinned": true,
        "posters": [{"user_id": 1}], "posts_count": -1e300, "views": 1, "category_id": 9}]}})"),
                                                 parsed("discourse:x.org?page=2"));
    EXPECT_EQ(doc.meta.title, "x.org — Latest");
    EXPECT_THAT(
        page_outline(doc),
        HasSubstr(
            R"x(article[label=4](h(a[href=discourse:x.org/t/hi/4]"A & B" " (pinned)") )x"
            R"(metadata(a[href=https://x.org/u/ada]"ada" "0 replies" "1 view" a[href=discourse:x.org/c/9]"category")))"));
    EXPECT_THAT(link_targets(doc),
                IsSupersetOf({"discourse:x.org", "discourse:x.org?page=3", "https://x.org/?page=2"}));
}

TEST(Discourse, FindsThePageOfATopicFromItsPosts)
{
    // The reference names no page, so it is worked out from the stream: post 12 is at index 2, and
    // with chunks of 2 that is page 2 / 2 + 1 = 2. Hence the links to page 1, which is written
    // without a number, and to page 3.
    const Document doc =
        discourse_topic_document(json(R"({"id": 4, "title": "T", "chunk_size": 2, "post_stream": {
        "stream": [10, 11, 12, 13, 14], "posts": [
        {"id": 12, "post_number": 3, "username": "ada", "reply_to_post_number": 1, "cooked": "<a href='/t/y/5'>y</a>"},
        {"id": 13, "post_number": 4, "cooked": ""}]}})"),
                                 parsed("discourse:x.org/t/4"));
    // Each message reads as id, "<", parent, author. Post 3 answers post 1, which is not on this
    // page, so its parent stays empty.
    EXPECT_THAT(messages(doc), ElementsAre("3< ada"));
    EXPECT_THAT(link_targets(doc), ElementsAre("https://x.org/u/ada", "discourse:x.org/t/4?page=2#id:3",
                                               "#id:1", "discourse:x.org/t/y/5", "discourse:x.org/t/4",
                                               "discourse:x.org/t/4?page=3", "https://x.org/t/4"));
}

TEST(Lobsters, NestsCommentsAndLinksThemWithinThePage)
{
    // The deleted comment has to stay because b hangs below it, but its author's name must not
    // appear. The number among the tags checks that a value of the wrong type does no harm.
    const Json story =
        json(R"({"short_id": "s1", "title": "T", "url": "https://www.y.org:8/a", "submitter_user": "ada",
        "tags": ["c", 5], "comments": [{"short_id": "a", "is_deleted": true, "commenting_user": "gone"},
        {"short_id": "b", "parent_comment": "a", "commenting_user": "bo", "created_at": "2024-01-02T03:04:05Z",
         "comment": "<a href='/c/a'>1</a><a href='/s/s2/t#c_zz'>2</a>"}]})");
    const Document doc = lobsters_story_document(story, parsed("lobsters:s/s1"));
    EXPECT_THAT(messages(doc), ElementsAre("s1< ada", "a<s1 [deleted]", "b<a bo"));
    // A link to a comment on this page becomes an anchor within it, while one to another story
    // becomes a reference that keeps its fragment.
    EXPECT_THAT(page_outline(doc), HasSubstr(R"(p(a[href=#id:a]"1" a[href=lobsters:s/s2#c_zz]"2"))"));
    EXPECT_THAT(page_outline(doc), HasSubstr(R"("2024-01-02 03:04 UTC")"));

    // A list answer is a bare array with no word on whether more follows; with 25 stories a link
    // to page 2 is expected.
    const Document list = lobsters_list_document({.kind = JsonKind::Array, .items = std::vector(25, story)},
                                                 parsed("lobsters:t/c"));
    EXPECT_EQ(list.meta.title, "Lobsters — Tag c");
    EXPECT_THAT(page_outline(list), HasSubstr(R"x(" (y.org)")x"));
    EXPECT_THAT(link_targets(list), Contains("lobsters:t/c?page=2"));
}

TEST(StackExchange, PutsCommentsAfterTheirPosts)
{
    const Json question = json(R"({"items": [{"question_id": 1, "title": "Q", "tags": ["c#"],
        "owner": {"display_name": "A&amp;A", "link": "https://stackoverflow.com/users/8/aa"},
        "body": "<a href='/questions/1/q/2#2'>here</a><a href='https://superuser.com/q/3'>there</a>"}]})");
    // Comment 7 belongs to answer 2 and follows it. Comment 8 names post 99, which is not on the
    // page, so it is left out.
    const Json comments =
        json(R"({"items": [{"comment_id": 7, "post_id": 2}, {"comment_id": 8, "post_id": 99}]})");
    const Document doc = se_question_document(
        question, json(R"({"has_more": true, "items": [{"answer_id": 2, "is_accepted": true}]})"), &comments,
        parsed("stackexchange:stackoverflow.com/questions/1"));
    // The "c" before a comment's id keeps it apart from a post with the same number.
    EXPECT_THAT(messages(doc), ElementsAre("1< A&A", "2< [deleted]", "c7<2 [deleted]"));
    EXPECT_THAT(page_outline(doc), HasSubstr("0 votes · accepted"));
    // The # of "c#" is written as %23, because a bare one would start the anchor. Parsing turns it
    // back, as the title below shows.
    const std::string tag = "stackexchange:stackoverflow.com/questions/tagged/c%23";
    // Links within the same site become references, and the one to answer 2 an anchor; the link to
    // superuser.com keeps its web address.
    EXPECT_THAT(link_targets(doc),
                IsSupersetOf<std::string>({"stackexchange:stackoverflow.com/users/8", "#id:2", tag,
                                           "https://superuser.com/q/3",
                                           "stackexchange:stackoverflow.com/questions/1?page=2"}));
    EXPECT_EQ(se_list_document(question, parsed(tag)).meta.title, "stackoverflow.com — Questions tagged c#");
}

TEST(StackExchange, LeadsFromAnAnswerOfAUserToItsQuestion)
{
    // Maps answers to their questions. Answer 2 is listed and leads to question 1 with an anchor;
    // answer 3 is not, so its own web link is used.
    const Json index = json(R"({"items": [{"answer_id": 2, "question_id": 1}]})");
    const Document doc = se_user_document(
        json(R"({"items": [{"display_name": "Ada", "creation_date": 86400}]})"),
        json(
            R"({"items": [{"post_id": 2, "post_type": "answer"}, {"post_id": 3, "post_type": "answer", "link": "https://s.org/a/3"}]})"),
        &index, parsed("stackexchange:s.org/users/8"));
    // 86400 seconds after the epoch is the second day of 1970. The closing quote makes sure that
    // no time follows the date.
    EXPECT_THAT(page_outline(doc), HasSubstr("member since 1970-01-02\""));
    EXPECT_THAT(link_targets(doc), ElementsAre("stackexchange:s.org/questions/1#id:2", "https://s.org/a/3",
                                               "https://s.org/users/8"));
}

TEST(Flarum, AnchorsOnlyPostsThatAreOnThePage)
{
    // Post 6 records a renaming and is not shown as a message. The author of post 7 comes from the
    // included users by way of the relationship's id.
    const Json posts = json(R"({"links": {"next": "x"},
        "included": [{"type": "users", "id": "1", "attributes": {"username": "ada"}}], "data": [
        {"attributes": {"contentType": "discussionRenamed", "number": 6}},
        {"id": "42", "relationships": {"user": {"data": {"id": "1"}}}, "attributes": {"contentType": "comment", "number": 7,
         "contentHtml": "<a href='/d/42-t/7?x'>a</a><a href='/d/42-t/90'>b</a><a href='/d/99/7'>c</a>"}}]})");
    const Document doc =
        flarum_discussion_document(json(R"({"data": {"id": "42"}})"), posts, parsed("flarum:x.org/d/42"));
    EXPECT_THAT(messages(doc), ElementsAre("7< ada"));
    // Of the three links in the post, the one to number 7 becomes an anchor. Number 90 is not on
    // the page, so that link leads to the discussion, and number 7 of discussion 99 must not be
    // mistaken for the post shown here.
    EXPECT_THAT(link_targets(doc),
                ElementsAre("https://x.org/u/ada", "flarum:x.org/d/42#id:7", "#id:7", "flarum:x.org/d/42",
                            "flarum:x.org/d/99", "flarum:x.org/d/42?page=2", "https://x.org/d/42"));
    EXPECT_THAT(link_targets(flarum_list_document(posts, parsed("flarum:x.org"))),
                IsSupersetOf({"flarum:x.org/d/42", "https://x.org/u/ada", "flarum:x.org?page=2"}));
}

TEST(LessWrong, OrdersCommentsDepthFirstAndSurvivesCycles)
{
    // b is listed before its parent a, c names a parent that isn't there, and x and y name each
    // other as parent.
    const Document doc = lesswrong_post_document(json(R"({"data": {
        "post": {"result": {"_id": "p", "title": "T", "user": {"displayName": "Ada", "slug": "ada"},
                 "contents": {"html": "<a href='/posts/p/t?commentId=b'>x</a><a href='/tag/logic'>y</a>"}}},
        "comments": {"results": [{"_id": "b", "parentCommentId": "a", "user": {"displayName": "Bo"}},
            {"_id": "a", "deleted": true, "user": {"displayName": "Gone"}}, {"_id": "c", "parentCommentId": "lost"},
            {"_id": "x", "parentCommentId": "y"}, {"_id": "y", "parentCommentId": "x"}]}}})"),
                                                 parsed("lesswrong:posts/p"));
    // Parents come before their replies, and c is attached to the post itself. x and y can't be
    // reached from the post, so they are left out, and the walk must still end.
    EXPECT_THAT(messages(doc), ElementsAre("p< Ada", "a<p [deleted]", "b<a Bo", "c<p [deleted]"));
    EXPECT_THAT(page_outline(doc), HasSubstr(R"(p(a[href=#id:b]"x" a[href=lesswrong:w/logic]"y"))"));
}

TEST(LessWrong, ShowsTagHitsOnlyOnTheFirstPageOfASearch)
{
    // The answer holds two result sets, posts first and tags second. nbPages is 2, so page 1 links
    // onwards.
    const Json answer = json(
        R"([{"nbHits": 1, "nbPages": 2, "hits": [{"objectID": "p", "slug": "t"}]}, {"hits": [{"slug": "logic"}]}])");
    EXPECT_THAT(
        link_targets(lesswrong_search_document(answer, parsed("lesswrong:search?query=a"))),
        IsSupersetOf({"lesswrong:w/logic", "lesswrong:posts/p/t", "lesswrong:search?query=a&page=2"}));
    // An exact list here, since it must show that page 2 has neither the tag nor a link to a next
    // page.
    EXPECT_THAT(link_targets(lesswrong_search_document(answer, parsed("lesswrong:search?query=a&page=2"))),
                ElementsAre("lesswrong:posts/p/t", "lesswrong:posts/p/t", "lesswrong:search?query=a",
                            "https://www.lesswrong.com/search?query=a"));
}

TEST(ForumPages, SayWhatIsMissing)
{
    // A Discourse address serves for builders of other services as well, because the notes below
    // come from the answer being empty. The categories case needs its own path to select that kind
    // of list.
    const ForumRef at = parsed("discourse:x.org");
    const Json none;
    // Null stands for an answer that wasn't fetched; the question and user builders accept it for
    // comments and index.
    const std::pair<Document, std::string_view> pages[] = {
        {discourse_list_document(none, at), "No topics."},
        {discourse_list_document(none, parsed("discourse:x.org/categories")), "No categories."},
        {discourse_topic_document(none, at), "No posts on this page."},
        {lobsters_list_document(none, at), "No stories."},
        {se_list_document(none, at), "No questions."},
        {se_question_document(none, none, nullptr, at), "Question not found."},
        {se_user_document(none, none, nullptr, at), "No such user."},
        {flarum_list_document(none, at), "No discussions."},
        {lesswrong_post_document(none, at), "No such post."},
        {lesswrong_quicktakes_document(none, at), "No quick takes."},
        {lesswrong_tag_document(none, none, at), "No such tag or wiki page."},
        {lesswrong_search_document(none, at), "No posts found."},
    };
    for (const auto& [doc, note] : pages)
        EXPECT_THAT(page_outline(doc), HasSubstr(note));

    // The same odd answer goes into every JSON argument. Whatever its shape, the builder has to
    // return a document that still has a thread under its root.
    for (const Json& answer : test::misshapen_answers()) {
        for (const Document& doc :
             {discourse_topic_document(answer, at), lobsters_story_document(answer, at),
              lobsters_list_document(answer, at), se_question_document(answer, answer, &answer, at),
              se_user_document(answer, answer, &answer, at), flarum_discussion_document(answer, answer, at),
              lesswrong_list_document(answer, at), lesswrong_user_document(answer, answer, at),
              lesswrong_search_document(answer, at)})
            EXPECT_NE(first_child_of_kind(doc, doc.root, NodeKind::Thread), kNoNode);
    }
}

}  // namespace
}  // namespace quorvel
