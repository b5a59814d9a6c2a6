/*
 * Checks the tree that parse_markup builds from text, and how much memory and depth that tree may
 * take. Most tests hand expect_reads pairs of markup and expected outline, where a node shows its
 * kind, its attributes in brackets and its children in parentheses. The memory tests take the
 * allocator's figure before and after a parse, so their input has to be complete before the first
 * reading. The last test feeds in blocks nested hundreds of levels deep and bounds the depth of
 * the result.
 */
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "format_cases.h"
#include "markup/markup.h"
#include "support/heap_figures.h"

namespace quorvel {
namespace {

TEST(MarkupReader, ReadsFrontMatter)
{
    // A doubled quote stands for one in single quotes, as a backslash and a quote do in double
    // quotes. The value of "lang: |" is not taken, and the indented "title: no" beneath it must
    // not replace the real title.
    const Document doc =
        parse_markup("---\nTitle: 'It''s'\nauthor: \"A \\\"B\\\"\"\nlang: |\n  title: no\n...\nBody");
    EXPECT_EQ(doc.meta.title, "It's");
    EXPECT_EQ(doc.meta.author, "A \"B\"");
    EXPECT_EQ(doc.meta.lang, "");
    EXPECT_TRUE(doc.meta.front_matter.starts_with("Title:") && doc.meta.front_matter.ends_with("title: no"));
    EXPECT_EQ(document_outline(doc), R"(p("Body"))");
    // Without a closing line there is no front matter, so not even the title before it is taken.
    EXPECT_EQ(parse_markup("---\ntitle: T\nnever closed").meta, DocumentMeta{});
}

TEST(MarkupReader, KeepsNoRoomBeyondTheBlocksOfTheTop)
{
    // Blocks come one at a time; a long document would otherwise keep room for as many again.
    std::string text;
    for (int paragraph = 0; paragraph < 5000; ++paragraph)
        text += "A short paragraph.\n\n";
    const Document doc = parse_markup(text);
    const NodeIds& blocks = doc.get(doc.root).children_kept();
    // The count is checked first, so that an empty list with no room cannot pass the check on
    // capacity.
    EXPECT_EQ(blocks.size(), 5000u);
    EXPECT_EQ(blocks.capacity(), blocks.size());
}

TEST(MarkupReader, HoldsATallTableInFewBytesACell)
{
    if (!test::allocator_tells())
        GTEST_SKIP() << "the allocator here does not tell what it holds";
    // Ten columns of a word and a number, as a spreadsheet's export has them; a tenth of the cells longer
    // than a text kept in a run itself.
    constexpr std::size_t kColumns = 10;
    constexpr std::size_t kRows = 20'000;
    std::string text = "|a|b|c|d|e|f|g|h|i|j|\n|-|-|-|-|-|-|-|-|-|-|\n";
    for (std::size_t row = 0; row < kRows; ++row) {
        text += '|';
        // Column 3 is the one in ten with long text: "understanding 3" to "understanding 9993" has
        // 15 to 18 characters, while "word 9999" has 9.
        for (std::size_t col = 0; col < kColumns; ++col)
            text += (col == 3 ? "understanding " : "word ") +
                    std::to_string((row * kColumns + col) % 10'000) + '|';
        text += '\n';
    }
    // Read after the text is built, so that the source does not count. The document is still alive
    // at the second reading, so what it holds is in the difference.
    const std::size_t before = test::allocated();
    const Document doc = parse_markup(text);
    const double per_cell = static_cast<double>(test::allocated() - before) / (kColumns * kRows);
    // The heading row adds one to kRows, and the line of dashes beneath it is no row. The count
    // shows that the figure comes from a table that was read in full.
    ASSERT_EQ(doc.get(doc.get(doc.root).children.front()).children.size(), kRows + 1);
    // A cell's node of eight words, its share of its row's node and of the list of the row's cells, and the
    // block of the one text in ten that is too long to be kept in its run: under ninety bytes, where nodes of
    // nine words took ten more, and ids of 64 bits four more.
    EXPECT_LT(per_cell, 90.0);
}

TEST(MarkupReader, HoldsShortParagraphsInFewBytesAParagraph)
{
    if (!test::allocator_tells())
        GTEST_SKIP() << "the allocator here does not tell what it holds";
    // Paragraphs of a word and a number, each kept in its run, as the lines of a log or a list of names are.
    constexpr std::size_t kParagraphs = 100'000;
    std::string text;
    for (std::size_t paragraph = 0; paragraph < kParagraphs; ++paragraph)
        text += "Line " + std::to_string(paragraph) + "\n\n";
    const std::size_t before = test::allocated();
    const Document doc = parse_markup(text);
    const double per_paragraph = static_cast<double>(test::allocated() - before) / kParagraphs;
    ASSERT_EQ(doc.get(doc.root).children.size(), kParagraphs);
    // A node of eight words with its stamp and its share of its piece, and its id of four bytes among the
    // top's blocks.
    EXPECT_LT(per_paragraph, 77.0);
}

TEST(MarkupReader, NestsSectionsByHeading)
{
    // A heading closes the open sections of its own level or deeper: "## B" goes into the section
    // of A, and "# C" closes both. A ":::section" sets a limit to that, so "# B" inside it cannot
    // close A, and "c" after the closing line belongs to A again. Without a blank after it, or
    // with seven of them, "#" is text.
    expect_reads(
        parse_markup,
        {
            {"# A\na\n## B\n# C #",
             R"(section[level=1](h[level=1]("A") p("a") section[level=2](h[level=2]("B"))))"
             R"( section[level=1](h[level=1]("C #")))"},
            {"- A\n---", R"(section[level=2](h[level=2]("- A")))"},
            {"A\r\n===\r\n", R"(section[level=1](h[level=1]("A")))"},
            {"#A\n\n####### B", R"(p("#A") p("####### B"))"},
            {"# A\n:::section\n# B\n:::\nc",
             R"(section[level=1](h[level=1]("A") section(section[level=1](h[level=1]("B"))) p("c")))"},
        });
}

TEST(MarkupReader, ReadsParagraphsQuotesCodeAndImages)
{
    // Two blanks at the end of a line keep the line break, otherwise it becomes a blank. Lines
    // indented by four are no code here, and "***" right after text does not become a rule. A
    // fence closes at one of at least its own length, so "```" within "````" is content, and an
    // open fence runs to the end. An image alone in its paragraph becomes a block of its own; with
    // text beside it, it stays a run.
    expect_reads(
        parse_markup,
        {
            {"", ""},
            {"    a  \nb\nc\n***\n> d  \n> > e", R"(p("a\nb c ***") quote("d\n> e"))"},
            {"--\n\n___", R"(p("--") hr)"},
            {"````c++ x\n\n  a\n```\n````` \nb", R"(codeblock[src=c++]("  a\n```") p("b"))"},
            {"~~~\nopen", R"(codeblock("open"))"},
            {"a  \r\nb\r\n\r\n```\r\nc\r\n```\r\n\n", R"(p("a\nb") codeblock("c"))"},
            {"a\n\n\nb\n", R"(p("a") p("b"))"},
            {"```a``b``` c", R"(p(code"a``b" " c"))"},
            {"$$\nx\n$$", "p(math[src=x display=true])"},
            {"$$x\n\ny", R"(p("$$x") p("y"))"},
            {"![a](b (1).png){float=right scale=0.05}", "image[alt=a src=b (1).png float=right scale=0.05]"},
            {"[![a](b)](u){scale=10}", R"(image[alt=a src=b](a[href=u]""))"},
            {"![a](b) c", R"(p(img[src=b alt=a] " c"))"},
        });
}

TEST(MarkupReader, ReadsLists)
{
    // An ordered item keeps its number as its level: 0 is raised to 1, and 99999999999 is held at
    // 2147483647. A blank line between two bullets starts a second list. "[+]" folds the item b,
    // which has a list beneath it, but stays as text in c, which has none.
    expect_reads(
        parse_markup,
        {
            {"- a\n  - b\n  + c\n* d\nmore", R"(ul(li("a" ul(li("b") li("c"))) li("d more")))"},
            {"3. a\n0. b\n- c\n\n- d", R"(ol(li[level=3]("a") li[level=1]("b")) ul(li("c")) ul(li("d")))"},
            {"- a\n  1. b\n  - c", R"(ul(li("a" ol(li[level=1]("b") li[level=3]("c")))))"},
            {"99999999999. a", R"(ol(li[level=2147483647]("a")))"},
            {"- [X] a\n- [ ] [+] b\n  - [+] c",
             R"(ul(li[label=task-done]("a") li[expanded=false label=task]("b" ul(li("[+] c")))))"},
            {"- a\n```\nb", R"(ul(li("a")) codeblock("b"))"},
        });
}

TEST(MarkupReader, ReadsPipeTables)
{
    // A line of dashes makes the row above it a heading row, and without one the cells are plain.
    // After the first such line, "| - |" is a row with a dash in it, while "| --- |" leaves no
    // row. An escaped pipe belongs to its cell, even inside code. Short rows are not filled up.
    expect_reads(parse_markup,
                 {
                     {"| a | b |\n|:-|-:|\n| c ||", R"(table[cols=lr](tr(th("a") th("b")) tr(td("c") td)))"},
                     {"| a\\|b | `c\\|d` | ", R"(table(tr(td("a|b") td(code"c|d"))))"},
                     {"| a |\n| - |\n| - |\n| --- |", R"(table(tr(th("a")) tr(td("-"))))"},
                     {"| a | b | c |\n| d |\n|  \\| e  | f\\| |",
                      R"(table(tr(td("a") td("b") td("c")) tr(td("d")) tr(td("| e") td("f|"))))"},
                     {":::table\nTitle\n| a |\n:::", R"(table(caption("Title") tr(td("a"))))"},
                     {"| a", R"(p("| a"))"},
                 });
}

TEST(MarkupReader, ReadsFootnotesAndDefinitions)
{
    // After a blank line a footnote goes on only with lines indented deeper than its own marker: a
    // tab keeps "d" in it, and "e" ends it. In the third case the marker itself is indented by
    // four, so "b" at the same depth is a paragraph. Within a bibliography the same marker makes a
    // reference.
    expect_reads(parse_markup,
                 {
                     {"[^1]: a\n    b\nc\n\n\n\td\n\ne", R"(footnote[label=1](p("a b c") p("d")) p("e"))"},
                     {"[^1]:\n[^2]: a\n- b", R"(footnote[label=1] footnote[label=2](p("a")) ul(li("b")))"},
                     {"    [^1]: a\n\n    b", R"(footnote[label=1](p("a")) p("b"))"},
                     {":::bibliography\n[^k]: a\n:::", R"(biblio(ref[label=k]("a")))"},
                     {":::deflist\na\n: b\n:::", R"(deflist(term("a") def("b")))"},
                     {":::figure\n![](p)\na\nb", R"(figure(image[src=p] caption("a") caption("b")))"},
                 });
}

TEST(MarkupReader, OpensAndClosesExtensionBlocks)
{
    // A ":::" with nothing to close leaves no trace, and an unknown name makes the line plain
    // text. Blocks still open at the end of the text are kept. A property's parts count only
    // inside one, so the later ":::name b" is a paragraph. A header cell on its own is given the
    // table and row that it needs.
    expect_reads(
        parse_markup,
        {
            {":::\n:::unknown", R"(p(":::unknown"))"},
            {":::article\n:::note kind=tip\na\n  b\n:::\n:::\nc", R"(article(note[src=tip]("a b")) p("c"))"},
            {"::: aside side=left\n::: note\n::: collection view=grid",
             "aside[src=left] collection[summary=grid]"},
            {":::header id=a\nb\n:::\n:::headings", R"(h[label=a]("b") p(":::headings"))"},
            {":::codeblock lang=c++.x\n  # a\n:::", R"(codeblock[src=c++]("  # a"))"},
            {":::property\n:::name a\n:::value\n:::\n:::name b",
             R"(property(name("a") value) p(":::name b"))"},
            {":::thread title='A b'\n:::", R"(thread(h("A b")))"},
            {":::thx\na\n:::\n:::row part=foot", R"(table(tr(th(p("a")))) table(tr[level=2]))"},
        });
}

TEST(MarkupReader, ReadsExtensionAttributes)
{
    // A value that does not fit is dropped and the block is kept, as with side=top, width=-4 or
    // colspan=2.5. A rowspan of 70000 is held at 65534 instead. An include without a file name,
    // such as "intro", is taken as the label "#intro".
    expect_reads(
        parse_markup,
        {
            {":::article grid=a label=b style=x.y", "article[label=b style=x.y]"},
            {":::aside label=b side=top style=a;b", "aside"},
            {":::chrome id=a role=\"b c", "chrome[summary=b c label=a]"},
            {":::stretch summary='a \"b\"'", R"(stretch[expanded=false summary=a "b"])"},
            {":::stretch summary=\"open", "stretch[expanded=false]"},
            {":::page src=a width=-4 height=7\nb", R"(page[height=7 src=a] p("b"))"},
            {":::column weight=0.1\n:::\n:::column weight=20", "column[scale=0.1] column"},
            {":::cell colspan=2.5 rowspan=70000 align=d weight=2 valign=m",
             "table(tr(td[rowspan=65534 align=decimal valign=middle scale=2]))"},
            {":::table align=decimal cols=lr width=50% float=left", "table[width=50 float=left cols=lr]"},
            {":::comment by=A at=1 parent=#m", "message[alt=m src=A summary=1]"},
            {":::message about=x", "message[alt=about:#x]"},
            {":::include intro excerpt=\"a b\"", "include[src=#intro summary=a b]"},
            {":::include 'my file.md#x'", "include[src=my file.md#x]"},
        });
}

TEST(MarkupReader, StopsNestingButKeepsTheTextAndPairsTheClosingLines)
{
    // 1000 blocks are opened and 999 closed, so "shallow" belongs in the outermost aside. That
    // works only if openers past the depth limit are still counted; otherwise their closing lines
    // would close the blocks that were kept, and the text would land at the top.
    const Document doc =
        parse_markup(repeated(":::aside\n", 1000) + "deep\n" + repeated(":::\n", 999) + "shallow");
    EXPECT_EQ(tree_depth(doc), 201u);
    EXPECT_TRUE(contains(document_outline(doc), R"(p("deep"))"));
    EXPECT_TRUE(document_outline(doc).ends_with(R"() p("shallow")))"));

    // Each line is indented one blank more than the last, and each level of a list takes two
    // nodes, the list and its item.
    std::string outline;
    for (std::size_t indent = 0; indent < 300; ++indent)
        outline += repeated(" ", indent) + "- a\n";
    EXPECT_LE(tree_depth(parse_markup(outline)), 400u);
    EXPECT_LE(tree_depth(parse_markup(repeated(":::cell\n# a\n## b\n", 1000))), 210u);
}

}  // namespace
}  // namespace quorvel
