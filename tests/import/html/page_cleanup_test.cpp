/*
 * Checks what the fragment importer removes, folds or flattens under different clean-up options.
 * Most cases go through expect_imports, which compares whole outlines; cleaned serves the checks
 * that need only the text or a summary. Cases that must change are paired with near misses that
 * must not, so widening a rule fails as surely as losing it.
 */
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "html_outline.h"

namespace quorvel {
namespace {

using test::expect_imports;

// Images are shown here because otherwise a missing image would not prove that clean-up dropped
// it.
const HtmlOptions kCleaning{.clean_page = true, .chrome_regions = true, .show_images = true};

// Only the summary attribute is printed, so expected outlines here have no href or other
// attribute.
std::string cleaned(std::string_view html)
{
    return document_outline(test::imported(html, kCleaning), Attributes::only("summary"));
}

TEST(PageCleanup, DropsWhatIsHidden)
{
    for (std::string attrs :
         {"hidden", "aria-hidden=TRUE", "style='Display: None'", "style='color:red; opacity: 0'",
          "style=opacity:0.000", "class='x sr-only-focusable'", "class='hidden sidebar'"})
        EXPECT_EQ(cleaned("<div " + attrs + "><div>x</div></div>y"), R"(p("y"))") << attrs;
    // Near misses stay: 0.5 is not zero, foo-opacity is another property, and an id of S:12 keeps
    // an element despite its hidden attribute.
    for (std::string attrs :
         {"hidden id=S:12", "style=opacity:0.5", "style=foo-opacity:0", "class=socialite"})
        EXPECT_EQ(cleaned("<div " + attrs + ">x</div>"), R"(p("x"))") << attrs;
}

TEST(PageCleanup, AnElementWithoutItsEndTagDoesNotSwallowThePage)
{
    // What ends a removed element is its next sibling or its parent's end tag. In the first list
    // the dropdown item takes its inner list with it and stops at the item holding c. In the
    // second case the stray </b> ends nothing, so b goes too, and </div> brings c back.
    expect_imports(
        kCleaning,
        {
            {"<ul><li class=dropdown>a<ul><li>b</ul><li>c<li hidden>d</ul>e", R"(ul(li("c")) p("e"))"},
            {"<div><p hidden>a</b>b</div>c<p class=noprint>d<p>e",
             R"(p("c") chrome[summary=page tools](p("d")) p("e"))"},
            {"<table><tr hidden><td>a<tr><td hidden>b<td>c</table>", R"(table(tr(td("c"))))"},
        });
}

TEST(PageCleanup, FoldsChromeAtTopLevelOnly)
{
    // Role and class values match in any case. A form with a heading counts as content, and the
    // same kind of region inside a paragraph or list item is dropped rather than folded.
    expect_imports(
        kCleaning,
        {
            {"<nav role=search>x</nav>", R"(chrome[summary=navigation](p("x")))"},
            {"<div role=ContentInfo>x</div>", R"(chrome[summary=footer](p("x")))"},
            {"<div class='a Cookie-banner'>x</div>", R"(chrome[summary=cookie notice](p("x")))"},
            {"<form>x</form><form><H1>T</H1></form>", R"(chrome[summary=form](p("x")) h1(strong"T"))"},
            {"a<span class=share>x</span><ul><li>b<nav>x</nav></ul>", R"(p("a") ul(li("b")))"},
        });
    expect_imports({.clean_page = true}, {{"<nav>x</nav>", ""}});
    // Keeping asides as content does not spare one whose class marks it as chrome: x stays, y
    // goes.
    expect_imports({.clean_page = true, .aside_as_content = true},
                   {{"<aside role=complementary>x</aside><aside class=share>y</aside>", R"(aside(p("x")))"}});
}

TEST(PageCleanup, FoldsBlocksOfRelatedLinks)
{
    // The closing tag ends the div that each start below opens.
    const std::string links = "<a href=x>A long title of another story</a></div>";
    for (std::string start :
         {"<div class=related-posts>", "<div id=Taboola>", "<div><p><!-- c --><h3>Read more:</h3>"})
        EXPECT_TRUE(cleaned(start + links).starts_with("chrome[summary=related]")) << start;
    // Each start breaks one condition: the class or heading is not an exact match, text comes
    // before the heading, or the block holds more prose than link text.
    for (std::string start :
         {"<div class=tag-related>", "<div><h3>Related Work</h3>", "<div><h3>Relatedness</h3>",
          "<div>x<h3>Related</h3>", "<div class=related>Far more words than there are in the link."})
        EXPECT_FALSE(contains(cleaned(start + links), "chrome")) << start;
}

TEST(PageCleanup, TidiesLinksAndImages)
{
    // Screen-reader text is kept only where the link has no other text, hence "Read on" but plain
    // "More". A heading's own link goes unless it carries an id, and an image with an empty alt
    // stays inside a figure.
    expect_imports(kCleaning,
                   {
                       {"<a href=x><span class=sr-only>Read</span> <span class=sr-only>on</span></a>",
                        R"(p(a[href=x]"Read on"))"},
                       {"<a href=x>More<span class=sr-only>on X</span></a>", R"(p(a[href=x]"More"))"},
                       {"T<a class=headerlink href=#t>&para;</a><a class=headerlink id=i href=#u>¶</a>",
                        R"(p("T" a[href=#u]"¶"))"},
                       {"<img src=a width=1><img src=b height=0><img src=c alt=''>", ""},
                       {"<figure><img src=c alt=''></figure>", "figure(image[src=c])"},
                   });
}

TEST(PageCleanup, FlattensTablesThatOnlyArrangeThePage)
{
    // A single row of cells is flattened, while two rows of one cell stay a table unless the role
    // is presentation or a cell holds another table. The infobox class keeps even a single cell.
    expect_imports(kCleaning,
                   {
                       {"<table><tr><td>a</td><td>b</td></tr></table>", R"(p("a") p("b"))"},
                       {"<table role=presentation><tr><td>a<tr><td>b</table>", R"(p("a") p("b"))"},
                       {"<table><tr><td>a<tr><td><table><tr><td colspan=2>b</table></table>",
                        R"(p("a") table(tr(td[colspan=2]("b"))))"},
                       {"<table><tr><td>a<tr><td>b</table>", R"(table(tr(td("a")) tr(td("b"))))"},
                       {"<table class=infobox style=float:none><tr><td>a</table>", R"(table(tr(td("a"))))"},
                   });
}

/// A book's pages are read as written but for their layout tables: what a page's clean-up takes out stays.
TEST(PageCleanup, FlattensLayoutTablesAloneWhereAskedToTakeNothingOut)
{
    // With clean_page left off, the nav, the hidden span and the image with an empty alt all have
    // to come through.
    const HtmlOptions kFlattening{.flatten_layout_tables = true, .show_images = true};
    expect_imports(
        kFlattening,
        {
            {"<table><tr><td><ul><li>a<ul><li>b</ul></ul><td>c</table>", R"(ul(li("a" ul(li("b")))) p("c"))"},
            {"<table><tr><td>a<tr><td>b</table>", R"(table(tr(td("a")) tr(td("b"))))"},
            {"<aside class=sidebar><p>a</p></aside><nav>b</nav><img src=c alt=''><span hidden>d</span>",
             R"(p("a") p("b") image[src=c] p("d"))"},
        });
}

}  // namespace
}  // namespace quorvel
