/*
 * Checks how HTML, however badly formed, becomes blocks and runs of text. Tables of input and
 * expected outline go through expect_imports with a set of options, so a row shows one rule of the
 * importer at a time. Two tests add random pages: they number the words and rules they write,
 * import the page and then check that the numbers come back complete and in place, which needs no
 * expected outline. The last tests cover callbacks that mark an element and regions of page
 * chrome.
 */
#include <random>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "document/text_queries.h"
#include "html_outline.h"
#include "import/html/fragment_import.h"

namespace quorvel {
namespace {

using test::expect_imports;

TEST(HtmlFragment, KeepsTextAndDropsWhatIsNot)
{
    // A "<" that starts no tag name stays as text, and so does a tag cut off by the end. A comment
    // or style without an end swallows the rest instead. The slash in a self-closing div is
    // ignored, so it opens a block and "bc" becomes a second paragraph, while a self-closing svg
    // hides nothing after it. End tags that match no open element are passed over.
    expect_imports({}, {
                           {" \n", ""},
                           {"a < b <1> </", R"(p("a < b <1> </"))"},
                           {"<!DOCTYPE html><?xml x?>x<!-- <p> -->y<!-- z", R"(p("xy"))"},
                           {"<![CDATA[a<b]]>c<![CDATA[<d>", R"(p("a<bc<d>"))"},
                           {"x<SCRIPT>if (a<b) {}</Script>y<svg/>z<style>lost", R"(p("xyz"))"},
                           {"<p>unterminated <b", R"(p("unterminated <b"))"},
                           {"a<div/>b</ul></b>c", R"(p("a") p("bc"))"},
                       });
}

// The rows mix elements whose content is kept with others whose content goes: text in style,
// script, textarea and title is dropped, while text in small, tbody and unknown elements stays.
TEST(HtmlFragment, KnowsElementsByTheirWholeName)
{
    // Names that share a length and a first letter with one the importer knows are still none of its own.
    expect_imports(
        {.clean_page = true},
        {
            {"<p>a<small>b</small><style>x</style><strike>c</strike><script>y</script>d</p>",
             R"(p("ab" strike"c" "d"))"},
            {"<p>a<tbody>b</tbody><textarea>x</textarea><tt>c</tt><title>y</title></p>",
             R"(p("ab" code"c"))"},
            {"<p>a<my-own-element-with-a-long-name>b</my-own-element-with-a-long-name>c<bdi/>d</p>",
             R"(p("abcd"))"},
            {"<ul><li>a<br/>b<base/>c<b/>d</ul><blockquote>e</blockquote>", R"(ul(li("a\nbcd")) quote("e"))"},
            {"<p>a<em>b</em><embed>c<dfn>d</dfn><dl><dt>t<dd>e</dl>",
             R"(p("a" em"b" "c" em"d") deflist(term("t") def("e")))"},
        });
}

TEST(HtmlFragment, KeepsNoRoomBeyondTheBlocksOfALongPage)
{
    // Blocks come one at a time; a long page would otherwise keep room for as many again.
    std::string html;
    // Enough blocks for spare room to show: a list that doubles from one place would end with 8192
    // for 5000 ids.
    for (int paragraph = 0; paragraph < 5000; ++paragraph)
        html += "<p>A short paragraph.</p>\n";
    Document doc;
    const NodeId root = doc.create(NodeKind::Doc);
    html_append_blocks(doc, root, html, {});
    const NodeIds& blocks = doc.get(root).children_kept();
    EXPECT_EQ(blocks.size(), 5000u);
    // Exact equality asks that the list be trimmed after the last block, not merely that it grow
    // slowly.
    EXPECT_EQ(blocks.capacity(), blocks.size());
}

TEST(HtmlFragment, MakesRunsOfInlineElements)
{
    // Runs of spaces shrink to one even across element borders, but a no-break space is kept and
    // does not absorb the space after it. An inner anchor without an address does not end the link
    // around it, so "y" is still linked. One br is a line break, two in a row part the paragraph,
    // and one at the start is dropped.
    expect_imports(
        {.base_url = "x://h/d/"},
        {
            {"<p>  Hello \n <b>big</b>  world </p>", R"(p("Hello " strong"big" " world"))"},
            {"a<i></i>b&nbsp; c&#32;&#32;d", "p(\"ab\u00A0 c d\")"},
            {"<b><i>x</i><tt>y</tt></b><s>z</s>",
             R"(p(strong[marks=em]"x" code[marks=strong]"y" strike"z"))"},
            {"<a href=u rel='x tag'><b>x</b><a name=n>y</a></a>z",
             R"(p(a[marks=strong href=x://h/d/u rel=tag]"x" a[href=x://h/d/u rel=tag]"y" "z"))"},
            {"<time pubdate datetime=2024>then</time>.", R"(p(text[rel=published datetime=2024]"then" "."))"},
            {"<br>a <br> b<br><br>c", R"(p("a\nb") p("c"))"},
        });
}

TEST(HtmlFragment, MakesBlocks)
{
    // The level of an ordered item is its number. A list item outside a list becomes a paragraph
    // with a bullet, and a quotation flattens its lists and headings into lines of text. In pre,
    // the newline right after the start tag and the last one are dropped, while a br followed by a
    // newline counts as two.
    expect_imports(
        {},
        {
            {"a<div>b</div>c<hr>d", R"(p("a") p("b") p("c") hr p("d"))"},
            {"<h2>T</h2>x", R"(h2(strong"T") p("x"))"},
            {"<ol><li>a<li><p>b</p><p>c</p></ol>", R"(ol(li[level=1]("a") li[level=2]("b\nc")))"},
            {"<ul>loose<li>a<ul><li>b</ul></ul>", R"(ul(li("loose") li("a" ul(li("b")))))"},
            {"<li>x</li>", R"(p("• x"))"},
            {"<blockquote>a<ul><li>b</ul><h3>T</h3>c</blockquote>", R"(quote("a\n• b\n" strong"T" "\nc"))"},
            {"<pre>\n  x  <b>y</b><br>\nz\n</pre>", R"(codeblock("  x  y\n\nz"))"},
            {"<pre><code class=language-rust>x</code></pre>", R"(codeblock[src=rust]("x"))"},
            {"<pre class='sourceCode py'>x</pre>", R"(codeblock[src=python]("x"))"},
            {"<figure typeof=mw:File/Thumb><figcaption>c</figcaption></figure>",
             R"(figure[float=right](caption("c")))"},
            {"<figcaption>c</figcaption>d", R"(p(em"c") p("d"))"},
            {"<article><metadata>m</metadata>x</article>&gt; y", R"(p("mx") p("> y"))"},
        });
    // With this option a leading ">" in plain text marks a quotation and is removed. A bold one is
    // content and stays, as does any in the row above, where the option is off.
    expect_imports({.gt_quotes = true},
                   {{"<p>&gt;  quoted<p><b>&gt;</b>", R"(quote("quoted") p(strong">"))"}});
}

/// The lines of every block's own text, in the order of the tree.
std::vector<std::string> text_lines(const Document& doc)
{
    std::vector<std::string> lines;
    // Goes by rising id and not down the tree, so lines come in reading order only while the
    // importer creates nodes in that order. Ids without a node are skipped, and a block without
    // text adds no line.
    for (NodeId id = 1; id < doc.next_id(); ++id) {
        if (!doc.has(id))
            continue;
        for (const auto part : std::views::split(plain_text(doc, id), '\n'))
            lines.emplace_back(part.begin(), part.end());
    }
    return lines;
}

TEST(HtmlFragment, KeepsAnItemOfAQuotationOnItsBulletsLine)
{
    // A paragraph or div that opens an item must not push its text to the line after the bullet.
    // Later paragraphs do start new lines, and an empty item leaves its bullet alone on a line.
    expect_imports({},
                   {
                       {"<blockquote><ul><li><p>text</p></li></ul></blockquote>", R"(quote("• text"))"},
                       {"<blockquote><ol><li><p>a</p><p>b</p><li><div><p>c</div></ol></blockquote>",
                        R"(quote("• a\nb\n• c"))"},
                       {"<blockquote><ul><li></li><li><p>x</p></li></ul></blockquote>", R"(quote("•\n• x"))"},
                   });
    // Items of every shape, in lists nested in quotations and in lists around them.
    std::mt19937 random(57);
    const auto pick = [&](std::initializer_list<std::string_view> choices) {
        // An initializer_list has no index operator, so the element is reached through its begin
        // pointer.
        return std::string(choices.begin()[random() % choices.size()]);
    };
    for (int round = 0; round < 300; ++round) {
        std::string html;
        int items = 0;
        // Start and end tags are drawn apart from each other, so many items are unclosed or closed
        // by the wrong tag. The number makes each word unique, and since every item has a word, a
        // bare bullet is never right here.
        const auto item = [&] {
            return "<li>" + pick({"", "<p>", "<div><p>", "<p><b>", "<h4>", "<div>"}) + "word" +
                   std::to_string(items++) + pick({"", "</p>", "</b></p>", "</div>"}) +
                   pick({"", "<p>more</p>"}) + pick({"</li>", ""});
        };
        // One to three lists, nested, and in about half of the rounds the whole quotation lies
        // inside an item of an outer list.
        const int depth = 1 + static_cast<int>(random() % 3);
        const bool in_list = random() % 2 == 0;
        if (in_list)
            html += "<ul><li>outer";
        html += "<blockquote>" + pick({"", "lead", "<p>lead</p>"});
        // Two items go in before the next list opens, so a depth of 3 gives six. All lists are
        // closed together after the deepest one, with the end tag of ul even where ol opened them.
        for (int level = 0; level < depth; ++level) {
            const std::string list = pick({"ul", "ol"});
            html += "<" + list + ">" + item() + item();
            if (level + 1 == depth)
                for (int open = 0; open < depth; ++open)
                    html += "</ul>";
        }
        html += "</blockquote>";
        if (in_list)
            html += "</ul>";
        const Document doc = test::imported(html);
        int words = 0;
        for (const std::string& line : text_lines(doc)) {
            // A line with just the bullet means that the item's text was moved below it.
            EXPECT_NE(line, "•") << html;
            words += line.find("word") != std::string::npos;
        }
        // Counts lines, not words: if two items ran together on one line, or one was lost, the sum
        // would fall short.
        EXPECT_EQ(words, items) << html;
    }
}

TEST(HtmlFragment, DrawsARuleWithinACellBetweenItsTexts)
{
    // In a cell the rule is a node of its own: text before it stays the cell's, and text after it
    // becomes a paragraph. A table inside the cell is flattened, but its rule still stands between
    // "b" and "c". In list items and quotations a rule is no more than a line break.
    expect_imports(
        {}, {
                {"<table><tr><td colspan=4> <hr></td></tr><tr><td>x</td></tr></table>",
                 R"(table(tr(td[colspan=4](hr)) tr(td("x"))))"},
                {"<table><td>a <hr> b<hr></table>", R"(table(tr(td("a" hr p("b") hr))))"},
                {"<table><td>a<table><td>b<hr>c</table>d</table>", R"(table(tr(td("a\nb" hr p("c\nd")))))"},
                {"<ul><li>a<hr>b</ul><blockquote>c<hr>d</blockquote>", R"(ul(li("a\nb")) quote("c\nd"))"},
            });
    // Rules anywhere in the cells of tables one after another: each stands in its cell, between the texts
    // around it in their order.
    std::mt19937 random(58);
    // Tables, rows and cells number one to three, but a cell may have no pieces at all or only
    // rules, which covers rules at either edge of a cell. Cells and rows are never closed by an
    // end tag of their own.
    for (int round = 0; round < 200; ++round) {
        std::string html;
        int rules = 0;
        int texts = 0;
        for (int table = 1 + static_cast<int>(random() % 3); table > 0; --table) {
            html += "<table>";
            for (int row = 1 + static_cast<int>(random() % 3); row > 0; --row) {
                html += "<tr>";
                for (int cell = 1 + static_cast<int>(random() % 3); cell > 0; --cell) {
                    html += random() % 2 ? "<td>" : "<th>";
                    for (int piece = static_cast<int>(random() % 4); piece > 0; --piece) {
                        if (random() % 2) {
                            html += " <hr> ";
                            ++rules;
                        } else {
                            // Texts are numbered across all tables of the page, so one moved to
                            // another cell breaks the sequence.
                            html += "t" + std::to_string(texts++) + " ";
                        }
                    }
                }
            }
            html += "</table>";
        }
        const Document doc = test::imported(html);
        int rules_in_cells = 0;
        std::string order;
        for (NodeId id = 1; id < doc.next_id(); ++id) {
            if (!doc.has(id))
                continue;
            if (doc.get(id).kind == NodeKind::Rule) {
                // A rule that slipped out of its cell would have a row, a table or the document as
                // its parent.
                EXPECT_EQ(doc.get(doc.get(id).parent).kind, NodeKind::Cell) << html;
                ++rules_in_cells;
            }
        }
        EXPECT_EQ(rules_in_cells, rules) << html;
        int next = 0;
        for (const std::string& line : text_lines(doc))
            for (const auto word : std::views::split(line, ' ')) {
                // Splitting at single spaces gives empty parts wherever two spaces meet or a line
                // ends in one.
                if (word.empty())
                    continue;
                EXPECT_EQ(std::string(word.begin(), word.end()), "t" + std::to_string(next++)) << html;
            }
        // The loop compares only the words it finds, so texts missing from the end show up here
        // alone.
        EXPECT_EQ(next, texts) << html;
    }
}

TEST(HtmlFragment, MakesDefinitionLists)
{
    // Each paragraph of a definition becomes a definition of its own, and several terms may share
    // the one that follows. An empty definition leaves no node. Within a list item or a table cell
    // the whole list is flattened into lines, and terms outside any list become paragraphs.
    expect_imports(
        {}, {
                {"<dl><dt>--follow</dt><dd><p>Go on.</p></dd><dt>--no-decorate</dt><dt>--decorate</dt>\n"
                 "<dd><p>Print.</p><p>More.</p></dd></dl>after",
                 R"(deflist(term("--follow") def("Go on.") term("--no-decorate") term("--decorate") )"
                 R"(def("Print.") def("More.")) p("after"))"},
                {"<dl><dt>a<dd>b<dt>c<dd>d</dl>", R"(deflist(term("a") def("b") term("c") def("d")))"},
                {"<dl><dt>t<dd>One.\n<p>Two.</p>\n<p>Three.<br>Still three.</p></dl>",
                 R"(deflist(term("t") def("One.") def("Two.") def("Three.\nStill three.")))"},
                {"<dl><dt><a href=#c>1. C</a><dd><dl><dt><a href=#s>1.1. S</a><dd><dl><dt>x</dl></dl>"
                 "<dt><a href=#d>2. D</a></dl>",
                 R"(deflist(term(a[href=#c]"1. C") def(deflist(term(a[href=#s]"1.1. S") )"
                 R"(def(deflist(term("x"))))) term(a[href=#d]"2. D")))"},
                {"<dt>a</dt><dd>b</dd>", R"(p("a") p("b"))"},
                // An index whose entries have no definition, as a manual's table of contents.
                {"<dl><dt>a<dd>\n<dt>b<dd></dd><dt>c<dd> <dl><dt>d<dd>\n</dl></dl>",
                 R"(deflist(term("a") term("b") term("c") def(deflist(term("d")))))"},
                {"<ul><li>x<dl><dt>t<dd>d</dl>y</ul>", R"(ul(li("x\nt\nd\ny")))"},
                {"<table><td><dl><dt>t<dd>d</dl></table>", R"(table(tr(td("t\nd"))))"},
            });
}

TEST(HtmlFragment, KeepsTheBlocksOfADefinitionInTheirOrder)
{
    // A code block or list joins the definition that holds the text before it, while text that
    // follows such a block starts a new definition. So "Like:" and its code stay together and "but
    // faster." stands alone.
    expect_imports(
        {}, {
                {"<dl><dt>f<dd><p>Like:</p><pre>for x in y:\n    z</pre><p>but faster.</p></dl>",
                 R"(deflist(term("f") def("Like:" codeblock("for x in y:\n    z")) def("but faster.")))"},
                {"<dl><dt>f<dd><pre>code</pre></dd><dt>g<dd>h</dl>",
                 R"(deflist(term("f") def(codeblock("code")) term("g") def("h")))"},
                {"<dl><dt>a<dd>b<dl><dt>c<dd>d</dl>e</dl>",
                 R"(deflist(term("a") def("b" deflist(term("c") def("d"))) def("e")))"},
                {"<dl><dt>uname()<dd><p>Five attributes:</p><ul><li><p>sysname</p></li><li><p>release</p>"
                 "</li></ul><p>In that order.</p></dd></dl>",
                 R"x(deflist(term("uname()") def("Five attributes:" ul(li("sysname") li("release"))) )x"
                 R"(def("In that order.")))"},
                {"<dl><dt>n<dd><ol><li>one</ol></dl>", R"(deflist(term("n") def(ol(li[level=1]("one")))))"},
            });
}

TEST(HtmlFragment, MakesTables)
{
    // Text between the caption and the first cell is dropped. The last width in the style wins,
    // and an align attribute beats automatic margins. Spans are trimmed and bounded: " 3 " is 3,
    // 5000 is cut to 1000, and 0 or "2x" count as no span. A col with a span of 2 gives two
    // letters, hence "rrl".
    expect_imports(
        {}, {
                {"<table><caption>c</caption>lost<td>a<td>b<tr><th>c</table>d",
                 R"(table(caption("c") tr(td("a") td("b")) tr(th("c"))) p("d"))"},
                {"<table style='margin:0 auto;WIDTH:9%;width:50% !important'><col span=2 "
                 "align=right><col></table>",
                 "table[width=50 align=center cols=rrl]"},
                {"<table align=RIGHT style='margin:auto'><col></table>", "table[float=right]"},
                {"<table><td colspan=' 3 '><td colspan=0 style=text-align:center><td colspan=5000 "
                 "valign=top><td colspan=2x>",
                 "table(tr(td[colspan=3] td[align=center] td[colspan=1000 valign=top] td))"},
                {"<ul><li>x<table><tr><td>a</td><td>b</td></tr></table></ul>", R"(ul(li("x\na | b")))"},
            });
}

TEST(HtmlFragment, KeepsTheLinesAndColumnWidthsThatATableAsksFor)
{
    // Widths are kept when given in percent, as attribute or style, and dropped as a bare number
    // such as 120. A border of 0 stands for no frame and no rules, unless the table names its
    // rules itself. Unknown words such as "dotted" are ignored.
    expect_imports(
        {},
        {
            {"<table width='100%' border='0' rules='none' frame='void'><tr><td width='11%'></td>"
             "<td WIDTH=3%>-c</td><td style='width: 74%'>x</td></tr></table>",
             R"(table[width=100 frame=void rules=none](tr(td[width=11] td[width=3]("-c") td[width=74]("x"))))"},
            {"<table border=0 rules=ROWS>", "table[frame=void rules=rows]"},
            {"<table border frame=border rules=groups>", "table[frame=box rules=groups]"},
            {"<table border=2 frame=dotted rules=some>", "table"},
            {"<table border=' 0 '><td width=120 colspan=2>",
             "table[frame=void rules=none](tr(td[colspan=2]))"},
        });
}

TEST(HtmlFragment, KeepsRowspansWithinTheirGroup)
{
    // A span is cut at the end of its group: the head has one row, so 2 is dropped, and the body
    // has two, so 5 becomes 2. A span of 0 reaches to the end of the group, here 2 rows. Level 1
    // marks rows of the head and level 2 rows of the foot.
    expect_imports({}, {
                           {"<table><thead align=right><tr><th rowspan=2></thead><tr><td rowspan=5><tr><td "
                            "rowspan=0></table>",
                            "table(tr[level=1 align=right](th) tr(td[rowspan=2]) tr(td))"},
                           {"<table><thead><tr><th>h<tbody><tr><td rowspan=0><tr><tfoot><tr></table>",
                            R"(table(tr[level=1](th("h")) tr(td[rowspan=2]) tr tr[level=2]))"},
                       });
}

TEST(HtmlFragment, ATableInACellLeavesTheOuterTableAlone)
{
    // The inner table's end tags must not close the outer row, or "d" would lose its place beside
    // the first cell. The inner rows become lines, with a bar between their cells.
    expect_imports({}, {
                           {"<table><tr><td><table><tbody><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></"
                            "tbody></table></td><td>d</td></tr></table>",
                            R"(table(tr(td("a | b\nc") td("d"))))"},
                       });
}

TEST(HtmlFragment, PlacesImagesBySizeAndSurroundings)
{
    // An image of 30% width between texts is a block and parts them, while one of width 30 or
    // inside a link stays within the line. In a figure it is a block again and the link moves to
    // an empty span in it. An image without an address is dropped, and a data address is shown as
    // a link.
    expect_imports(
        {.base_url = "x://h/", .show_images = true},
        {
            {"a<img src=p alt='A  b' width=30%>c<img>", R"(p("a") image[alt=A b src=x://h/p] p("c"))"},
            {"<img src=p width=30>", "p(img[src=x://h/p width=30])"},
            {"<a href=l><img src=p></a>", "p(img[href=x://h/l src=x://h/p])"},
            {"<figure><a href=l><img src=p></a></figure>",
             R"(figure(image[src=x://h/p](a[href=x://h/l]"")))"},
            {"<img src=data:x>", R"(p(a[href=data:x]"[image]"))"},
        });
    // With images off, the image becomes a link that shows its alternative text.
    expect_imports({}, {{"<img src=p alt=A>", R"(p(a[href=p]"[image: A]"))"}});
}

TEST(HtmlFragment, FindsTheTexOfFormulas)
{
    // TeX that the page supplies is preferred: alttext "t" wins over the element inside, and in a
    // katex span the TeX annotation replaces all the other text. MathML is converted when there is
    // no such source. A katex span without an annotation keeps its text. Entities in the script
    // and escapes in the JSON are undone.
    expect_imports(
        {},
        {
            {"a<math display=BLOCK><msup><mi>x</mi><mn>2</mn></msup></math>b",
             R"(p("a") p(math[src=x^{2} display=true]) p("b"))"},
            {"<script type='math/tex; mode=display'>\na&lt;b\n</script>", "p(math[src=a<b display=true])"},
            {"a<span class=katex><annotation encoding=MathML-Content>no</annotation><annotation "
             "encoding=application/x-tex>y</annotation>z</span>",
             R"(p("a" math[src=y]))"},
            {"<math alttext=' t '><mi>x</mi></math>", "p(math[src=t])"},
            {R"(<span typeof=mw:Extension/math data-mw='{"extsrc":"\\pi\"","x":1}'></span>)",
             R"(p(math[src=\pi"]))"},
            {"<span class=katex>plain</span>", R"(p("plain"))"},
        });
}

TEST(HtmlFragment, KeepsAnchorsAsLabels)
{
    // An anchor with no text moves to the next block, and a link to the page's own fragment stays
    // short while others are resolved. In the last row the id "f" turns up again on a real block,
    // so its link is not sent on to "g".
    expect_imports({.base_url = "x://h/p#top", .keep_anchors = true},
                   {
                       {"<p id=s>x</p><a name=n></a><h2>y</h2>", R"(p[label=s]("x") h2[label=n](strong"y"))"},
                       {"<ul><li id=task>x<li id=i>y</ul>", R"(ul(li("x") li[label=i]("y")))"},
                       {"<a href=#n>a</a> <a href=q#n>b</a>", R"(p(a[href=#n]"a" " " a[href=x://h/q#n]"b"))"},
                       // A heading keeps its own anchor over one that merely stood before it.
                       {"<a id=idx></a><h4><a id=own></a>T</h4><p>z</p>",
                        R"(h4[label=own](strong"T") p[label=idx]("z"))"},
                       {"<a id=idx></a><h4><a id=own></a>T</h4><a id=i2></a><p>z</p>",
                        R"(h4[label=own](strong"T") p[label=i2]("z"))"},
                       // Anchors that no block keeps lead to the block that the next anchor reached.
                       {"<span id=a></span><span id=b></span><p>x</p><p><a href=#a>to a</a></p>",
                        R"(p[label=b]("x") p(a[href=#b]"to a"))"},
                       {"<p id=c>x<span id=d>y</span></p><span id=e></span><p><a href=#d>d</a></p>",
                        R"(p[label=c]("xy") p[label=e](a[href=#e]"d"))"},
                       {"<span id=f></span><span id=g></span><p>x</p><p id=f><a href=#f>f</a></p>",
                        R"(p[label=g]("x") p[label=f](a[href=#f]"f"))"},
                   });
}

TEST(HtmlFragment, KeepsTheOutline)
{
    // Headings open sections by their level, so the second level 1 heading closes both sections
    // before it. An empty article, or a section with no heading, survives only if it has an id to
    // link to. Inside a list item the section is flattened and its heading becomes strong text.
    expect_imports(
        {.keep_structure = true, .keep_anchors = true},
        {
            {"<section><h2>A</h2>x</section>y", R"(section[level=2](h[level=2]("A") p("x")) p("y"))"},
            {"<h1>A</h1><h2>B</h2>q<h2>C</h2><h1>D</h1>",
             R"(section[level=1](h[level=1]("A") section[level=2](h[level=2]("B") p("q")) )"
             R"(section[level=2](h[level=2]("C"))) section[level=1](h[level=1]("D")))"},
            {"<article></article><section>x</section><article id=a></article><article>",
             R"(p("x") article[label=a])"},
            {"<article><section id=s><ul><li>x</article>y",
             R"(article(section[label=s](ul(li("x")))) p("y"))"},
            {"<ul><li><section><h2>T</h2>x</section></ul>", R"(ul(li(strong"T" "\nx")))"},
            {"<metadata><div>By</div><div>X</div></metadata>y", R"(metadata("By X") p("y"))"},
        });
}

TEST(HtmlFragment, AHintWithoutAnEndReachesToTheEndOfTheText)
{
    const std::string_view html = "a<p>b<i>c</i>d";
    const auto hint_italics = [html](HtmlHintKind kind) {
        // The callback knows its element by the address of the tag, not by its text, so html must
        // be the very buffer that is imported. The captured view keeps pointing at the literal,
        // which lives on.
        return [=](const char* tag) { return tag == &html[html.find("<i>")] ? HtmlHint{kind} : HtmlHint{}; };
    };
    // The hint sets no end, so "d" goes too, although the marked element was closed before it.
    expect_imports({.element_hint = hint_italics(HtmlHintKind::Drop)}, {{html, R"(p("a") p("b"))"}});
    expect_imports({.chrome_regions = true, .element_hint = hint_italics(HtmlHintKind::Chrome)},
                   {{html, R"(p("a") p("b") chrome[summary=page part](p("cd")))"}});
}

TEST(HtmlChrome, IsNeverEmptyOrJustAnotherRegion)
{
    const HtmlOptions options{.clean_page = true, .chrome_regions = true};
    Document doc;
    doc.create(NodeKind::Doc);
    // A region with only white space returns kNoNode and adds nothing to the document, as the
    // outline below also shows.
    EXPECT_EQ(html_append_chrome(doc, doc.root, "outer", "<div> </div>", options), kNoNode);
    // The content is one region by itself, so no "outer" is wrapped around it: the navigation
    // region sits right under the root, and its id is what comes back.
    const NodeId region = html_append_chrome(doc, doc.root, "outer", "<nav>x</nav>", options);
    EXPECT_EQ(document_outline(doc), R"(chrome[summary=navigation](p("x")))");
    EXPECT_EQ(doc.get(region).parent, doc.root);
}

}  // namespace
}  // namespace quorvel
