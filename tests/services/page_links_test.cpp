/*
 * Checks what can be read from a page's markup: whether a body is a feed, which feeds, relations,
 * icons and canonical address the page offers, and how language codes are named and weighed. The
 * tests hand literal HTML, hand-made link sets or codes to the functions and compare the results
 * exactly. Relative addresses resolve against kPage unless the markup sets its own base. Relation
 * lists mostly pass through relations(), so one matcher covers order, address and title. The tests
 * share no mutable state and can run in any order.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "services/discovery/feed_detection.h"
#include "services/discovery/languages.h"
#include "services/discovery/page_icons_canonical.h"
#include "services/discovery/page_links.h"
#include "services/service_fixture.h"

namespace quorvel {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr std::string_view kPage = "https://example.org/docs/page.html";

std::vector<std::string> relations(const PageLinks& links)
{
    std::vector<std::string> found;
    for (const PageRelation& relation : links.relations)
        found.push_back(concat({relation.rel, " ", relation.href, " ", relation.title}));
    return found;
}

TEST(FeedDetection, KnowsAFeedByItsFirstElement)
{
    // Pushes <rss> more than 4100 bytes into the body, either behind plain blanks or behind a long
    // XML declaration. Both cases expect false, so the search for the first element is bounded.
    const std::string late(4100, ' ');
    // The declaration, comment and DOCTYPE before the first element are skipped, and the quoted
    // '>' inside the DOCTYPE must not end it early. Case and the RDF: or Atom: prefix do not
    // matter, but the whole element name must match, so <rss2> fails. A closing tag or another
    // element in first place settles the answer as false.
    const struct {
        std::string body;
        bool feed;
    } cases[] = {
        {"", false},
        {"no tags at all", false},
        {"<?xml version='1.0'?><!-- c --><!DOCTYPE rss [<!ENTITY a '>'>]>\n<rss version='2.0'>", true},
        {"<RDF:RDF>", true},
        {"<Atom:Feed>", true},
        {"<rss2>", false},
        {"<atom>", false},
        {"</rss><rss>", false},
        {"<html><rss>", false},
        {"<?xml " + late + "?><rss>", false},
        {late + "<rss>", false},
    };
    // The message shows at most 60 characters of the body, because two of the cases are over 4100
    // long.
    for (const auto& [body, feed] : cases)
        EXPECT_EQ(looks_like_feed(body), feed) << body.substr(0, 60);
}

TEST(FeedDetection, ListsTheFeedsThatAPageAdvertises)
{
    // Two of the seven links survive. The second repeats the address /a.rss, "alternates" is not
    // the word "alternate", /no2 has no type, a blank href does not count, and /late comes after
    // <BODY>. The first link also shows that a quoted '>' does not end a tag and that a parameter
    // after the type is ignored.
    const std::string_view html =
        R"(<head><LINK REL="Alternate Stylesheet" type="application/rss+xml; charset=utf-8" href="/a.rss" title=" A>b ">
<link rel=alternate type=application/atom+xml href="/a.rss" title=dup>
<link rel=alternates type=application/rss+xml href="/no1">
<link rel=alternate href="/no2"><link rel=alternate type=application/atom+xml href="  ">
<link rel=alternate type=application/atom+xml href="atom.xml"></head><BODY>
<link rel=alternate type=application/rss+xml href="/late">)";
    const std::vector<FeedLink> links = feed_links(html, kPage);
    // Must be an ASSERT, since the lines below index into the vector.
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].url, "https://example.org/a.rss");
    EXPECT_EQ(links[0].title, "A>b");
    EXPECT_EQ(links[0].kind, "RSS");
    EXPECT_EQ(links[1].url, "https://example.org/docs/atom.xml");
    EXPECT_EQ(links[1].kind, "Atom");
    // Gives the address of the first advertised feed, or an empty string when there is none.
    EXPECT_EQ(feed_autodiscover(html, kPage), "https://example.org/a.rss");
    EXPECT_EQ(feed_autodiscover("<p>none</p>", kPage), "");
}

TEST(PageLinks, ReadsTheRelationsOfHeadAndBody)
{
    // This text belongs to the anchor with rel=first. The head has already filled "first" through
    // "prev start", so neither /f nor the text reaches the result.
    const std::string long_text(100, 'w');
    const std::string html = R"~(<html lang=" de "><head><base href="/base/">
<link rel="next" href="n1.html" title="From the head"><LINK REL=UP HREF=/up>
<link rel="license" href="/lic"><link rel="prev start" href="p.html"><link rel=contents href=toc>
<link rel=next href="ignored"><link rel="search" type="text/html" href="/s">
<link rel=search type="application/opensearchdescription+xml" href="/os.xml" title=" Site ">
<link rel="canonical icon" href="/c.png"><link rel=canonical href="/canon"><link rel=canonical href="/second">
<link rel=alternate hreflang=de href="/de"><link rel=alternate hreflang=DE href="/de2">
<link rel=alternate hreflang=fr type=application/rss+xml href="/fr.rss"><link rel=alternate href=/nolang>
<linkx rel=next href=/x></head><body>
<a rel="next" href="/n2">Next</a><a rel=last href="/end"><b>Last</b> &amp;   page</a>
<a rel=contents href=/toc2>Contents</a><a rel=help href="#more">x</a><a rel=author href="javascript:void(0)">j</a>
<a rel=first href="/f">)~" + long_text +
                             "</a>";
    const PageLinks links = page_links(html, kPage);
    EXPECT_EQ(links.lang, "de");
    // Relations come in an order of their own, not that of the markup: "up" leads although "next"
    // is written before it. "prev start" gives two entries with one address. A link takes its
    // title from the attribute, an anchor from its text with entities decoded and blanks
    // collapsed. The bare fragment and the javascript: address yield nothing.
    EXPECT_THAT(relations(links),
                ElementsAre("up https://example.org/up ", "first https://example.org/base/p.html ",
                            "prev https://example.org/base/p.html ",
                            "next https://example.org/base/n1.html From the head",
                            "last https://example.org/end Last & page",
                            "contents https://example.org/base/toc ", "search https://example.org/s ",
                            "license https://example.org/lic "));
    // The link marked "canonical icon" comes first in the page but counts as an icon and not as
    // the canonical address. Of the two plain canonical links, the first wins.
    EXPECT_EQ(links.canonical, "https://example.org/canon");
    ASSERT_EQ(links.icons.size(), 1u);
    // The type decides where a search link goes: the text/html one is a relation above, the
    // OpenSearch description is listed here.
    ASSERT_EQ(links.search_links.size(), 1u);
    EXPECT_EQ(links.search_links[0].title, "Site");
    // "DE" repeats "de" in another case, the French link is typed as a feed, and /nolang names no
    // language, which leaves one translation.
    ASSERT_EQ(links.alternates.size(), 1u);
    EXPECT_EQ(links.alternates[0].href, "https://example.org/de");
}

TEST(PageLinks, TitlesAnchorsWithWholeCharacters)
{
    // 76 letters and three two-byte characters make 82 bytes, so the title must be shortened. The
    // cut moves back to byte 76 and the three dots bring the result to 79 bytes.
    std::string text(76, 'a');
    text += "\u00E9\u00E9\u00E9";  // The cut at byte 77 would fall inside the first of these.
    const PageLinks links = page_links("<body><a rel=next href=/n>" + text +
                                           "</a>"
                                           "<a rel=prev href=/p>" +
                                           std::string(2001, 'x') + "</a>",
                                       kPage);
    ASSERT_EQ(links.relations.size(), 2u);
    // "prev" is listed before "next" although its anchor comes second. Its text of 2001 characters
    // is too long for a title, so the relation stays and the title is empty.
    EXPECT_EQ(links.relations[0].title, "");
    EXPECT_EQ(links.relations[1].title, std::string(76, 'a') + "...");
    EXPECT_EQ(page_relation_label("next"), "Next page");
    // A relation without a label of its own is shown by its plain name.
    EXPECT_EQ(page_relation_label("bookmark"), "bookmark");
}

TEST(PageLinks, StopsAtAnUnclosedLinkButStillReadsAnchors)
{
    // The quote opened before /b never closes, so the second link has no end and reading of links
    // stops there. Anchors are looked for separately from <body> on, so "prev" is still found.
    const PageLinks links =
        page_links("<link rel=up href=/a><link rel=next href='/b><body><a rel=prev href=/c>C</a>", kPage);
    EXPECT_THAT(relations(links), ElementsAre("up https://example.org/a ", "prev https://example.org/c C"));
    // Without a <body> tag the anchor is not read, although the link before it is.
    EXPECT_THAT(relations(page_links("<link rel=up href=/a><a rel=next href=/n>N</a>", kPage)),
                ElementsAre("up https://example.org/a "));
}

TEST(PageIcons, ReadsTheLargestSizeThatAnIconClaims)
{
    // The claimed size is the largest number found: 48 from "16x16 48X32 any", with either case of
    // the x. An icon without sizes reports 0.
    const PageLinks links = page_links(R"(<link rel=icon sizes="16x16 48X32 any" href=/i.png>
<link rel="apple-touch-icon" sizes=180x180 href=/t.png><link rel=icon href=/plain.png>)",
                                       kPage);
    ASSERT_EQ(links.icons.size(), 3u);
    EXPECT_EQ(links.icons[0].size, 48);
    EXPECT_EQ(links.icons[1].size, 180);
    EXPECT_EQ(links.icons[2].size, 0);
}

TEST(PageIcons, RanksIconsForASmallSiteIcon)
{
    PageLinks links;
    links.icons = {{"/16.png", "image/png", 16, false}, {"/32.png", "", 32, false},
                   {"/favicon.ICO?v=2", "", 0, false},  {"/touch.png", "", 180, true},
                   {"/any.svg", "", 0, false},          {"/x", "image/vnd.microsoft.icon", 16, false},
                   {"/touch.ico", "", 180, true},       {"/plain.png", "", 0, false},
                   {"/huge.png", "", 533, false},       {"/plain2.png", "", 0, false}};
    // Sized icons up to 32 come first with the larger ahead, then unsized ones, the oversized 533,
    // the SVG and the touch icon. ICO files go last, known by their type or by an ending whose
    // case and query are ignored. /plain.png and /plain2.png tie and keep their given order.
    EXPECT_THAT(icon_candidates(links),
                ElementsAre("/32.png", "/16.png", "/plain.png", "/plain2.png", "/huge.png", "/any.svg",
                            "/touch.png", "/favicon.ICO?v=2", "/x", "/touch.ico"));
    EXPECT_THAT(icon_candidates(PageLinks{}), IsEmpty());
}

TEST(PageCanonical, OffersOnlyAnotherFormOfTheSamePage)
{
    const Mapping offered[] = {
        {"https://www.example.com/a/b?x=1#top", "http://example.com/a/b"},
        {"https://example.com/a/b", "https://m.example.com:8080/a/b/"},
        {"https://amp.example.com/a/b/amp", "https://example.com/a/b"},
        {"https://example.com/a?x=1", "https://example.com/a?x=1#f"},
    };
    for (const auto& [page, canonical] : offered)
        EXPECT_EQ(safe_canonical(page, canonical), canonical) << canonical;
    // Path case and query values are significant, and an address equal to the page's own offers
    // nothing new. Cutting a host at its first colon would read example.com in the seventh pair
    // and "[" on both sides of the last, and so wrongly match them.
    const Mapping refused[] = {
        {"https://example.com/a", "https://example.com/A"},
        {"https://example.com/a", "https://other.com/a"},
        {"https://example.com/a?x=1", "https://example.com/a?x=2"},
        {"https://example.com/a", "https://example.com/a"},
        {"https://example.com/a", ""},
        {"ftp://example.com/a", "https://example.com/a"},
        // User information is not the host, and an IPv6 literal is one host.
        {"https://example.com/p", "https://example.com:x@evil.test/p"},
        {"https://[::1]:8080/p", "https://[::2]/p"},
    };
    for (const auto& [page, canonical] : refused)
        EXPECT_EQ(safe_canonical(page, canonical), "") << canonical;
}

TEST(Languages, NamesLanguagesInThemselvesAndInEnglish)
{
    // A two-letter region is put in capitals whether "-" or "_" precedes it, while "Hant" keeps
    // its form. An unknown code such as "tlh" is returned unchanged.
    const struct {
        std::string_view code, native, english;
    } cases[] = {
        {"de", "Deutsch", "German"},
        {"de-at", "Deutsch (AT)", "German (AT)"},
        {"pt_br", "Portugu\u00EAs (BR)", "Portuguese (BR)"},
        {"zh-Hant", "\u4E2D\u6587 (Hant)", "Chinese (Hant)"},
        {"EN-gb", "English (GB)", "English (GB)"},
        {"X-Default", "Default", "Default"},
        {"tlh", "tlh", "tlh"},
        {"fr-", "Fran\u00E7ais ()", "French ()"},
        {"", "", ""},
    };
    for (const auto& [code, native, english] : cases) {
        EXPECT_EQ(language_name(code), native) << code;
        EXPECT_EQ(language_english_name(code), english) << code;
    }
}

TEST(Languages, ReadsATypedListAndWeighsIt)
{
    // Everything from a semicolon to the next comma belongs to the weight, so "fr" is lost with
    // "q=0.8 fr".
    EXPECT_THAT(parse_language_list("en-US;q=0.9, de;q=0.8 fr"), ElementsAre("en-US", "de"));
    // Repeats are dropped by exact spelling, so "EN" stays beside "en".
    EXPECT_THAT(parse_language_list("en, EN, en"), ElementsAre("en", "EN"));
    // Codes that are too long, contain an underscore, or begin or end with a hyphen are left out,
    // and tabs around "nl" are stripped.
    EXPECT_THAT(parse_language_list(std::string(36, 'a') + " pt_BR - -de de- \tnl\t a\tb"),
                ElementsAre("nl"));
    EXPECT_THAT(parse_language_list(" ,;, "), IsEmpty());
    // The first language carries no weight, and each later one gets 0.1 less than the one before.
    EXPECT_EQ(accept_language_value({"en", "de", "fr"}), "en,de;q=0.9,fr;q=0.8");
    EXPECT_EQ(accept_language_value({"en"}), "en");
    EXPECT_EQ(accept_language_value({}), "");
    const std::vector<std::string> twelve = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"};
    // The tenth language reaches 0.1 and the weight stays there, because a further step would give
    // 0, which in HTTP means not acceptable.
    EXPECT_THAT(accept_language_value(twelve), testing::EndsWith("j;q=0.1,k;q=0.1,l;q=0.1"));
}

}  // namespace
}  // namespace quorvel
