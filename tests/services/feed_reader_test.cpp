/*
 * Follows feed text from the raw XML scan to the finished document, one layer per group of tests.
 * parse_xml gives a flat list of nodes, and text_construct, read_rss and append_content read from
 * that list, some of them also needing the same source text because nodes hold offsets into it.
 * The date, picture and label helpers are checked by themselves with tables of input and result.
 * The FeedDocument tests then run whole feeds through parse_feed by way of feed_page, and most
 * compare the printed outline from feed_outline.
 */
#include <cstddef>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "document/text_queries.h"
#include "services/discovery/feed_content.h"
#include "services/discovery/feed_dates.h"
#include "services/discovery/feed_document.h"
#include "services/discovery/feed_entries.h"
#include "services/discovery/feed_xml.h"
#include "services/service_fixture.h"
#include "support/work_growth.h"

namespace quorvel {
namespace {

using namespace feed;
using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

constexpr std::string_view kAddress = "https://example.org/feed.xml";

// A refused feed is recorded as a failure with the reader's own message, and an empty Document is
// returned. The caller then goes on to its comparison instead of reading an empty optional.
Document feed_page(std::string_view text)
{
    std::string error;
    std::optional<Document> doc = parse_feed(text, kAddress, &error);
    EXPECT_TRUE(doc) << error;
    return doc.value_or(Document{});
}

// Prints just the attributes named here, so a change to another attribute leaves the expected
// strings alone. An expectation that needs a further attribute must add its name to this list.
std::string feed_outline(std::string_view text)
{
    return document_outline(feed_page(text),
                            Attributes::only("href label rel datetime src summary expanded float"));
}

TEST(FeedXml, ReadsATreeOfAnyQuality)
{
    // Both the DOCTYPE and the attribute value hold a quoted '>', so a scan that stops at the
    // first '>' would cut them short.
    const std::string_view source =
        "<?xml version='1.0'?><!DOCTYPE x [<!ENTITY a '>'>]><!-- c --><Feed a='x>y'>one &amp; "
        "<![CDATA[<b>&amp;</b>]]><a><b>in</a><e/><TITLE>T</title>tail</feed>";
    const XmlNodes nodes = parse_xml(source);
    // Node 0 stands for the whole source and the elements follow in the order they open: feed, a,
    // b, e, title.
    ASSERT_EQ(nodes.size(), 6u);
    const XmlNode& feed = nodes[1];
    // Tag names are lower-cased, which lets </feed> close <Feed> and "title" find <TITLE>.
    // Attributes stay as raw text, with the leading space.
    EXPECT_EQ(feed.name, "feed");
    EXPECT_EQ(feed.attrs, " a='x>y'");
    // An element's text is its own alone: "in" and "T" belong to its children. Entities are
    // decoded outside CDATA but not inside, so the first &amp; becomes & and the second stays.
    EXPECT_EQ(feed.text, "one & <b>&amp;</b>tail");
    // The a end tag closes the b inside it too.
    EXPECT_EQ(nodes[2].content_end, nodes[3].content_end);
    EXPECT_EQ(nodes[4].content_begin, nodes[4].content_end);
    EXPECT_EQ(child_text(nodes, feed, "title"), "T");
    EXPECT_EQ(child(nodes, feed, "missing"), nullptr);
    // content_end is the offset at which the end tag starts, not the offset after it.
    EXPECT_EQ(source.substr(feed.content_end, 7), "</feed>");
}

TEST(FeedXml, EndsUnfinishedMarkupAtTheSourceEnd)
{
    // The source stops inside a comment, inside CDATA and after a bare "<". None of these adds a
    // node, and both open elements then end at the source size.
    for (std::string_view source : {"<a><b>x<!-- never closed", "<a><b>x<![CDATA[never closed", "<a><b>x<"}) {
        const XmlNodes nodes = parse_xml(source);
        ASSERT_EQ(nodes.size(), 3u) << source;
        EXPECT_EQ(nodes[1].content_end, source.size()) << source;
        EXPECT_EQ(nodes[2].content_end, source.size()) << source;
    }
    // Text outside any element is kept by node 0.
    EXPECT_EQ(parse_xml("loose text").front().text, "loose text");
    // Inner runs of white space shrink to one space as well, not just the ends.
    EXPECT_EQ(feed::trimmed(" \n a \t\r b \n"), "a b");
    EXPECT_EQ(feed::trimmed(" \n\t "), "");
}

TEST(FeedXml, DismissesStrayEndTagsWithoutSearchingTheOpenElements)
{
    // Builds count nested elements, then count end tags that match none of them, then one real end
    // tag. At 100'000, looking through the whole stack for each stray tag would take 10^10 steps.
    const auto source = [](std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i)
            text += "<a>";
        for (std::size_t i = 0; i < count; ++i)
            text += "</b>";
        return text + "</a>";
    };
    // Lives outside the timed call so that the checks below can look at the result of the last
    // parse, which they expect to be the one for 100'000.
    XmlNodes nodes;
    EXPECT_TRUE(test::grows_linearly(
        source, [&](const std::string& text) { nodes = parse_xml(text); }, 100'000));
    // 100'000 elements plus node 0; the stray end tags add nothing.
    EXPECT_EQ(nodes.size(), 100001u);
    // The single "</a>" closes the innermost element, which is the last node, so its content stops
    // 4 bytes before the end.
    EXPECT_EQ(nodes.back().content_end, source(100'000).size() - 4);
}

TEST(FeedXml, ReadsTextConstructsByType)
{
    // The type is matched without regard to case. For xhtml the child elements are read as markup;
    // for html the text is decoded first and then stripped, so &lt;i&gt;c&lt;/i&gt; d becomes
    // <i>c</i> d and then "c d". The unclosed x runs to the end of the source.
    const std::string_view source =
        "<f><title type='XHTML'><div>A <b>b</b></div></title>"
        "<subtitle type='html'>&lt;i&gt;c&lt;/i&gt; d</subtitle><x type='xhtml'><p>open";
    const XmlNodes nodes = parse_xml(source);
    EXPECT_EQ(text_construct(source, child(nodes, nodes[1], "title")), "A b");
    EXPECT_EQ(text_construct(source, child(nodes, nodes[1], "subtitle")), "c d");
    EXPECT_EQ(text_construct(source, child(nodes, nodes[1], "x")), "open");
    // child returns null for a missing element, so its result can be passed on without a check.
    EXPECT_EQ(text_construct(source, nullptr), "");
}

TEST(FeedDates, ShowsDatesInOneForm)
{
    // The clock time is not shifted to another zone: GMT, Z and +00:00 print as UTC, while -0500
    // and -08:00 keep their own spelling. A two-digit year, a weekday written in full or a
    // lower-case t is not recognised, and such text comes back unchanged.
    const Mapping cases[] = {
        {"Sun, 07 Jan 2024 10:00:00 GMT", "2024-01-07 10:00 UTC"},
        {"Sun, 7 January 2024 10:00:00 -0500", "2024-01-07 10:00 -0500"},
        {"7 JAN 2024 10:00:00", "2024-01-07 10:00"},
        {"7 Jan 2024 9:05:00 EST", "2024-01-07 9:05: EST"},
        {"7 Jan 24 10:00:00 GMT", "7 Jan 24 10:00:00 GMT"},
        {"7 Jan 2024 9:05", "7 Jan 2024 9:05"},
        {"Thursday, 7 Jan 2024 10:00:00", "Thursday, 7 Jan 2024 10:00:00"},
        {"2024-01-15T08:30:15.25Z", "2024-01-15 08:30 UTC"},
        {"2024-01-15T08:30:15+00:00", "2024-01-15 08:30 UTC"},
        {"2024-01-15 08:30:15-08:00", "2024-01-15 08:30 -08:00"},
        {"2024-01-15", "2024-01-15"},
        {"2024-01-15t08:30:15", "2024-01-15t08:30:15"},
        {" \n ", ""},
    };
    for (const auto& [date, shown] : cases)
        EXPECT_EQ(format_date(date), shown) << date;
}

TEST(FeedDates, GivesTheMachineReadableForm)
{
    // Missing seconds become 00 and +0530 becomes +05:30. A named zone such as EST is left off the
    // result. Unlike format_date, text that is no date gives an empty string, so it can't end up
    // in a datetime attribute.
    const Mapping cases[] = {
        {"Mon, 2 Jan 2006 15:04 +0530", "2006-01-02T15:04:00+05:30"},
        {"Mon, 2 Jan 2006 15:04:05 GMT", "2006-01-02T15:04:05Z"},
        {"Mon, 2 Jan 2006 15:04:05 EST", "2006-01-02T15:04:05"},
        {"2006-01-02T15:04:05Z", "2006-01-02T15:04:05Z"},
        {"yesterday", ""},
    };
    for (const auto& [date, iso] : cases)
        EXPECT_EQ(iso_datetime(date), iso) << date;
}

TEST(FeedEntries, ReadsLinksAuthorsAndBodiesOfItems)
{
    // Each item exercises a fallback: a blank link with a guid, a guid that is no permalink, an
    // rdf:about address, and an item with nothing in it.
    const std::string_view source = R"(<rss><channel><title>C</title><link>/home</link>
<item><link> </link><guid isPermaLink="False">http</guid><author>a@b (Ann Bee)</author>
  <content:encoded> </content:encoded><description>d</description></item>
<item><guid isPermaLink="false">https://x.org/1</guid><author>x) (y</author>
  <media:group><media:thumbnail url="g.jpg"/></media:group><media:thumbnail url="d.jpg"/>
  <media:community><media:starRating average="4" count="9"/><media:statistics views="12"/></media:community></item>
<item rdf:about="/about"><content:encoded>full</content:encoded><description>short</description></item>
<item/></channel></rss>)";
    const XmlNodes nodes = parse_xml(source);
    const XmlNode& channel = *child(nodes, nodes[1], "channel");
    FeedInfo info;
    // The items are handed in separately from the channel, since some feeds keep them outside it.
    // The address is the base against which "/home" is resolved.
    read_rss(nodes, channel, children(nodes, channel, "item"), "https://x.org/f", info);
    EXPECT_EQ(info.link, "https://x.org/home");
    ASSERT_EQ(info.entries.size(), 4u);
    const Entry& guid = info.entries[0];
    // The blank link is passed over for the guid. isPermaLink="False" does not rule the guid out,
    // whereas the lower-case "false" of the next item does and leaves its link empty.
    EXPECT_EQ(guid.link, "https://x.org/http");
    EXPECT_EQ(guid.author, "Ann Bee");
    // The blank content:encoded counts as absent, so the description moves up to be the content
    // and no summary remains.
    EXPECT_EQ(guid.content->text, "d");
    EXPECT_EQ(guid.summary, nullptr);
    const Entry& media = info.entries[1];
    EXPECT_EQ(media.link, "");
    // The name is taken from parentheses that close the text, as in "a@b (Ann Bee)". Here the text
    // doesn't end in one, so it is kept whole.
    EXPECT_EQ(media.author, "x) (y");
    // The thumbnail inside media:group wins over the one directly in the item.
    EXPECT_EQ(media.thumbnail, "g.jpg");
    EXPECT_EQ(media.rating_average, "4");
    EXPECT_EQ(media.views, "12");
    const Entry& rdf = info.entries[2];
    EXPECT_EQ(rdf.link, "https://x.org/about");
    EXPECT_EQ(rdf.content->text, "full");
    EXPECT_EQ(rdf.summary->text, "short");
    // Even an empty item makes an entry, so code that uses entries has to expect a null content.
    EXPECT_TRUE(info.entries[3].from_rss);
    EXPECT_EQ(info.entries[3].content, nullptr);
}

TEST(FeedContent, RecognisesPicturesReadMoreLinksAndCounts)
{
    // Scheme, letter case of the extension, a -1024x768 size suffix, query and fragment don't
    // count, so two sizes of one picture compare equal.
    EXPECT_EQ(image_identity("http://a.org/p/cat-1024x768.JPG?w=1#f"),
              image_identity("https://a.org/p/cat.jpg"));
    // "-2x" has no height and "-v2x3b" has letters around its numbers, so neither is taken for a
    // size suffix.
    EXPECT_NE(image_identity("https://a.org/cat-2x.jpg"), image_identity("https://a.org/cat.jpg"));
    EXPECT_NE(image_identity("https://a.org/cat-v2x3b.jpg"), image_identity("https://a.org/cat.jpg"));
    EXPECT_EQ(image_identity("https://a.org/cat.svg?x"), "https://a.org/cat.svg?x");
    // Trailing arrows, dots and brackets are ignored, and an empty label counts as a match too.
    // The words must make up the whole label, which is why "more photos" is refused below.
    for (std::string_view text : {"Read more \u00BB", "Continue reading \u2192", "[\u2026]", "\u2026",
                                  "Lire la suite", "(more)", "More", "READ MORE\u2026", ""})
        EXPECT_TRUE(is_read_more(text)) << text;
    for (std::string_view text : {"Moreover", "more photos", "Read"})
        EXPECT_FALSE(is_read_more(text)) << text;
    // Grouping applies to text made of digits alone; "1.2K" is returned untouched.
    EXPECT_EQ(group_digits("1234567"), "1,234,567");
    EXPECT_EQ(group_digits("123"), "123");
    EXPECT_EQ(group_digits("1.2K"), "1.2K");
    EXPECT_EQ(group_digits(""), "");
}

TEST(FeedContent, AppendsBodiesByType)
{
    // The image body a leaves nothing in the outline, and b has a src, which becomes a link in
    // place of its text. In c a line holding just a space still splits paragraphs, and each line
    // is trimmed.
    const std::string_view source = "<e><a type='image/png'>x</a><b src='/full'>x</b>"
                                    "<c>one\n  two  \n\n \n three\n</c><d type='XHTML'><h1>H</h1><h6>S</h6>";
    const XmlNodes nodes = parse_xml(source);
    Document doc;
    const NodeId root = doc.create(NodeKind::Doc);
    for (std::string_view name : {"a", "b", "c"})
        append_content(doc, root, source, *child(nodes, nodes[1], name), "https://x.org/", false);
    // Must be taken before the next append: demote_headings changes nodes from this id onwards,
    // which limits it to the body added after this point. There h1 drops two levels to h3, while
    // h6 stays at h6, the lowest level.
    const NodeId from = doc.next_id();
    append_content(doc, root, source, *child(nodes, nodes[1], "d"), "https://x.org/", false);
    demote_headings(doc, from);
    EXPECT_EQ(
        document_outline(doc, Attributes::only("href")),
        R"~(p(a[href=https://x.org/full]"Full content") p("one\ntwo") p("three") h3(strong"H") h6(strong"S"))~");
    // Nothing has been created from next_id onwards, so there is no image to find.
    EXPECT_FALSE(shows_image(doc, doc.next_id(), "a.png"));
}

// The first item has every part, with its HTML escaped as RSS descriptions carry it, and three
// enclosures. The second has a description alone.
constexpr std::string_view kRss = R"(<?xml version="1.0"?>
<rss version="2.0"><channel><title>News</title><link>https://example.org/</link>
<description>News</description>
<item><title>First</title><link>/1</link><dc:creator>Ann</dc:creator>
  <pubDate>Mon, 2 Jan 2006 15:04 +0530</pubDate><description>&lt;p&gt;Hello &lt;b&gt;world&lt;/b&gt;&lt;/p&gt;</description>
  <enclosure url="/a.mp3" type="audio/mpeg" length="12500000"/>
  <enclosure url="/b.pdf" type="application/pdf" length="350000"/>
  <enclosure url=" " type="text/plain"/></item>
<item><description>untitled</description></item>
</channel></rss>)";

TEST(FeedDocument, ReadsAnRssFeedIntoArticles)
{
    // The channel description repeats the title and is not shown again. Audio reads "Play" and the
    // PDF "Enclosure", the blank url is dropped, and sizes use powers of ten: 12500000 bytes are
    // 12.5 MB. Since the first item has a title, the second is still an article, with "(untitled)"
    // as its heading.
    EXPECT_EQ(
        feed_outline(kRss),
        R"~(section[label=feed](h(a[href=https://example.org/]"News") )~"
        R"~(article[label=e1](h(a[href=https://example.org/1]"First") )~"
        R"~(metadata(text[rel=author]"Ann" text[rel=published datetime=2006-01-02T15:04:00+05:30]"2006-01-02 15:04 +0530") )~"
        R"~(p("Hello " strong"world") p(a[href=https://example.org/a.mp3]"▶ Play: audio/mpeg (12.5 MB)") )~"
        R"~(p(a[href=https://example.org/b.pdf]"Enclosure: application/pdf (350 kB)")) )~"
        R"~(article[label=e2](h("(untitled)") p("untitled"))) )~"
        R"~(p("2 entries · " a[href=https://example.org/feed.xml]"https://example.org/feed.xml"))~");
}

TEST(FeedDocument, ListsTheItemsOfEveryRssShapeOnce)
{
    // Items may stand beside the channel, inside it, or in both places within one feed.
    const Mapping cases[] = {
        {"<rdf:RDF><channel><title>R</title></channel><item><title>a</title></item>"
         "<item><title>b</title></item></rdf:RDF>",
         "a b"},
        {"<rss><channel><item><title>a</title></item></channel></rss>", "a"},
        {"<rdf:RDF><item><title>a</title></item><channel><item><title>b</title></item></channel></rdf:RDF>",
         "a b"},
        // A root without a channel is its own channel; its items must not come twice.
        {"<rss><title>R</title><item><title>a</title></item><item><title>b</title></item></rss>", "a b"},
    };
    for (const auto& [text, titles] : cases) {
        const Document doc = feed_page(text);
        std::string found;
        for (const NodeView node : TreeWalk(doc, doc.root)) {
            // The first child of an article is its heading, so this gathers the titles in document
            // order; an item read twice would show up as a repeated title.
            if (node.kind == NodeKind::Article)
                append_separated(found, " ", plain_text(doc, node.children.front()));
        }
        EXPECT_EQ(found, titles) << text;
    }
}

TEST(FeedDocument, ShowsUntitledPostsAsAThread)
{
    // Begins with a UTF-8 byte order mark, which must not count as text before the root. No item
    // has a title, so the posts become messages. A message without an author takes the feed's
    // title as its src, and its link appears as "Permalink".
    const std::string_view text =
        "\xEF\xBB\xBF<rss><channel><title>Posts</title><link>https://x.org/</link>"
        "<item><description>one</description><link>https://x.org/1</link>"
        "<pubDate>7 Jan 2024 10:00:00 GMT</pubDate></item>"
        "<item><author>bo</author><description>two</description></item></channel></rss>";
    EXPECT_EQ(
        feed_outline(text),
        R"~(thread[label=feed](h(a[href=https://x.org/]"Posts") )~"
        R"~(message[src=Posts summary=2024-01-07 10:00 UTC label=e1](p("one") p(a[href=https://x.org/1]"Permalink")) )~"
        R"~(message[src=bo label=e2](p("two"))) )~"
        R"~(p("2 entries · " a[href=https://example.org/feed.xml]"https://example.org/feed.xml"))~");
}

TEST(FeedDocument, ReadsAtomWithOrWithoutItsPrefix)
{
    // The link with rel="self" is not the feed's home, and the entry takes the first plain link,
    // "/1", not "/other". Entries without an author inherit the feed's. Content without a type is
    // plain text, so its decoded <b> stays visible.
    const std::string_view plain = R"(<feed xmlns="http://www.w3.org/2005/Atom"><title>A</title>
<subtitle>About</subtitle><author><name>Feed Author</name></author><link rel="self" href="/self"/><link href="/"/>
<entry><title type="html">&lt;b&gt;One&lt;/b&gt;</title><link rel="enclosure" href="/ep.mp3"/><link href="/1"/><link href="/other"/>
<updated>2024-01-15T08:30:00Z</updated><summary>Short text</summary></entry>
<entry><title>Two</title><media:group><media:description>From the group</media:description></media:group></entry>
<entry><title>Three</title><content>a &lt;b&gt; tag</content></entry></feed>)";
    // The first replacement turns "</feed>" into "<atom:/feed>" and the second puts the slash back
    // in front. media:group becomes atom:media:group on the way and must still be read.
    const std::string prefixed = replace_all(replace_all(plain, "<", "<atom:"), "<atom:/", "</atom:");
    const std::string expected =
        R"~(section[label=feed](h(a[href=https://example.org/]"A") p(em"About") )~"
        R"~(article[label=e1](h(a[href=https://example.org/1]"One") )~"
        R"~(metadata(text[rel=author]"Feed Author" text[rel=published datetime=2024-01-15T08:30:00Z]"2024-01-15 08:30 UTC") )~"
        R"~(p("Short text") p(a[href=https://example.org/ep.mp3]"▶ Play")) )~"
        R"~(article[label=e2](h("Two") metadata(text[rel=author]"Feed Author") p("From the group")) )~"
        R"~(article[label=e3](h("Three") metadata(text[rel=author]"Feed Author") p("a <b> tag"))) )~"
        R"(p("3 entries · " a[href=https://example.org/feed.xml]"https://example.org/feed.xml"))";
    EXPECT_EQ(feed_outline(plain), expected);
    EXPECT_EQ(feed_outline(prefixed), expected);
}

TEST(FeedDocument, FoldsALongTextBehindItsCleanedSummary)
{
    // Long enough to be folded, where the 40 characters used further down are not.
    const std::string full(400, 'x');
    // The summary is cleaned before it is shown: the lead picture floats left, the "Read more"
    // link shrinks to an ellipsis, and the "appeared first on" paragraph goes.
    const std::string text =
        "<rss><channel><item><title>T</title><link>https://x.org/1</link>"
        "<description>&lt;p&gt;&lt;img src=\"https://x.org/lead.jpg\"&gt;&lt;/p&gt;"
        "&lt;p&gt;Some words of the summary &lt;a href=\"/1\"&gt;Read more&lt;/a&gt;&lt;/p&gt;"
        "&lt;p&gt;The post T appeared first on Blog.&lt;/p&gt;</description>"
        "<content:encoded>&lt;p&gt;" +
        full + "&lt;/p&gt;</content:encoded></item></channel></rss>";
    EXPECT_THAT(feed_outline(text),
                HasSubstr(R"(stretch[expanded=false](summary(image[src=https://x.org/lead.jpg float=left] )"
                          R"~(p("Some words of the summary…")) p(")~" +
                          full + R"("))"));
    const std::string shorter = replace_all(text, full, std::string(40, 'x'));
    EXPECT_THAT(feed_outline(shorter), Not(HasSubstr("stretch")));
}

TEST(FeedDocument, RefusesWhatIsNoFeed)
{
    // Without any element the source counts as empty, even if it has text. With a foreign root the
    // message names that root in lower case.
    const Mapping cases[] = {
        {"", "empty feed"},
        {"just text <!-- and a comment -->", "empty feed"},
        {"<!DOCTYPE html><HTML><body>", "not an RSS / Atom feed (root <html>)"},
    };
    for (const auto& [text, message] : cases) {
        std::string error;
        EXPECT_FALSE(parse_feed(text, kAddress, &error)) << text;
        EXPECT_EQ(error, message);
    }
    // A feed root without entries is still accepted; it yields a page with a note, not an error.
    EXPECT_THAT(feed_outline("<feed></feed>"), HasSubstr(R"(p("This feed has no entries."))"));
    EXPECT_THAT(feed_outline("<feed></feed>"), HasSubstr(R"(h("https://example.org/feed.xml"))"));
}

}  // namespace
}  // namespace quorvel
