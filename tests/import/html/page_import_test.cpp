/*
 * Runs whole pages through parse_html_page and compares outlines, from choosing the main content
 * to bylines, post lists, cover links and footnotes. Title and author lookups are tested directly
 * on the HTML. Most tests go through page, which fixes the address and passes no site hints, so a
 * case depends only on its markup and origin.
 */
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "document/caret.h"
#include "document/span_text.h"
#include "document/text_queries.h"
#include "import/html/page_import.h"
#include "import/html/page_title.h"
#include "support/document_outline.h"

namespace quorvel {
namespace {

using Case = std::pair<std::string_view, std::string_view>;

constexpr std::string_view kAddress = "https://example.org/a/b.html";

std::string page(std::string_view html, HtmlOrigin origin = HtmlOrigin::Page)
{
    // An attribute outside this list never shows in an outline, so a test that needs another one
    // must add it here.
    return document_outline(parse_html_page(html, kAddress, origin, nullptr),
                            Attributes::only("summary href label"));
}

TEST(HtmlPage, FoldsWhatSurroundsTheMainContent)
{
    const std::string_view html =
        "<head><title>T</title></head><body>H<main>x<aside>s</aside></main>F</body>";
    // With no heading in the content, the title T becomes the section's heading.
    EXPECT_EQ(page(html), R"(chrome[summary=page header](p("H")) section(h("T") p("x") aside(p("s"))) )"
                          R"(chrome[summary=page footer](p("F")))");
    // The converter origin leaves out the surrounding text altogether instead of folding it.
    EXPECT_EQ(page(html, HtmlOrigin::Converter), R"(section(h("T") p("x") aside(p("s"))))");
}

TEST(HtmlPage, AParagraphLongerThanARunKeepsInOneBlockReadsWhole)
{
    // Builds the expected text and its HTML side by side, cycling through accented, four-byte,
    // plain and escaped words, so that joins between pieces fall among characters of differing
    // lengths.
    std::string text;
    std::string html = "<body><article><p>";
    for (int word = 0; text.size() < 3 * SpanText::kInPieces; ++word) {
        const bool escaped = word % 4 == 3;
        text += word % 4 == 0   ? "na\u00EFve "
                : word % 4 == 1 ? "\U0001D11E\u6F22 "
                : escaped       ? "a&b "
                                : "word ";
        // Searching from size - 2 skips the trailing space and finds the one before the last word.
        // For the first word rfind returns npos, and npos + 1 wraps to 0, which takes the whole
        // text.
        html += escaped ? "a&amp;b " : text.substr(text.rfind(' ', text.size() - 2) + 1);
    }
    // The paragraph's trailing space is not part of the imported text.
    text.pop_back();
    const Document doc =
        parse_html_page(html + "</p></article></body>", kAddress, HtmlOrigin::Converter, nullptr);
    const std::vector<NodeId> blocks = text_nodes(doc, doc.root);
    // Stops the test here if there is no block, because front() on an empty vector is undefined.
    ASSERT_EQ(blocks.size(), 1u);
    const NodeView block = doc.get(blocks.front());
    EXPECT_EQ(plain_text(block), text);
    // Without this the test could pass on text that was never stored in pieces.
    EXPECT_TRUE(block.spans.front().text.in_pieces());
}

// Body tags are counted in pairs: after a second <body> the first </body> closes only that one, so
// c is kept and d is not. The self-closed <body/> opens nothing, so there the first </body> ends
// the page.
TEST(HtmlPage, EndsTheBodyAtItsOwnEndTag)
{
    // Only a tag ends the body: not one quoted in an attribute, commented out or written in a script.
    const Case cases[] = {
        {"<body>a<p title='</body>'>b</p><!-- </body> --><script>'</body>'</script>c</body>d",
         R"(p("a") p("b") p("c"))"},
        {"<body>h<article>x</article>f<p title='</body>'>g</p></body>z",
         R"(chrome[summary=page header](p("h")) p("x") chrome[summary=page footer](p("f") p("g")))"},
        {"<body>a<body>b</body>c</body>d", R"(p("a") p("b") p("c"))"},
        {"<body>a<body/>b</body>c", R"(p("a") p("b"))"},
        {"</body>a<body>b</body>c", R"(p("b"))"},
        {"<body>h<article>x</article>f",
         R"(chrome[summary=page header](p("h")) p("x") chrome[summary=page footer](p("f")))"},
        {"a<article>x</article>f",
         R"(chrome[summary=page header](p("a")) p("x") chrome[summary=page footer](p("f")))"},
    };
    for (const auto& [html, outline] : cases)
        EXPECT_EQ(page(html), outline) << html;
}

TEST(HtmlPage, ChoosesTheContentAndItsTitleHeading)
{
    // A lone article is unwrapped, while two are both kept as articles and the aside beside them
    // goes. The title matches its heading whatever the case or punctuation, so "T!" pairs with
    // "t". The first base wins, even over a later one.
    const Case cases[] = {
        {"a<div role=MAIN>b</div>", R"(p("b"))"},
        {"a<article>b</article><script><article></script>", R"(p("b"))"},
        {"<body><article>a</article><article>b</article><aside>c</aside>",
         R"(article(p("a")) article(p("b")))"},
        {"<title>T</title><body><h1>Other</h1>", R"(section(h("Other")))"},
        {"<title>T!</title><body><H2>t</H2>", R"(section(h("t")))"},
        {"<base href=/docs/><body><base href=/no/><a href=x>y</a>",
         R"(p(a[href=https://example.org/docs/x]"y"))"},
        {"<body><article></article><article></article>",
         R"x(p(em"No readable content (the page may need JavaScript)."))x"},
    };
    for (const auto& [html, outline] : cases)
        EXPECT_EQ(page(html, HtmlOrigin::Converter), outline) << html;
}

TEST(HtmlPage, OffersTheNativeViewOfAnEmptyPage)
{
    // Only the second div has data-props; the lone div tested below lacks it and gets no native
    // address.
    const std::string_view shell = "<div id=mastodon></div><div id=mastodon data-props={}></div>";
    NativeAddressHooks hooks{.mastodon_ref_from_web_url = [](std::string_view) { return "mastodon:m"; }};
    // Hooks are captured by reference, so the native_url_for set further down applies to later
    // imports.
    const auto import = [&](std::string_view html) {
        return parse_html_page(html, kAddress, HtmlOrigin::Page, nullptr, hooks);
    };

    EXPECT_EQ(import(shell).meta.native_url, "mastodon:m");
    EXPECT_TRUE(document_outline(import(shell))
                    .ends_with(R"x(" " a[href=mastodon:m]"Open as native view" " instead."))x"));
    EXPECT_EQ(import("<div id=mastodon></div>").meta.native_url, "");

    // With this hook set, the address appears as a link in the notice and no longer in
    // meta.native_url.
    hooks.native_url_for = [](std::string_view) { return "hn:1"; };
    EXPECT_EQ(import(shell).meta.native_url, "");
    EXPECT_TRUE(contains(document_outline(import(shell)), "href=hn:1"));
}

TEST(HtmlPage, ReadsTitleAndAuthorFromTheHead)
{
    // A blank title is passed over for the next one, and the og:title meta beats the title
    // element. An unclosed title, or one in the body, gives nothing.
    for (const auto& [html, title] :
         {Case{"<title> </title><title> A &amp; B </title><title>C</title>", "A & B"},
          {"<title>Old</title><meta property=OG:Title content=New>", "New"},
          {"<title>open", ""},
          {"<body><title>T</title>", ""}})
        EXPECT_EQ(html_page_title(html), title) << html;
    // An author that is a web address is skipped, and the next one is taken and trimmed.
    EXPECT_EQ(
        html_page_author("<meta name=author content=https://x><meta name=Author content=' The Staff '>"),
        "The Staff");
    EXPECT_EQ(html_page_author("<body><meta name=author content=A>"), "");
}

TEST(HtmlPage, OnlyALongHeadingRepeatsPartOfATitle)
{
    for (std::string_view title :
         {"an interesting  story!", "An Interesting Story | Site", "Site: An Interesting Story"})
        EXPECT_TRUE(html_heading_repeats_title("An Interesting Story", title)) << title;
    // The heading must fill a whole separated part, so a trailing "Again" or "Storyline" fails.
    // "Intro" does fill one but is too short, and two strings of bare punctuation do not count as
    // equal.
    for (const auto& [heading, title] : {Case{"An Interesting Story", "Site | An Interesting Story Again"},
                                         {"An Interesting Story", "An Interesting Storyline"},
                                         {"Intro", "Intro - Site"},
                                         {"--", "!"}})
        EXPECT_FALSE(html_heading_repeats_title(heading, title)) << title;
}

TEST(HtmlPage, TakesShortBlocksAroundAuthorsAndDatesForBylines)
{
    const std::string marker = "<span><a rel=author>Ed</a></span>";
    // The small outer div joins the byline, giving "May By Ed"; in the next two checks a paragraph
    // or heading keeps its neighbour's text out of it.
    EXPECT_EQ(page("<div>May<div>By " + marker + "</div></div>x"), R"(metadata("May By Ed") p("x"))");
    EXPECT_EQ(page("<header>In<p><time pubdate>May</time></p></header>"), R"(p("In") metadata("May"))");
    EXPECT_EQ(page("<div><h2>T</h2><div>" + marker + "</div></div>"), R"(section(h("T") metadata("Ed")))");
    // A paragraph, 61 more letters, or 200 letters even inside a time element each make the block
    // too much for a byline.
    for (const std::string& rest : {std::string("<p>x</p>"), std::string(61, 'x'),
                                    "<time pubdate>" + std::string(200, 'x') + "</time>"})
        EXPECT_FALSE(contains(page("<div>" + marker + rest + "</div>"), "metadata")) << rest;
}

TEST(HtmlPage, MakesArticlesOfWordPressPosts)
{
    // The list is left open so that each check can end it its own way. One item that is not a post
    // is enough to keep it a list.
    const std::string list =
        "<ul class=wp-block-post-template><li class=wp-block-post>"
        "<div class='wp-block-group entry-meta'>On <div class=wp-block-post-date>May</div></div>"
        "<p class=wp-block-post-terms>News</p>x</li>";
    EXPECT_EQ(page(list + "</ul>"), R"(article(metadata("On May") metadata("News") p("x")))");
    EXPECT_TRUE(page(list + "<li>other</li></ul>").starts_with("ul(li("));
}

TEST(HtmlPage, MovesACoverLinkOntoItsHeadline)
{
    const std::string cover = "<a href=/n aria-label=News></a>";
    const auto card = [&](const std::string& content) {
        return page("<ul><li>" + content + cover + "</li></ul>");
    };

    // The cover appears twice here, once in the content and once from card. Both have the same
    // address, so they still make one link, placed on the part of the headline that matches the
    // label.
    EXPECT_EQ(card("<h3>Hot <span>News</span></h3>x" + cover),
              R"(ul(li(strong"Hot " a[href=https://example.org/n]"News" "\nx")))");
    // The link is not moved when no heading matches, two do, the heading already holds a link, or
    // two covers lead to different addresses.
    for (std::string content : {"<h3>Other</h3>", "<h3>News</h3><h4>News</h4>", "<h3>News<a href=o></a></h3>",
                                "<h3>News</h3><a href=/m aria-label=News></a>"})
        EXPECT_FALSE(contains(card(content), "href")) << content;
}

TEST(HtmlPage, TurnsReferencedListsIntoFootnotes)
{
    // The label "[b c]" becomes b-c, and the plain link to the same item turns into #fn:b-c. The
    // item nobody refers to gets label 1. Back links and the arrow are removed, but the outside
    // link T stays.
    EXPECT_EQ(
        page("x<a href=#b>[<b>b c</b>]</a> <a href=#b>see</a>"
             "<ol><li>↑ One<li id=b><a href=#r>^</a> <a href=#r2>a</a> Two <a href=u:v>T</a>v2.5</ol>y"),
        R"(p("x" fnref[href=b-c]"b-c" " " a[href=#fn:b-c]"see") footnote[label=1](p("One")) )"
        R"(footnote[label=b-c](p("Two " a[href=u:v]"T" " · v2.5")) p("y"))");
    // Both references read 1 but lead to different items, so the second is renamed 1-2 to keep the
    // labels distinct.
    EXPECT_EQ(
        page("<a href=#a>[1]</a><a href=#b>[ 1 ]</a><ul><li id=a>A</li><ul><li id=b>B</ul></ul>"),
        R"(p(fnref[href=1]"1" fnref[href=1-2]"1-2") footnote[label=1](p("A")) footnote[label=1-2](p("B")))");
    // A reference needs exactly one pair of brackets around a label that is neither empty nor as
    // long as these 17 digits.
    for (std::string text : {"1", "[]", "[[1]]", "[12345678901234567]"})
        EXPECT_FALSE(contains(page("<a href=#a>" + text + "</a><ul><li id=a>A</ul>"), "footnote")) << text;
}

// The outlines differ around the note, so only the note itself is looked for, and the whole
// outline is printed on failure.
TEST(HtmlPage, FindsNotesWhereverTheirItemsTookTheirAnchors)
{
    // In the page's footer, read apart as page chrome; by an anchor just before the item; in a list item
    // made for text that stands directly in a list.
    for (const std::string_view html :
         {"<body><main>x<a href=#n>[1]</a></main><footer><ol><li id=n>Note</ol></footer></body>",
          "x<a href=#n>[1]</a><ol><a name=n></a><li>Note</ol>",
          "x<a href=#n>[1]</a><ol><a name=n></a>Note</ol>"})
        EXPECT_TRUE(contains(page(html), "footnote[label=1](p(\"Note\"))")) << html << "\n" << page(html);
}

}  // namespace
}  // namespace quorvel
