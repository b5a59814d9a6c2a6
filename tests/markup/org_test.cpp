/*
 * Checks that Org text parses into the expected tree and that trees written as Org read back with
 * the same content. Reader tests pair a piece of Org text with the outline that its tree should
 * give. Writer tests build a Draft in memory, serialize it, and then compare the exact text, the
 * result of parsing it again, or both. Outlines are compared where the split into runs matters;
 * elsewhere only characters and their run kinds are, since a guard that the reader takes off can
 * leave a run in two. The tests share no state, only the helpers between them.
 */
#include <cstddef>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "document/kinds.h"
#include "document/outline.h"
#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "format_cases.h"
#include "foundation/ascii.h"
#include "foundation/text.h"
#include "markup/org.h"
#include "markup/org/inline_reader.h"
#include "markup/xml.h"

namespace quorvel {
namespace {

/// A document of one paragraph that holds one link.
Draft one_link(std::string_view href, std::string_view text)
{
    Draft draft;
    draft.add(NodeKind::Paragraph)
        .spans.push_back({.kind = InlineKind::Link,
                          .text = std::string(text),
                          .attributes = SpanAttributes{.href = std::string(href)}});
    return draft;
}

// The outline of the tree after one save and one load, so a test can set it against the tree it
// built.
std::string saved_and_read(const Document& doc)
{
    return document_outline(parse_org(serialize_org(doc)));
}

TEST(OrgReader, ReadsKeywordsAndHeadings)
{
    // Keywords are read in either case and with blanks before them, and the blank and carriage
    // return after a value are dropped. LANG is taken as well as LANGUAGE, the form that the
    // writer uses.
    EXPECT_EQ(parse_org("#+title: T \r\n#+AUTHOR: A\n  #+LANG: en").meta,
              (DocumentMeta{.title = "T", .lang = "en", .author = "A"}));
    expect_reads(
        parse_org,
        {
            {"* todo Buy :a:b:\n** Note: see:\n* :c:",
             R"(section[level=1](h[level=1 src=todo tags=a:b]("Buy") section[level=2](h[level=2]("Note: see:"))))"
             R"( section[level=1](h[level=1 tags=c]))"},
            {"******************** Todo-list", R"(section[level=16](h[level=16]("Todo-list")))"},
            {"* A\n:PROPERTIES:\n:id: x\n:OTHER: y\n:end:\nb",
             R"(section[level=1](h[level=1 label=x]("A") p("b")))"},
            {":PROPERTIES:\n:ID: x\n* A", R"(section[level=1](h[level=1]("A")))"},
        });
}

TEST(OrgReader, ReadsBlocks)
{
    // Comment lines and unknown keywords vanish without ending a paragraph, so "a" and "b" join. A
    // block ends only at the end line of its own kind, or else at the end of the text, as the
    // example that holds "#+END_SRC" shows. Empty cells at the end of a row are dropped, but one
    // is kept, so "|  |  |" gives a single td. "[fn:1]" defines a footnote only at the start of
    // its line; after a blank it is a reference in a paragraph.
    expect_reads(
        parse_org,
        {
            {"a\n# comment\n#+OPTIONS: x\nb\n-----", R"(p("a b") hr)"},
            {"#+begin_src make -n\n\ta\n\n* b\n  #+end_src", R"(codeblock[src=make]("\ta\n\n* b"))"},
            {"#+BEGIN_EXAMPLE\n#+END_SRC", R"(codeblock("#+END_SRC"))"},
            {"#+BEGIN_QUOTE\n*a*\nb\n#+END_QUOTE", R"(quote(strong"a" "\nb"))"},
            {"| a || b |  |\n|---+---|\n| - |\n|  |  |",
             R"(table(tr(th("a") th th("b")) tr(td("-")) tr(td)))"},
            {"- [X] a\n  3) b\nc\n1. d\n\n  * e",
             R"(ul(li[label=task-done]("a" ol(li[level=3]("b" p("c"))))) ol(li[level=1]("d" ul(li("e")))))"},
            {"[fn:1]\na\n\n [fn:2] b", R"(footnote[label=1](p("a")) p(fnref[href=2]"2" " b"))"},
            {"#+ATTR_HTML: :alt A cat :width 3\n[[file:cat.png]]\n\n[[notes.org][t.png]]",
             R"(image[alt=A cat src=cat.png] image[src=t.png](a[href=notes.org]""))"},
        });
}

TEST(OrgReader, ReadsInlineSyntax)
{
    // Markers do not nest: "/c/" within the strong run stays text. A marker within a word, as in
    // "x/y/", or one that stands after a blank does not close or open a run as emphasis. An empty
    // formula "\(\)" stays text and an empty link "[[]]" leaves nothing. A target that is a plain
    // word, as "Intro", names a heading and gets a "#" before it.
    expect_reads(
        parse_org,
        {
            {"a *b /c/* (+d+) =e*= ~f~",
             R"x(p("a " strong"b /c/" " (" strike"d" ") " code"e*" " " code"f"))x"},
            {"*a * b* x/y/", R"(p("*a " "* b* x/y/"))"},
            {R"($x$\(y\)$$ z $$\[w\])",
             "p(math[src=x] math[src=y] math[src=z display=true] math[src=w display=true])"},
            {R"($5 and $6 \(\))", R"x(p("$5 and " "$6 " "\(\)"))x"},
            {"[[Intro]][[#s][See]][[x://y]][[]]",
             R"(p(a[href=#Intro]"Intro" a[href=#s]"See" a[href=x://y]"x://y"))"},
            {"a[fn:: b]", R"(p("a" "[fn:: b]"))"},
            // Org's escapes within a target; one that ends in a backslash, written without them, reads
            // as it did.
            {R"([[x/a\]\]b\\][c]] [[\[x\]/]] [[C:\d\]])",
             R"x(p(a[href=x/a]]b\]"c" " " a[href=[x]/]"[x]/" " " a[href=C:\d\]"C:\d\"))x"},
            // Links to the program's own addresses keep their scheme; a phrase with a colon
            // still names a heading.
            {"[[hn:]] [[wikipedia:Hypertext][W]] [[Note: x]]",
             R"(p(a[href=hn:]"hn:" " " a[href=wikipedia:Hypertext]"W" " " a[href=#Note: x]"Note: x"))"},
        });
}

TEST(OrgReader, StopsNestingLists)
{
    // Each line is one blank deeper than the last and so asks for a list within the item above,
    // 300 levels in all.
    std::string outline;
    for (std::size_t indent = 0; indent < 300; ++indent)
        outline += repeated(" ", indent) + "- a\n";
    const Document doc = parse_org(outline);
    // Nesting stops at 200 lists. Each level is a list and an item, which makes a depth of 400.
    // The items of the 100 lines left over join the deepest list, so the nodes are one root, 200
    // lists and all 300 items.
    EXPECT_EQ(tree_depth(doc), 400u);
    EXPECT_EQ(doc.nodes.size(), 1u + 200 + 300);
}

TEST(OrgWriter, WritesBackWhatItWroteUnchanged)
{
    // These texts are already in the writer's own form, with keywords in capitals and an empty
    // line after each block, so reading and writing must give back the same bytes. A difference
    // here means that a file changes each time it is opened and saved.
    for (const std::string_view text : {
             "",
             "#+TITLE: T\n#+AUTHOR: A\n#+LANGUAGE: en\n\n",
             "** TODO Plan :work:\n:PROPERTIES:\n:CUSTOM_ID: plan\n:END:\n\n-----\n\n",
             "- [ ] a\n\n  more\n  3. [X] b\n- c\n\nafter\n\n",
             "/a/ *b* +c+ =d= [[file:a.org][a.org]] [[#r][R]] [fn:1] \\(x\\) \\[y\\]\n\n[fn:1] e\n\n",
             "| a | b |\n|---+---|\n| c | d |\n\n",
             "#+ATTR_HTML: :alt A cat\n[[file:notes.org][file:cat.png]]\n\n",
             "#+BEGIN_SRC c\n\tx\n#+END_SRC\n\n#+BEGIN_SRC\n#+END_SRC\n\n#+BEGIN_QUOTE\na\n#+END_QUOTE\n\n",
             "#+BEGIN_SRC\n,* x\n  ,#+END_SRC\n,,#+y\n,z\n#+END_SRC\n\n",
         })
        EXPECT_EQ(serialize_org(parse_org(text)), text);
}

TEST(OrgWriter, KeepsEachParagraphOfAnItemApartAndInItsPlace)
{
    // Each paragraph stands after an empty line, indented as the item's text, which Org's readers keep in
    // the item as a paragraph of its own; right below the item's line they would join the two.
    const std::string written = serialize_org(
        parse_xml("<doc><ul><li>a<p>b</p><p>c</p></li><li>d<ul><li>e<p>f</p></li></ul><p>g</p></li>"
                  "</ul><p>h</p></doc>"));
    // The indent alone says which item a paragraph belongs to. "b" stands two columns in, the
    // width of "- ", and "f" four, under the inner item. "g" goes back to two, which ends the
    // inner list and puts it in "d", and "h" at column zero ends the outer list.
    EXPECT_EQ(written, "- a\n\n  b\n\n  c\n- d\n  - e\n\n    f\n\n  g\n\nh\n\n");
    // The trees come from XML, which can state paragraphs before and after an inner list, and pass
    // through Org once. What counts is the place of each paragraph among its siblings, as with
    // "after", which must follow the inner list and not join "inner".
    expect_reads([](std::string_view xml) { return parse_org(serialize_org(parse_xml(xml))); },
                 {
                     {"<doc><p>Before</p><ul><li>outer<ul><li>inner</li></ul><p>after</p><p>second</p></li>"
                      "<li>next</li></ul></doc>",
                      R"(p("Before") ul(li("outer" ul(li("inner")) p("after") p("second")) li("next")))"},
                     {"<doc><ul><li>a<p>b</p><p>c</p></li><li>d<p>e</p></li></ul></doc>",
                      R"(ul(li("a" p("b") p("c")) li("d" p("e"))))"},
                     {"<doc><ol><li level=\"1\">a<ol><li level=\"1\">b<ul><li>c</li></ul><p>d</p></li>"
                      "<li level=\"2\">e</li></ol></li></ol></doc>",
                      R"(ol(li[level=1]("a" ol(li[level=1]("b" ul(li("c")) p("d")) li[level=2]("e")))))"},
                 });
    // As files written before have them: the first paragraph right below the item's line, later ones
    // after an empty line.
    EXPECT_EQ(document_outline(parse_org("- a\n  b\n\n  c\n- d\n\ne\n")),
              R"(ul(li("a" p("b") p("c")) li("d")) p("e"))");
}

TEST(OrgWriter, MarksCodeHoldingAnEqualsSignWithTildes)
{
    // "key=value" between equals signs could end at the sign in its middle, so it is written
    // between tildes. "x" holds no such sign and keeps the usual "=", which shows that the choice
    // is made for each run.
    Draft draft;
    const NodeId p = draft.add(NodeKind::Paragraph, "a ").id;
    draft.doc.append_text(p, "key=value", InlineKind::Code);
    draft.doc.append_text(p, " ");
    draft.doc.append_text(p, "x", InlineKind::Code);
    EXPECT_EQ(serialize_org(draft.doc), "a ~key=value~ =x=\n\n");
    EXPECT_EQ(saved_and_read(draft.doc), R"(p("a " code"key=value" " " code"x"))");
}

TEST(OrgWriter, CountsStarsFromTheLevelOrTheSectionsAround)
{
    Draft draft;
    // This heading has no level of its own, so its stars come from the blocks around it: an
    // article and a section give two.
    draft.add(NodeKind::Heading, "a", draft.add(NodeKind::Section, "", draft.add(NodeKind::Article).id).id);
    draft.add(NodeKind::Heading, "b").level = 9;
    draft.add(NodeKind::Heading, "c").level = 20;
    // A level that is set decides the stars whatever stands around the heading: 9 gives nine, and
    // 20 is cut to the sixteen that the reader goes up to.
    EXPECT_EQ(serialize_org(draft.doc), "** a\n\n********* b\n\n**************** c\n\n");
    // Every rank that the editor gives a heading comes back.
    for (int level = 1; level <= kDeepestHeadingLevel; ++level) {
        Draft deep;
        deep.add(NodeKind::Heading, "d").level = level;
        const Document read = parse_org(serialize_org(deep.doc));
        // A rank is compared and not the level, as the reader puts headings into sections and the
        // rank is what the tree around them yields.
        EXPECT_EQ(heading_rank(read, read.get(first_text_node(read, read.root))), level);
    }
}

TEST(OrgWriter, KeepsLinesThatTheReaderWouldDropOrReadAsOtherBlocks)
{
    Draft draft;
    // Each text is a paragraph whose first line, or second as in "k\n+ l", has the look of a
    // comment, keyword, drawer, list item, heading, table row, rule or footnote.
    for (const std::string_view text : {"# a", "#+TITLE: b", ":PROPERTIES:", "- f", "2) g", "* h", "| i | j",
                                        "------", "k\n+ l", "[fn:o] p"})
        draft.add(NodeKind::Paragraph, text);
    // The line in the middle begins like the end of the block; read as such, it would cut the code
    // short and turn "# e" into a comment.
    draft.add(NodeKind::CodeBlock, "c\n#+END_SRC d\n# e");
    const NodeId list = draft.add(NodeKind::List).id;
    draft.add(NodeKind::ListItem, "- m\n* n", list);
    // "[x] q" has no label, so its brackets must stay text. The next item does have one: its own
    // box is written first, and the "[ ]" in its text must not be taken for that box.
    draft.add(NodeKind::ListItem, "[x] q", list);
    draft.add(NodeKind::ListItem, "[ ] r", list).set_label("task-done");
    const std::string written = serialize_org(draft.doc);
    // A run that comes back in two, as "k " and "+ l", was parted where a guard stood. The second
    // line of "- m\n* n" comes back as a paragraph in the item, so this outline is not that of the
    // draft.
    EXPECT_EQ(document_outline(parse_org(written)),
              R"(p("# a") p("#+TITLE: b") p(":PROPERTIES:") p("- f") p("2) g") p("* h") p("| i | j"))"
              R"( p("------") p("k " "+ l") p("[" "fn:o] p") codeblock("c\n#+END_SRC d\n# e"))"
              R"( ul(li("- m" p("* n")) li("[x] q") li[label=task-done]("[ ] r")))")
        << written;
}

TEST(OrgWriter, GuardsLinesThatOrgsOwnReadersTakeForSyntax)
{
    // Such a line starts with the guard, which the reader takes off again; lines that are text in every
    // Org reader are written as they stand.
    for (const std::string_view text :
         {"CLOCK: [2024-01-01 Mon 10:00]", "SCHEDULED: <2024-01-02 Tue>", "DEADLINE: <2024-01-03 Wed>",
          "CLOSED: [2024-01-04 Thu]", ":LOGBOOK:", ":END:", ":my-drawer: ", "-", "+", "7.", "3)", "| alone",
          "|-", "----- ", "#\tcomment", "%%(diary-float t 4 2)", "#+begin_src"}) {
        Draft draft;
        draft.add(NodeKind::Paragraph, text);
        const std::string written = serialize_org(draft.doc);
        // The blanks after ":my-drawer:" and "-----" are trimmed from what is expected, as only
        // the start of the line is checked here.
        EXPECT_TRUE(written.starts_with(concat({kOrgGuard, trimmed(text, " ")}))) << written;
        const Document read = parse_org(written);
        // The guard must be gone after reading, and a blank at the end of the paragraph is not
        // expected back.
        EXPECT_EQ(plain_text(read.get(first_text_node(read, read.root))), trimmed(text, " ")) << written;
    }
    // Each of these misses the syntax by a little: "----" is one dash short of a rule, "7.5" has
    // no blank after its period, and the bar in "x | y" does not begin the line. The texts are
    // compared whole, so a guard that is not needed fails the test.
    for (const std::string_view text :
         {"CLOCKS: a", "a CLOCK: b", ":a b:", "::", "-x", "7", "7.5", "----", "x | y", "#a"}) {
        Draft draft;
        draft.add(NodeKind::Paragraph, text);
        EXPECT_EQ(serialize_org(draft.doc), concat({text, "\n\n"}));
    }
}

TEST(OrgWriter, WritesOtherBlocksAsParagraphsOrCellText)
{
    Draft draft;
    // The inner call runs first, so the note exists before the block placed in it. Both come out
    // as paragraphs, one after the other, and the nesting is lost.
    draft.add(NodeKind::Def, "b", draft.add(NodeKind::Note, "a").id);
    const NodeId table = draft.add(NodeKind::Table).id;
    draft.add(NodeKind::Caption, "f", table);
    const NodeId cell = draft.add(NodeKind::Cell, "c", draft.add(NodeKind::Row, "", table).id).id;
    draft.add(NodeKind::Paragraph, "d\ne", cell);
    // A row is one line, so the cell's own text and its paragraph are joined with blanks and the
    // line feed between "d" and "e" becomes one too. The caption, though first in the table, is
    // written after it.
    EXPECT_EQ(serialize_org(draft.doc), "a\n\nb\n\n| c d e |\n\nf\n\n");
}

/// Each character that is not white space, and the kind of run that holds it.
std::string characters_and_kinds(const Document& doc)
{
    // Runs of one kind give the same string however they are cut: "ab" equals "a" and "b" side by
    // side. White space is left out, so blanks that move across a marker do not count. A
    // zero-width space is not left out, so a guard that stays in the text shows as a difference.
    // Blocks are not compared at all.
    std::string text;
    for (const NodeView node : TreeWalk(doc, doc.root))
        for (const InlineSpan& span : node.spans)
            for (const char c : span.text)
                if (!is_one_of(c, " \t\n\r"))
                    text += {c, static_cast<char>('0' + static_cast<int>(span.kind))};
    return text;
}

TEST(OrgWriter, KeepsTitlesWhoseWordsWouldReadAsAKeywordOrTags)
{
    // The keyword and tags are those stored on the heading, apart from its title. Where they are
    // empty, the heading must read back without any, even if its title looks as though it had
    // some.
    struct Case {
        std::string_view title;
        std::string_view keyword;
        std::string_view tags;
    };
    for (const auto& [title, keyword, tags] :
         {Case{"Done list", "", ""}, Case{"todo", "", ""}, Case{":::", "", ""}, Case{"Plan :a:b:", "", ""},
          Case{" Next :x: ", "", ""}, Case{"Done list", "TODO", "work"}, Case{"Plan :a:", "", "b"}}) {
        Draft draft;
        Node& heading = draft.add(NodeKind::Heading, title);
        heading.level = 1;
        heading.set_src(keyword);
        heading.set_tags(tags);
        const std::string written = serialize_org(draft.doc);
        const Document read = parse_org(written);
        // The reader wraps a heading in a section, so the way down is root, section, heading.
        const NodeView again = read.get(read.get(read.get(read.root).children.front()).children.front());
        // Blanks around the title, as in " Next :x: ", are not kept, so the title is trimmed
        // before the two are compared.
        EXPECT_EQ(plain_text(again), trimmed(title, " ")) << written;
        EXPECT_EQ(again.src(), keyword) << written;
        EXPECT_EQ(again.tags(), tags) << written;
    }
}

TEST(OrgWriter, KeepsLinkTextThatHoldsClosingBrackets)
{
    // Only a bracket that would close the link is guarded: Org's own readers keep the guard in the text.
    EXPECT_EQ(serialize_org(one_link("https://x.org/", "a]b [c] d]").doc),
              "[[https://x.org/][a]b [c] d]\u200B]]\n\n");
    for (const std::string_view text : {"]]**", "x]", "a]]b", "]\u200B", "[[y]]", "a]b"}) {
        const Draft draft = one_link("notes.org", text);
        const std::string written = serialize_org(draft.doc);
        EXPECT_EQ(document_outline(parse_org(written)), document_outline(draft.doc)) << written;
    }
}

TEST(OrgWriter, KeepsBarsWithinCells)
{
    Draft draft;
    const NodeId row = draft.add(NodeKind::Row, "", draft.add(NodeKind::Table).id).id;
    // The bar is the cell separator, so it is tried within a text, as the whole text and within
    // code. "c\" ends in a backslash, which comes to stand near the separator and must not change
    // how it reads.
    for (const std::string_view text : {"a|b", "c\\", "|"})
        draft.add(NodeKind::Cell, text, row);
    draft.doc.append_text(draft.add(NodeKind::Cell, "", row).id, "x|y", InlineKind::Code);
    const std::string written = serialize_org(draft.doc);
    EXPECT_EQ(document_outline(parse_org(written)), R"(table(tr(th("a|b") th("c\") th("|") th(code"x|y"))))")
        << written;
}

/// Whether Org's own readers find a formula between two "$": the first stands after no "$" and before no
/// blank, comma, period or semicolon, and the next "$" after no blank, comma or period and before no letter.
/// To them a zero-width space is a blank and a word joiner a letter.
bool org_reads_a_formula(std::string_view text)
{
    constexpr std::string_view kZeroWidthSpace = "\u200B";
    // Every "$" is tried as an opener, since one that fails may still be followed by one that
    // works.
    for (std::size_t at = text.find('$'); at != std::string_view::npos; at = text.find('$', at + 1)) {
        const std::string_view after = text.substr(at + 1);
        if ((at > 0 && text[at - 1] == '$') || after.empty() || is_one_of(after.front(), " \t\n,.;"))
            continue;
        // For "$$" the formula needs another "$$" further on: in "$$x$$" the search starts at "x"
        // and finds it. Without one, the second "$" is tried next and passed over, because a "$"
        // stands before it.
        if (after.starts_with('$')) {
            if (contains(after.substr(1), "$$"))
                return true;
            continue;
        }
        // Only the nearest "$" can close. In "$5 and $6" a blank stands before it, so the first
        // "$" opens nothing, and the second finds no closer.
        const std::size_t closer = text.find('$', at + 1);
        if (closer == std::string_view::npos || is_one_of(text[closer - 1], " \t\n,."))
            continue;
        const std::string_view next = text.substr(closer + 1);
        // A byte of 0x80 or more begins a character outside ASCII and counts as a letter, which
        // takes in the word joiner; the zero-width space is the exception. So "x$y z$w" holds no
        // formula because of its "w", while "$E=mc^2$" at the end of a text does.
        const bool letter_follows =
            !next.empty() &&
            (is_ascii_alnum(next.front()) ||
             (static_cast<unsigned char>(next.front()) >= 0x80 && !next.starts_with(kZeroWidthSpace)));
        if (!letter_follows)
            return true;
    }
    return false;
}

TEST(OrgWriter, KeepsTypedTextThatOrgWouldReadAsMarkup)
{
    // Org's own readers, too, find no formula in what was typed.
    for (const std::string_view typed :
         {"$E=mc^2$",  "*x*",      "/x/",           "+x+",      "=x=",       "~x~",
          "[[x]]",     "[[x][y]]", "[fn:1]",        "\\(x\\)",  "\\[x\\]",   "$$x$$",
          "a (*b*) c", "[*x*]",    "*a* *b*",       "1*2*3",    "$5 and $6", "*\u200Bx*",
          "a\n/x/",    "x$y z$w",  "US$ and $5 x$", "a $b$, c", "$\u2060x$", "$\u200Bx$"}) {
        // Paragraph, quote and heading are written in different ways, and the typed text must come
        // through each of them.
        for (const NodeKind kind : {NodeKind::Paragraph, NodeKind::Quote, NodeKind::Heading}) {
            Draft draft;
            draft.add(kind, typed);
            const std::string written = serialize_org(draft.doc);
            // Typed text that already holds a zero-width space or a word joiner must keep it, as
            // both count among the characters compared.
            EXPECT_EQ(characters_and_kinds(parse_org(written)), characters_and_kinds(draft.doc)) << written;
            EXPECT_FALSE(org_reads_a_formula(written)) << written;
        }
    }
}

// Each written form is the one that Org's own readers take for plain text, or for a link to a file.
TEST(OrgWriter, WritesTypedTextSoThatOrgReadsNoMarkupInIt)
{
    constexpr std::string_view kGuard = "\u200B";
    // A guard parts the characters that would open the markup and leaves the closing ones bare:
    // "**bold**" gets one after each of its first two stars. In "my_src_x" it stands after "src",
    // where a call would begin, while "a_b", "x_y" and the star between blanks in "5 * 3" are left
    // alone.
    const struct {
        std::string_view typed, written;
    } cases[] = {
        {": fixed", "\u200B: fixed"},
        {":", "\u200B:"},
        {"_under_", "_\u200Bunder_"},
        {"**bold**", "*\u200B*\u200Bbold**"},
        {"say \"*this*\" -/that/ {=x=}", "say \"*\u200Bthis*\" -/\u200Bthat/ {=\u200Bx=}"},
        {"<<target>>", "<\u200B<target>>"},
        {"{{{macro}}}", "{\u200B{{macro}}}"},
        {"@@html:x@@", "@\u200B@html:x@@"},
        {"src_python{1} and call_f()", "src\u200B_python{1} and call\u200B_f()"},
        {"my_src_x and a_b", "my_src\u200B_x and a_b"},
        {"back\\slash \\alpha", "back\\\u200Bslash \\\u200Balpha"},
        {"5 * 3 and x_y", "5 * 3 and x_y"},
    };
    for (const auto& [typed, written] : cases) {
        Draft draft;
        draft.add(NodeKind::Paragraph, typed);
        const std::string org = serialize_org(draft.doc);
        EXPECT_EQ(org, concat({written, "\n\n"})) << typed;
        EXPECT_EQ(characters_and_kinds(parse_org(org)), characters_and_kinds(draft.doc)) << org;
    }
    // No written form is fixed for these; they only have to read back the same, both in a quote
    // and in a paragraph. Some hold zero-width spaces just where a guard would go.
    for (const std::string_view typed : {"a :b", "**", "__init__ *\u200B*", "_\u200B_", "@@ @@x: @@-"}) {
        Draft draft;
        draft.add(NodeKind::Quote, typed);
        draft.add(NodeKind::Paragraph, typed);
        const std::string org = serialize_org(draft.doc);
        EXPECT_EQ(characters_and_kinds(parse_org(org)), characters_and_kinds(draft.doc)) << org;
    }
    // Text without syntax gets no guard.
    EXPECT_FALSE(contains(serialize_org(parse_org("a\n\nb")), kGuard));
}

TEST(OrgWriter, EscapesLinesOfCodeAsOrgDoesAndReadsOldGuards)
{
    Draft draft;
    draft.add(NodeKind::CodeBlock, "* a\n#+END_SRC\n  ,#+b\n,c\n# d\n#+e");
    const std::string written = serialize_org(draft.doc);
    // A line gets one more comma if, after any blanks and commas, it begins with a star or "#+": "
    // ,#+b" becomes "  ,,#+b". ",c" and "# d" are not such lines and stay as they are. The reader
    // takes off one comma by the same rule, so ",c" keeps its own.
    EXPECT_EQ(written, "#+BEGIN_SRC\n,* a\n,#+END_SRC\n  ,,#+b\n,c\n# d\n,#+e\n#+END_SRC\n\n");
    // A zero-width space would become part of the code for a program that takes the block as it
    // stands.
    EXPECT_FALSE(contains(written, "\u200B"));
    const auto code = [](const Document& doc) {
        return plain_text(doc.get(doc.get(doc.root).children.front()));
    };
    EXPECT_EQ(code(parse_org(written)), "* a\n#+END_SRC\n  ,#+b\n,c\n# d\n#+e");
    // Files written before guarded the line that would end the block with a zero-width space.
    EXPECT_EQ(code(parse_org("#+BEGIN_SRC\n\u200B#+END_SRC\n#+END_SRC\n")), "#+END_SRC");
}

TEST(OrgWriter, WritesLinksToFilesSoThatTheyStayFiles)
{
    // A bare "README" would read as the name of a heading, so a path that does not begin with "/",
    // "./" or "../" gets "file:" before it. The reader takes that prefix off only from a link with
    // a description and a relative path. This is why "[[file:README][README]]" repeats its text,
    // why "file:README" is written with the prefix twice, and why "file:/etc/a.org" needs no
    // second one.
    const struct {
        std::string_view href, text, written;
    } cases[] = {
        {"README", "the readme", "[[file:README][the readme]]"},
        {"README", "README", "[[file:README][README]]"},
        {"docs/a.md", "", "[[file:docs/a.md][docs/a.md]]"},
        {"file:README", "r", "[[file:file:README][r]]"},
        {"./a.org", "./a.org", "[[./a.org]]"},
        {"../a.org", "up", "[[../a.org][up]]"},
        {"/etc/a.org", "", "[[/etc/a.org]]"},
        {"file:/etc/a.org", "a", "[[file:/etc/a.org][a]]"},
        {"#intro", "Intro", "[[#intro][Intro]]"},
        {"https://example.org/", "site", "[[https://example.org/][site]]"},
        {"mailto:a@example.org", "", "[[mailto:a@example.org]]"},
    };
    for (const auto& [href, text, written] : cases) {
        const Draft draft = one_link(href, text);
        const std::string org = serialize_org(draft.doc);
        EXPECT_EQ(org, concat({written, "\n\n"})) << href;
        const Document again = parse_org(org);
        // The paragraph is node 2, the first made after the root.
        const InlineSpan& read = again.get(2).spans.front();
        EXPECT_EQ(read.href(), href) << org;
        // A link without text comes back with its target as text.
        EXPECT_EQ(read.text, text.empty() ? href : text) << org;
    }
    // Files that name their links' targets as they are keep reading as they did.
    expect_reads(parse_org, {
                                {"[[notes.org][N]] [[file:notes.org]] [[Intro]]",
                                 R"(p(a[href=notes.org]"N" " " a[href=file:notes.org]"file:notes.org" " ")"
                                 R"( a[href=#Intro]"Intro"))"},
                            });
}

TEST(OrgWriter, KeepsLinkTargetsThatHoldBracketsOrBackslashes)
{
    // These targets hold what ends a target, "]]" or "][", or a backslash at the end, which would
    // stand right before the closing bracket.
    for (const std::string_view target : {"https://example.org/a]]b", "./a]", "x/][y", "[[y]]/",
                                          "http://[::1]/", "C:\\dir\\", "./a\\]b", "/\\"}) {
        // A text equal to the target can be written without a description, so the second round
        // tries the short form of the link as well.
        for (const std::string_view text : {std::string_view("here"), target}) {
            const Draft draft = one_link(target, text);
            const std::string written = serialize_org(draft.doc);
            EXPECT_EQ(document_outline(parse_org(written)), document_outline(draft.doc)) << written;
        }
    }
}

TEST(OrgWriter, KeepsEmphasisWhereverItBeginsAndEnds)
{
    // Blanks at the ends of a styled run stand outside its markers; a run that begins within a word, or holds
    // its own marker, still reads back as it was.
    struct Case {
        std::string_view before;
        InlineKind kind;
        std::string_view styled;
        std::string_view after;
    };
    // The code "a=b~c" holds both markers that code can have, so neither can simply be put around
    // it. In "foo", "bar", "baz" both markers would fall within a word, where the reader takes
    // them for text. Others put a character beside the run that is itself a marker or a bracket.
    for (const auto& [before, kind, styled, after] : {
             Case{"and", InlineKind::Em, " this is italic", ""},
             Case{"a", InlineKind::Strong, "b ", "c"},
             Case{"", InlineKind::Strike, "\tx\n", "y"},
             Case{"foo", InlineKind::Em, "bar", "baz"},
             Case{"(", InlineKind::Code, "a=b~c", ")"},
             Case{"x", InlineKind::Em, "/a/b/", "y"},
             Case{"$", InlineKind::Strong, "*", "["},
             Case{"+", InlineKind::Strike, "x", "+"},
             Case{"a*", InlineKind::Strong, "b", ""},
             Case{"[", InlineKind::Em, "x", "]"},
         }) {
        Draft draft;
        const NodeId p = draft.add(NodeKind::Paragraph, before).id;
        draft.doc.append_text(p, styled, kind);
        draft.doc.append_text(p, after);
        const std::string written = serialize_org(draft.doc);
        // Blanks are not compared, so the writer may move them out of the styled run, but each
        // other character must keep its kind.
        EXPECT_EQ(characters_and_kinds(parse_org(written)), characters_and_kinds(draft.doc)) << written;
    }
    Draft draft;
    const NodeId p = draft.add(NodeKind::Paragraph, "and").id;
    draft.doc.append_text(p, " this is italic", InlineKind::Em);
    // The exact form shows where the blank goes: the run begins with it, and a marker followed by
    // a blank would not open.
    EXPECT_EQ(serialize_org(draft.doc), "and /this is italic/\n\n");
}

}  // namespace
}  // namespace quorvel
