/*
 * Tests the HTML helpers from the bottom up: reading attributes, finding where tags and elements
 * end, choosing image sources, flattening to plain text, and building the element list. The
 * helpers work on the raw source text, so many inputs are deliberately unclosed, oddly quoted or
 * cut short, and the expected value shows how each is settled. The last tests turn the element
 * list into a string of parents and contents, so that one comparison covers both nesting and
 * extent.
 */
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/text.h"
#include "import/html/element_list.h"
#include "import/html/tag_helpers.h"
#include "import/html/tag_walk.h"

namespace quorvel {
namespace {

using Case = std::pair<std::string_view, std::string_view>;

TEST(HtmlAttributes, AreReadHoweverTheyAreWritten)
{
    // The tag may be given without its name, as in " href=a/b>". The first of two equal names
    // wins, an unclosed quote runs to the end of the text, and a name inside another value or
    // after "data-" does not count.
    for (const auto& [tag, href] : {Case{"<a HREF = 'x&amp;y' class=k>", "x&y"},
                                    {"<a title='href=x' href=\"y\">", "y"},
                                    {" href=a/b>", "a/b"},
                                    {"/href=1 href=2", "1"},
                                    {"<a href='x", "x"},
                                    {"<a ='v' href=z", "z"},
                                    {"<a href=", ""},
                                    {"<a data-href=x>", ""}})
        EXPECT_EQ(html_attr(tag, "href"), href) << tag;

    EXPECT_TRUE(html_has_attr("<input disabled name=q>", "disabled"));
    EXPECT_TRUE(html_has_class("<p class='lead  intro'>", "intro"));
    for (std::string_view name : {"Intro", "lea", ""})
        EXPECT_FALSE(html_has_class("<p class='lead  intro'>", name)) << name;
}

TEST(HtmlTags, EndOutsideQuotedValues)
{
    // The result is the index of the closing ">" itself, 16 here, not the place after it; the ">"
    // at 13 is inside quotes.
    EXPECT_EQ(html_tag_end("<a title = 'a>b'>", 0), 16u);
    // A quote in the middle of an unquoted value is plain text, so it does not hide the ">" at 12.
    EXPECT_EQ(html_tag_end("<p class=x'y>'", 0), 12u);
    EXPECT_EQ(html_tag_end("<a title='a>b", 0), std::string_view::npos);

    for (std::string_view tag : {"<br/>", "<img src='a'/>", "<img src=a />"})
        EXPECT_TRUE(read_tag(tag, 0)->self_closed()) << tag;
    // The slash belongs to the unquoted value "b/". A space before it, as in "<img src=a />",
    // makes it close the tag.
    EXPECT_FALSE(read_tag("<a href=b/>", 0)->self_closed());
}

TEST(HtmlTags, KeepTheirNamesInLowerCaseThroughCopiesAndMoves)
{
    for (const std::string_view html :
         {"<div class=a>", "<DIV class=a>", "</Section-Header-With-A-Long-Name>"}) {
        const std::string lowered = lower_name(html.substr(html.find_first_not_of("</")));
        std::vector<TagRef> tags;
        {
            std::optional<TagRef> read = read_tag(html, 0);
            ASSERT_TRUE(read) << html;
            TagRef copy = *read;
            // The source is destroyed before its copy is used, so a name still pointing into the
            // source would show up below.
            read.reset();
            tags.push_back(copy);
            tags.push_back(std::move(copy));
            // Growing to 42 tags makes the vector reallocate, which moves or copies the tags
            // already in it.
            for (int more = 0; more < 40; ++more)
                tags.push_back(tags.front());
            TagRef assigned;
            assigned = tags.back();
            tags.front() = std::move(assigned);
        }
        for (const TagRef& tag : tags)
            EXPECT_EQ(tag.name, lowered) << html;
    }
}

TEST(HtmlTags, AreNotFoundInCommentsOrScripts)
{
    const std::string_view html =
        "<div><div/><div></div><!-- </div> --><script>'</div><i>'</SCRIPT ></DIV>rest<b x='";
    // Position 5 is just after the first <div>, whose end is sought. The self-closed <div/> opens
    // nothing, and the </div> in the comment and in the script are passed over, so </DIV> is the
    // match.
    EXPECT_EQ(html.substr(html_element_end(html, 5, "div")), "rest<b x='");
    // Without a matching end tag, the element runs to the end of the text.
    EXPECT_EQ(html_element_end(html, 5, "p"), html.size());

    std::string visited;
    // Returning false lets the scan go on. End tags, the <i> inside the script and the unfinished
    // <b are not visited.
    scan_tags(html, [&](const TagRef& tag) {
        append_separated(visited, " ", tag.name);
        return false;
    });
    EXPECT_EQ(visited, "div div div script");
}

TEST(HtmlImages, ComeFromTheBestSource)
{
    // The largest candidate is not always the best: 1600w is taken over 3200w, 1800w over 2400w,
    // and a lone 3x gives nothing. Between equals the first stays.
    for (const auto& [srcset, pick] : {Case{"a 1x, b 2x", "b"},
                                       {"a 480w, b 1600w, c 3200w", "b"},
                                       {"a 2400w, b 1800W", "b"},
                                       {"a 3x", ""},
                                       {"a", "a"},
                                       {"a, b 2x", "b"},
                                       {"b 640w, a 2x", "b"},
                                       {"a 1x,b 1x", "a"},
                                       {"data:x 1x", ""}})
        EXPECT_EQ(html_srcset_pick(srcset), pick) << srcset;

    // An inline data: address yields to a real one but is kept when there is nothing else;
    // data-src does not replace a usable src.
    for (const auto& [tag, address] : {Case{"src='data:x' data-src=real", "real"},
                                       {"src=p srcset='s 2x'", "s"},
                                       {"src=p data-src=q", "p"},
                                       {"src='data:x'", "data:x"}})
        EXPECT_EQ(html_img_src(tag), address) << tag;
}

TEST(HtmlToPlain, KeepsTheWordsOnOneLine)
{
    // Block tags and br leave a space between words, while inline tags join them:
    // "a<b>c</b>d<br>e" gives "acd e". Entities are decoded after tags are removed, so an escaped
    // <b> survives as text.
    for (const auto& [html, plain] : {Case{"<p>Hello</p><p>World\n&amp; more</p>", "Hello World & more"},
                                      {"a<b>c</b>d<br>e", "acd e"},
                                      {"1 < 2 <", "1 < 2 <"},
                                      {"x <span", "x"},
                                      {"&lt;b&gt;<!-- c --></>", "<b>"}})
        EXPECT_EQ(html_to_plain(html), plain) << html;
}

/// Each element as "parent>tag{content}".
std::string nesting_of(std::string_view html)
{
    std::string nesting;
    const auto elems = html_elements(html);
    for (const HtmlElem& element : elems) {
        // A parent is an index into the same list, and kNoElem marks an element at the top level.
        const std::string parent = element.parent == kNoElem ? "" : elems[element.parent].tag + ">";
        append_separated(nesting, " ", concat({parent, element.tag, "{", element.content(html), "}"}));
    }
    return nesting;
}

TEST(HtmlElements, EndWhereTheirEndTagsAreImplied)
{
    // An li in an inner list does not end the outer li. A </div> inside a cell cannot close a div
    // outside it, so the cell keeps it as content, whereas </table> ends both the cell and its
    // paragraph.
    const Case cases[] = {
        {"<p>a<div>b</div>", "p{a} div{b}"},
        {"<ul><li>a<li>b</ul>c", "ul{<li>a<li>b} ul>li{a} ul>li{b}"},
        {"<li><ol><li>a</ol>", "li{<ol><li>a</ol>} li>ol{<li>a} ol>li{a}"},
        {"<dt>a<dd>b", "dt{a} dd{b}"},
        {"<tr><td>a<tr><th>b</tr>c", "tr{<td>a} tr>td{a} tr{<th>b} tr>th{b}"},
        {"<table><td><p>x</table>y", "table{<td><p>x} table>td{<p>x} td>p{x}"},
        {"<div><td></div>x", "div{<td></div>x} div>td{</div>x}"},
        {"<br>a<a/>b<?x <i> ?>", "br{} a{}"},
        {"<script>a<b></SCRIPT><i><!-- <u>", "script{a<b>} i{<!-- <u>}"},
    };
    for (const auto& [html, nesting] : cases)
        EXPECT_EQ(nesting_of(html), nesting) << html;
}

}  // namespace
}  // namespace quorvel
