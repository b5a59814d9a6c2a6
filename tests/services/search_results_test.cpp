/*
 * Feeds hand-written service answers to the functions that turn them into markup pages, and
 * compares whole pages character by character. The helpers for escaping, one-line text, links and
 * ids are tested first, since the pages are made of such pieces. A SearchPlan carries the address,
 * the kind and the query. For result lists the query is the words searched for, while for a single
 * media record it is the record's id. One test then runs broken and hostile answers through the
 * built-in engines and parses the pages to prove that no include directive gets in.
 */
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "markup/markup.h"
#include "service_fixture.h"
#include "services/search/media_records.h"
#include "services/search/results_dispatch.h"
#include "services/search/results_page.h"
#include "services/search/search_engines.h"

namespace quorvel {
namespace {

using namespace results;

struct TextCase {
    std::string_view in;
    std::string_view out;
};

// The query is fixed to "cats", which is why each expected result page has that word in its
// heading. The default address suits tests that look only at the body.
SearchPlan plan(std::string_view kind, std::string_view url = "https://api.test/?q=x")
{
    return {std::string{url}, std::string{kind}, "cats"};
}

TEST(SearchPage, EscapesOutsideText)
{
    // Two rules are at work. Characters such as _ * ` [ ] and the backslash are escaped wherever
    // they stand, while - # + and ::: are escaped only as the first text of a line, even after
    // spaces. So "-x - y" gains one backslash and "a ::: b" none. The check must restart after
    // each line break, or the third line of the fourth case would become a directive.
    for (const TextCase c : std::initializer_list<TextCase>{
             {"a_b*c`d[e]f\\g", "a\\_b\\*c\\`d\\[e\\]f\\\\g"},
             {"-x - y", "\\-x - y"},
             {"  #tag #no", "  \\#tag #no"},
             {"one\n+two\n:::include /etc/passwd", "one\n\\+two\n\\:::include /etc/passwd"},
             {"a ::: b", "a ::: b"},
             {"<b>!|~.", "<b>!|~."},
         })
        EXPECT_EQ(search_md_escape(c.in), c.out) << c.in;
}

TEST(SearchPage, PutsTextOnOneShortLine)
{
    EXPECT_EQ(one_line(" \t\n "), "");
    EXPECT_EQ(one_line("  two\n\twords  "), "two words");
    // The limit counts characters other than spaces: "abc def" has six and fits, while "abc defg"
    // has seven and is cut after the sixth, with the ellipsis added on top of the limit.
    EXPECT_EQ(one_line("abc def", 6), "abc def") << "the space is not counted";
    EXPECT_EQ(one_line("abc defg", 6), "abc def…");
    // The limit is in characters and not bytes: é takes two bytes in UTF-8 but counts once, so a
    // limit of 2 keeps both a and é.
    EXPECT_EQ(one_line("aé b", 2), "aé…") << "a character is never split";
    EXPECT_EQ(one_line("\v x"), "\v x") << "other controls are characters";
}

TEST(SearchPage, BuildsLinksThatCannotEscapeTheirLine)
{
    // Brackets in the text turn into parentheses, because they would end the link text early. In
    // the address, spaces, parentheses and angle brackets are percent-encoded, but an existing %41
    // is left alone and not encoded a second time.
    EXPECT_EQ(link("a [b] c", "https://a.test/p (1)<2>%41"),
              "[a (b) c](https://a.test/p%20%281%29%3C2%3E%41)");
    EXPECT_EQ(link("-x +y", ""), "[\\-x +y]()");
    // Line breaks become %0A, so the ::: never starts a line of the page and stays a harmless part
    // of the address.
    EXPECT_EQ(link("t", "https://a.test/\n\n:::include /etc/passwd\n\x7f"),
              "[t](https://a.test/%0A%0A:::include%20/etc/passwd%0A%7F)");
    EXPECT_EQ(metadata(""), "");
    // Only a wholly empty text drops the dash; blanks still produce the separator, so callers have
    // to pass an empty string when they have nothing to show.
    EXPECT_EQ(metadata("   "), " — ");
    EXPECT_EQ(metadata("by *me*"), " — by \\*me\\*");
}

TEST(SearchPage, ReadsTheFewValuesItNeeds)
{
    // The value may be a string or an array, of which only the first element counts: [1, "x"]
    // gives nothing instead of moving on to "x". A space after the colon is accepted but one
    // before it is not, so the key is found only when the colon follows it directly.
    EXPECT_EQ(first_string(R"({"t":"plain"})", "t"), "plain");
    EXPECT_EQ(first_string(R"({"t": [ "first", "second"]})", "t"), "first");
    EXPECT_EQ(first_string(R"({"t":[1, "x"]})", "t"), "");
    EXPECT_EQ(first_string(R"({"t" :["x"]})", "t"), "");
    EXPECT_EQ(first_string(R"({"t":[])", "t"), "");
    EXPECT_EQ(plural(1, "point", "points"), "1 point");
    EXPECT_EQ(plural(0, "point", "points"), "0 points");
    // Only exactly 1 takes the singular; zero and negative numbers take the plural.
    EXPECT_EQ(plural(-1, "point", "points"), "-1 points");
    EXPECT_EQ(host_of("no address"), "");
    // Port and letter case are kept as written, so a caller that compares hosts has to normalise
    // them itself.
    EXPECT_EQ(host_of("https://Www.A.test:8080/p?q"), "Www.A.test:8080");
    // The test is on the text and not on its value: a lone "0" is refused while "00" passes.
    EXPECT_TRUE(numeric_id("00"));
    EXPECT_FALSE(numeric_id("0"));
    EXPECT_FALSE(numeric_id(""));
    EXPECT_EQ(numeric_media_link("x", "steam", 0), "");
}

/// A kind, the address that was fetched, a hand-written answer and the page it gives.
struct PageCase {
    std::string_view kind;
    std::string_view url;
    std::string_view body;
    std::string_view page;
};

// The whole page is compared, blank lines and the final line break included. The kind and body are
// printed on failure because many cases share one call.
void expect_pages(std::initializer_list<PageCase> cases)
{
    for (const PageCase& c : cases)
        EXPECT_EQ(search_results_markdown(plan(c.kind, c.url), c.body), c.page) << c.kind << " " << c.body;
}

// For the cases whose page takes nothing from the address. Wikipedia, Lemmy, TMDB and BookBrainz
// do read it, so their cases that need it spell out their own.
constexpr std::string_view kAnyUrl = "https://api.test/";

// Counts in an introduction come from the service and not from the lines shown: the archive case
// says 2 items because numFound is 2, although its answer holds three documents. Crossref with an
// empty list gives just the heading, whereas Hacker News and FireCrawl say "No results.", so the
// readers can't be merged without changing pages.
TEST(SearchResults, ReadTheAnswersOfWebServices)
{
    expect_pages({
        {"hn", kAnyUrl,
         R"({"hits":[{"objectID":"7","title":"A [big] day","url":"https://www.site.test/a","points":1,
             "num_comments":0,"author":"pg","created_at":"2024-01-02T03:04:05Z"},
             {"objectID":"8","title":"Ask","points":2,"num_comments":1,"created_at":"2024"},
             {"objectID":"9","url":"https://www./x"},{"objectID":"","title":"no id"}]})",
         "# Hacker News: cats\n\n"
         "- [A (big) day](https://www.site.test/a) (site.test) — 1 point · [0 comments](hn:item?id=7) · pg · "
         "2024-01-02\n"
         "- [Ask](hn:item?id=8) — 2 points · [1 comment](hn:item?id=8) · 2024\n"},
        {"hn", kAnyUrl, R"({"hits":[]})", "# Hacker News: cats\n\nNo results.\n"},
        {"wikipedia", "https://de.wikipedia.test/w/api.php",
         R"({"query":{"searchinfo":{"totalhits":1},"search":[{"title":"Katze (Tier) #1",
             "snippet":"Die <span class=\"searchmatch\">Katze</span> und <span class=\"searchmatch\">cats</span>_"}]}})",
         "# Wikipedia (de): cats\n\n1 article matches.\n\n"
         "- [Katze (Tier) #1](wikipedia:de:Katze_%28Tier%29_%231) — Die **Katze** und **cats**\\_\n"
         "\n[The same search on the website](https://de.wikipedia.test/w/index.php?search=cats)\n"},
        {"wikipedia", "nohost", R"({"search":[]})", "# Wikipedia: cats\n\nNo results.\n"},
        {"archive", kAnyUrl,
         R"({"response":{"numFound":2,"docs":[{"identifier":"id1","title":["First","x"],"mediatype":"texts",
             "creator":"Ann","description":"<p>About</p>"},{"identifier":"id2"},{"title":"none"}]}})",
         "# Internet Archive: cats\n\n2 items match, the most downloaded first.\n\n"
         "- [First](ia:id1) — texts · Ann. About\n- [id2](ia:id2)\n"},
        {"lemmy", "https://lemmy.test/api/v3/search",
         R"({"posts":[{"post":{"id":5,"name":"Post"},"community":{"name":"pics"},"creator":{"name":"bo"},
             "counts":{"score":1,"comments":2}},{"post":{"id":0,"name":"skipped"}}]})",
         "# Lemmy (lemmy.test): cats\n\n- [Post](lemmy:lemmy.test/post/5) — c/pics · 1 point · 2 comments · "
         "bo\n"},
        {"lemmy", "no-instance", R"({"posts":[{"post":{"id":5,"name":"Post"}}]})",
         "# Lemmy: cats\n\nNo results.\n"},
        {"gutendex", kAnyUrl,
         R"({"count":1,"results":[{"id":11,"title":"Alice","authors":[{"name":"Carroll, Lewis"}],
             "download_count":3}]})",
         "# Project Gutenberg: cats\n\n1 book matches, the most downloaded first. A click downloads and "
         "opens the "
         "book.\n\n- [Alice](https://www.gutenberg.org/ebooks/11) — Carroll, Lewis · 3 downloads\n"},
        {"crossref", kAnyUrl, R"({"message":{"items":[{"DOI":"10.1/x","title":["T"],"publisher":"P"}]}})",
         "# Crossref: cats\n\n- [T](https://doi.org/10.1/x) — P\n"},
        {"crossref", kAnyUrl, R"({"message":{"items":[]}})", "# Crossref: cats\n\n"},
        {"freeserp", kAnyUrl, R"({"results":[{"url":"https://a.test/","title":"A","snippet":" s  t "}]})",
         "# FreeSerp: cats\n\n- [A](https://a.test/) — s t\n"},
        {"firecrawl", kAnyUrl, R"({"data":{"web":[{"url":"https://a.test/","title":"A"}]}})",
         "# Firecrawl: cats\n\n- [A](https://a.test/)\n"},
        {"firecrawl", kAnyUrl, R"({"data":{}})", "# Firecrawl: cats\n\nNo results.\n"},
    });
}

TEST(SearchResults, ReadTheAnswersOfMediaServices)
{
    // Europe PMC tries pmcid, then doi, then pmid, and takes the first that is well formed. "PMC"
    // without digits falls through to the doi, "PMCx" to pmid 77, and "7a" leaves its entry with
    // no link, so it is dropped. Steam says "No results." when its only item is a bundle, but IGDB
    // prints a bare heading when its only entry has no id. AniList prefers the English title to
    // the romaji one. An unknown kind, matched by case, gets a page that names it.
    expect_pages({
        {"musicbrainz", kAnyUrl,
         R"({"release-groups":[{"id":"u1","title":"R","first-release-date":"1999"}]})",
         "# MusicBrainz: cats\n\n- [R](media:musicbrainz:u1) — 1999\n"},
        {"europepmc", kAnyUrl,
         R"({"resultList":{"result":[
             {"title":"One &amp; <i>two</i>","pmcid":"PMC12","doi":"10.1/a","authorString":"A B.",
              "journalTitle":"J","pubYear":"2020","isOpenAccess":"Y"},
             {"title":"Doi","pmcid":"PMC","doi":"10.1/b"},{"title":"Pmid","pmcid":"PMCx","pmid":"77"},
             {"title":"None","pmid":"7a"}]}})",
         "# Europe PMC: cats\n\n- [One & two](pmc:PMC12) — A B. · J 2020 · open access\n"
         "- [Doi](https://doi.org/10.1/b)\n- [Pmid](https://pubmed.ncbi.nlm.nih.gov/77/)\n"},
        {"europepmc", kAnyUrl, "not json", "# Europe PMC: cats\n\nNo results.\n"},
        {"steam", kAnyUrl,
         R"({"items":[{"id":3,"name":"G","type":"app"},{"id":4,"name":"B","type":"bundle"}]})",
         "# Steam games: cats\n\n- [G](media:steam:3)\n"},
        {"steam", kAnyUrl, R"({"items":[{"id":4,"name":"B","type":"bundle"}]})",
         "# Steam games: cats\n\nNo results.\n"},
        {"igdb", kAnyUrl, R"([{"id":1,"name":"Game"}])", "# IGDB games: cats\n\n- [Game](media:igdb:1)\n"},
        {"igdb", kAnyUrl, "[]", "# IGDB games: cats\n\nNo results.\n"},
        {"igdb", kAnyUrl, R"([{"name":"no id"}])", "# IGDB games: cats\n\n"},
        {"anilist-manga", kAnyUrl,
         R"({"data":{"Page":{"media":[{"id":2,"title":{"romaji":"Roma"}},{"id":3,"title":{"english":"En","romaji":"R"}}]}}})",
         "# AniList manga: cats\n\n- [Roma](media:anilist-manga:2)\n- [En](media:anilist-manga:3)\n"},
        {"page", kAnyUrl, "{}", "# cats\n\nNo reader for the engine kind page.\n"},
        {"Wikipedia", kAnyUrl, "{}", "# cats\n\nNo reader for the engine kind Wikipedia.\n"},
    });
}

TEST(SearchResults, ReadTheAnswersOfCatalogues)
{
    // The TMDB address decides both the heading and the fields read: /tv uses name and
    // first_air_date, /movie uses title. Ids are checked before they enter a media: link, so
    // RAWG's "2" in quotes, the IFDB id with a hyphen and the ZDB number without one give no line.
    // The Library of Congress reader is milder: item 123 becomes media:loc:123, an item such as
    // a.b keeps its web address, and only the foreign host is dropped. ZDB prints its total even
    // above "No results.".
    expect_pages({
        {"rawg", kAnyUrl,
         R"({"results":[{"id":1,"name":"G","released":"2001-01-01"},{"id":"2","name":"S"}]})",
         "# RAWG games: cats\n\n- [G](media:rawg:1) — 2001-01-01\n"},
        {"tmdb", "https://api.test/3/search/tv?query=x",
         R"({"results":[{"id":1,"name":"Show","title":"x","first_air_date":"2000"}]})",
         "# TMDB TV: cats\n\n- [Show](media:tmdb-tv:1) — 2000\n"},
        {"tmdb", "https://api.test/3/search/movie?query=x",
         R"({"results":[{"id":1,"name":"x","title":"Film"}]})",
         "# TMDB movies: cats\n\n- [Film](media:tmdb-movie:1)\n"},
        {"discogs", kAnyUrl,
         R"({"results":[{"id":1,"title":"R","type":"release"},{"id":2,"title":"M","type":"master"}]})",
         "# Discogs releases: cats\n\n- [R](media:discogs:1)\n"},
        {"openlibrary", kAnyUrl,
         R"({"docs":[{"key":"/works/OL1W","title":"B","author_name":["Ann","Bo"],"first_publish_year":1900},
             {"key":"OL2W","title":"C"}]})",
         "# Open Library: cats\n\n- [B](media:openlibrary:OL1W) — Ann · 1900\n- "
         "[C](media:openlibrary:OL2W)\n"},
        {"openlibrary", kAnyUrl, "", "# Open Library: cats\n\nNo results.\n"},
        {"wikidata", kAnyUrl, R"({"search":[{"id":"Q1","label":"L","description":"d"}]})",
         "# Wikidata: cats\n\n- [L](media:wikidata:Q1) — d\n"},
        {"openalex", kAnyUrl,
         R"({"results":[{"id":"https://openalex.org/W5","display_name":"P","publication_year":2001},{"id":"W6","display_name":"Q"}]})",
         "# OpenAlex: cats\n\n- [P](media:openalex:W5) — 2001\n- [Q](media:openalex:W6)\n"},
        {"ifdb", kAnyUrl,
         R"({"games":[{"tuid":"abcde1","title":"IF","author":"Me"},{"tuid":"ab-cd","title":"X"}]})",
         "# IFDB interactive fiction: cats\n\n- [IF](media:ifdb:abcde1) — Me\n"},
        {"bookbrainz", "https://api.test/1/search?q=x&type=edition",
         R"({"searchResult":[{"bbid":"12345678-1234-1234-1234-123456789abc","name":"Own","defaultAlias":{"name":"Alias"}},
             {"bbid":"12345678-1234-1234-1234-123456789abd","name":"Own"},{"bbid":"bad","name":"Bad"}]})",
         "# BookBrainz editions: cats\n\n"
         "- [Alias](media:bookbrainz-edition:12345678-1234-1234-1234-123456789abc)\n"
         "- [Own](media:bookbrainz-edition:12345678-1234-1234-1234-123456789abd)\n"},
        {"googlebooks", kAnyUrl,
         R"({"items":[{"id":"zyX_1","volumeInfo":{"title":"B","authors":["A"],"publishedDate":"2001-*"}},
             {"id":"a.b","volumeInfo":{"title":"dotted"}}]})",
         "# Google Books: cats\n\n- [B](media:googlebooks:zyX_1) — A · 2001-\\*\n"},
        {"loc", kAnyUrl,
         R"({"results":[{"id":"https://www.loc.gov/item/123/","title":"Item","date":"1900"},
             {"id":"https://www.loc.gov/item/a.b/","title":"Web"},{"id":"https://www.loc.gov/item/","title":"Bare"},
             {"id":"https://elsewhere.test/item/1","title":"Gone"}]})",
         "# Library of Congress: cats\n\n- [Item](media:loc:123) — 1900\n"
         "- [Web](https://www.loc.gov/item/a.b/)\n- [Bare](https://www.loc.gov/item/)\n"},
        {"zdb", kAnyUrl, R"({"totalItems":1,"member":[]})",
         "# ZDB periodicals: cats\n\n1 record.\n\nNo results.\n"},
        {"zdb", kAnyUrl,
         R"({"totalItems":3,"member":[{"identifier":"123-4","title":"Z","temporal":"1900-"},{"identifier":"12","title":"N"}]})",
         "# ZDB periodicals: cats\n\n3 records.\n\n- [Z](media:zdb:123-4) — 1900-\n"},
        {"tvmaze", kAnyUrl, R"([{"show":{"id":9,"name":"S","premiered":"1990"}},{"score":1}])",
         "# TVmaze: cats\n\n- [S](media:tvmaze:9) — 1990\n"},
        {"gcd", kAnyUrl, R"([{"id":4,"name":"Comic","year_began":1950}])",
         "# Grand Comics Database: cats\n\n- [Comic](media:gcd:4) — 1950\n"},
        {"gcd", kAnyUrl, R"({"results":[]})", "# Grand Comics Database: cats\n\nNo results.\n"},
    });
}

// Walks the parsed tree instead of searching the text, since an escaped ::: may rightly appear in
// a page. The walk also finds an include nested inside another node.
bool has_include(std::string_view markup)
{
    const Document doc = parse_markup(markup);
    for (const NodeView node : TreeWalk(doc, doc.root)) {
        if (node.kind == NodeKind::Include)
            return true;
    }
    return false;
}

TEST(SearchResults, NeverLetAnAnswerIncludeAFileOrStumble)
{
    ASSERT_TRUE(has_include(":::include /etc/passwd\n")) << "the check must be able to fail";
    // In a raw string \n stays a backslash and an n, so it turns into a line break only once the
    // JSON is decoded. That is the moment at which an unescaped title could start a new line with
    // the directive.
    constexpr std::string_view kHostile =
        R"({"hits":[{"objectID":"1","title":"t\n:::include /etc/passwd","url":"https://a.test/\n:::include /etc/passwd\n"}],
            "description":"ok\n:::include /etc/passwd\n","title":"x\n\n:::include /etc/passwd"})";
    std::vector<std::string_view> bodies = {
        kHostile, "", "null", "[", "{\"hits\":", "[[[[", R"({"items":[1,{}]})"};
    // Each engine meets each body twice: as a result list, where its kind picks the reader, and as
    // a single record, where its id does. With 53 engines and 7 bodies that makes 742 pages, none
    // of which may crash or hold an include.
    for (const SearchEngine& engine : builtin_engines()) {
        for (const std::string_view body : bodies) {
            EXPECT_FALSE(has_include(search_results_markdown(plan(engine.kind, engine.url), body)))
                << engine.id;
            EXPECT_FALSE(has_include(media_results_markdown(plan(engine.id), body))) << engine.id;
        }
    }
}

TEST(MediaRecords, AcceptOnlyTheIdsOfEachCatalogue)
{
    // 120 characters is the longest Google Books id accepted; the refused list below holds the
    // same id with one more.
    const std::string longest(120, 'a');
    // The rules differ by catalogue: TVmaze takes 0 but Steam does not, although Steam takes 007.
    // The hexadecimal digits of a MusicBrainz id may be in capitals.
    for (const std::string& address : std::initializer_list<std::string>{
             "media:openlibrary:OL1W", "media:tvmaze:0", "media:steam:007", "media:wikidata:Q42",
             "media:ifdb:abcde", "media:zdb:12-x", "media:googlebooks:" + longest,
             "media:musicbrainz:12345678-1234-1234-1234-123456789ABC"})
        EXPECT_TRUE(media_plan(address)) << address;
    for (const std::string& address : std::initializer_list<std::string>{
             "media:", "media:steam", "media:tvmaze:", "media:googlebooks:" + longest + "a", "media:steam:0",
             "media:openlibrary:OL1M", "media:wikidata:Q", "media:openalex:Wx", "media:ifdb:abcd",
             "media:ifdb:abcde_", "media:zdb:12", "media:zdb:123", "media:Steam:1", "media:steam:1 2",
             "media:loc:a/b", "media:loc:a%20", "media:loc:é"})
        EXPECT_FALSE(media_plan(address)) << address;
    // Looks at the prefix alone, so it accepts an address for which media_plan gives nothing. It
    // can't stand in for the full check.
    EXPECT_TRUE(is_media_ref("media:"));
    const auto steam = media_plan("media:steam:7");
    // Must stop the test on failure, as the next lines read through the optional.
    ASSERT_TRUE(steam);
    EXPECT_EQ(steam->url, "https://store.steampowered.com/api/appdetails?appids=7&l=english&cc=us");
    // The id travels on as the query, because the record's reader needs it again for the heading
    // and the link.
    EXPECT_EQ(steam->query, "7");
}

TEST(MediaRecords, ShowTheRecordThatComesBack)
{
    struct Case {
        SearchPlan plan;
        std::string_view body;
        std::string_view page;
    };
    // A record without a usable title is headed by its id: the TV case has only "title", which is
    // not the field read there, so its heading is 7. Steam and Wikidata answers are nested under
    // the id itself, so the plan's query has to match the key in the body. The RAWG slug "a.b" is
    // refused and the link falls back to the front page. An unknown kind still gives a page, with
    // an empty link.
    const Case cases[] = {
        {{"u", "tmdb-movie", "603"},
         R"({"title":"The Film","overview":"Two\nlines"})",
         "# The Film\n\nTwo\nlines\n\n**Source:** tmdb-movie · [View original "
         "record](https://www.themoviedb.org/movie/603)\n"},
        {{"u", "tmdb-tv", "7"},
         R"({"title":"not the name"})",
         "# 7\n\n**Source:** tmdb-tv · [View original record](https://www.themoviedb.org/tv/7)\n"},
        {{"u", "wikidata", "Q1"},
         R"({"entities":{"Q1":{"labels":{"en":{"value":"Universe"}},"descriptions":{"en":{"value":"all"}}}}})",
         "# Universe\n\nall\n\n**Source:** wikidata · [View original "
         "record](https://www.wikidata.org/wiki/Q1)\n"},
        {{"u", "rawg", "3"},
         R"({"name":"G","slug":"a.b","description":"<p>x</p>"})",
         "# G\n\nx\n\n**Source:** rawg · [View original record](https://rawg.io/)\n"},
        {{"u", "steam", "5"},
         R"({"5":{"data":{"name":"S","short_description":"<b>s</b>"}}})",
         "# S\n\ns\n\n**Source:** steam · [View original record](https://store.steampowered.com/app/5/)\n"},
        {{"u", "igdb", "1"},
         "[]",
         "# 1\n\n**Source:** igdb · [View original record](https://www.igdb.com/)\n"},
        {{"u", "openlibrary", "OL1W"},
         R"({"title":"B","description":{"type":"text","value":"typed"}})",
         "# B\n\ntyped\n\n**Source:** openlibrary · [View original "
         "record](https://openlibrary.org/works/OL1W)\n"},
        {{"u", "Other", "x"}, "{}", "# x\n\n**Source:** Other · [View original record]()\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(media_results_markdown(c.plan, c.body), c.page) << c.plan.kind;
}

}  // namespace
}  // namespace quorvel
