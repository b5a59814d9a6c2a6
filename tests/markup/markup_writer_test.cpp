/*
 * Checks the markup writer, mostly by building a document by hand, writing it, reading it back and
 * comparing outlines. Where the exact form matters, the written text is compared as well. Some
 * trees have no markup of their own, such as a paragraph inside a list item, and there the tests
 * fix the shape in which the content comes back. The later tests are about headings: a "#" line
 * opens a section when it is read, so the writer must choose between such lines and ":::heading"
 * blocks for levels and ranks to survive.
 */
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "document/kinds.h"
#include "document/node_building.h"
#include "document/outline.h"
#include "document/tree_walk.h"
#include "format_cases.h"
#include "markup/markup.h"

namespace quorvel {
namespace {

// The text passes through the writer and the reader, so a difference may come from either.
std::string saved_and_read(const Document& doc)
{
    return document_outline(parse_markup(serialize_markup(doc)));
}

TEST(MarkupWriter, WritesBackWhatItWroteUnchanged)
{
    // Each text is already in the form that the writer gives, such as a scale with six decimals,
    // so reading and writing must not change a byte. The escapes matter here: without its
    // backslash "\: a" would read as a definition, and the row "| \--- | --- |" as a line of
    // dashes.
    for (const std::string_view text : {
             "",
             "---\ntitle: T\n---\n\n# A\n\na  \nb\n\n## 1. B\n\n> c  \n> d\n\n---\n\n",
             "- [ ] a\n  - b\n    3. c\n  - [x] [+] d\n    - e\n- f\n\nafter\n\n",
             "````md\n```\ncode\n```\n````\n\n```\n```\n\n",
             "[![a](p.png)](<u)>){float=left scale=0.500000}\n\n",
             "[^1]: a\n\n    b\n\n[^2]:\n\n",
             ":::section id=\"s\"\n:::heading style=big\nA\n:::\n\n:::note kind=tip\nb\n:::\n\n:::\n\n",
             ":::columns\n  :::column weight=0.500000\n    [^1]: a\n\n    b\n\n  :::\n\n:::\n\n",
             ":::stretch summary='a \"b\"'\n  :::summary\n  c\n\n  :::\n\n:::\n\n",
             ":::thread id=\"t\"\n:::message from=\"A\" date=\"1\" about=\"#x\"\n:::\n\n"
             ":::message in-reply-to=\"m\"\n:::\n\n:::\n\n",
             ":::deflist\n\\: a\n: b\n:::\n\n:::biblio\n[^k]: c\n:::\n\n",
             ":::infobox\n:::properties\n:::property\n:::name a\n:::value b\n:::\n\n:::\n\n:::\n\n",
             ":::collection view=grid id=c\n:::page src=\"\" width=0 height=2 alt=\"a\"\n\n:::\n\n",
             ":::chrome role=\"nav\"\n:::aside side=left\n:::include a.md excerpt=\"b\"\n\n:::\n\n:::\n\n",
             ":::table\n| a | b\\|c | `d\\|e` |\n| --- | :---: | ---: |\n| \\--- | --- |\n:::\n\n",
             ":::table cols=ld width=50%\n| a | 1 |\n| --- | ---: |\n:::\n\n",
             ":::table\n:::row part=head\n:::th colspan=2 weight=0.5\n  a\n\n:::\n:::\n:::\n\n",
             "[https://x/a\\_b](https://x/a_b)\n\n",
         })
        EXPECT_EQ(serialize_markup(parse_markup(text)), text);
}

TEST(MarkupWriter, KeepsTextThatLooksLikeABlock)
{
    for (const std::string_view line : {"- a", "+ a", "* a", "12. a", "---", "===", ":::", ":::note", "# a",
                                        "> a", "| a |", "```", "[^a]: b"}) {
        // The line comes twice, so that it is tried both at the start of the paragraph and after a
        // line break. On the second line, a bare "===" would turn the text above it into a
        // heading.
        const std::string text = concat({line, "\n", line});
        Draft draft;
        draft.add(NodeKind::Paragraph, text);
        EXPECT_EQ(saved_and_read(draft.doc), document_outline(draft.doc));

        Draft note;
        note.add(NodeKind::Note, line);
        // Only the start is compared. It shows that the text sits directly in the note, with no
        // paragraph or other block around it.
        EXPECT_TRUE(saved_and_read(note.doc).starts_with(concat({"note(\"", line}))) << line;
    }
}

TEST(MarkupWriter, KeepsRunsThatLookLikeMarkers)
{
    Draft draft;
    // Written without care, these two runs would give "[^1]: a", which opens a footnote.
    draft.add(NodeKind::Paragraph).spans = {
        {.kind = InlineKind::FootnoteRef, .text = "1", .attributes = SpanAttributes{.href = "1"}},
        {.text = ": a"}};
    // At the start of an item, "[x]" would read as the box of a finished task. The item comes back
    // with a blank before the link, which keeps the two apart.
    draft.add(NodeKind::ListItem, "", draft.add(NodeKind::List).id).spans = {inline_link("x", "u")};
    EXPECT_EQ(saved_and_read(draft.doc), R"(p(fnref[href=1]"1" ": a") ul(li(" " a[href=u]"x")))");
}

TEST(MarkupWriter, WritesNestedBlocksAfterAnOwnerThatHasNoRoomForThem)
{
    Draft draft;
    const NodeId list = draft.add(NodeKind::List).id;
    // The inner add runs first, as it is an argument, so the item exists before the paragraph is
    // put into it.
    draft.add(NodeKind::Paragraph, "b", draft.add(NodeKind::ListItem, "a", list).id);
    draft.add(NodeKind::ListItem, "c", list);
    draft.add(NodeKind::CodeBlock, "e", draft.add(NodeKind::Quote, "d").id);
    const NodeId footnote = draft.add(NodeKind::Footnote).id;
    draft.doc.edit(footnote).set_label("1");
    draft.add(NodeKind::ListItem, "g", draft.add(NodeKind::List, "", footnote).id);
    draft.add(NodeKind::Paragraph, "f", footnote);
    draft.add(NodeKind::Message, "h");
    // A block that its owner cannot hold follows it: "b" lands between two lists, because it
    // splits the one that it stood in. In the footnote "f" stays and the list comes out behind it,
    // though the list was added first. The message's text comes back in a paragraph.
    EXPECT_EQ(saved_and_read(draft.doc), R"(ul(li("a")) p("b") ul(li("c")) quote("d") codeblock("e") )"
                                         R"(footnote[label=1](p("f")) ul(li("g")) message(p("h")))");
}

TEST(MarkupWriter, KeepsCellsAndAttributesOnOneLine)
{
    Draft draft;
    draft.add(NodeKind::Cell, "a\nb", draft.add(NodeKind::Row, "", draft.add(NodeKind::Table).id).id);
    // The value holds both kinds of quotes, so neither kind could enclose it unchanged. The
    // apostrophe becomes a typographic one, U+2019, and the line break a blank.
    draft.add(NodeKind::Message).set_src("c\n\"d\" e's");
    EXPECT_EQ(saved_and_read(draft.doc), "table(tr(td(\"a b\"))) message[src=c \"d\" e\u2019s]");
}

TEST(MarkupWriter, WritesEachLineOfADefinitionAsADefinition)
{
    Draft draft;
    const NodeId list = draft.add(NodeKind::DefList).id;
    draft.add(NodeKind::Term, "required", list);
    // Each line needs its own ": " and so becomes a definition of its own. The line break after
    // "packages." must not add an empty one. Emphasis that spans a break is closed and opened
    // again, which gives em "a" and em "b".
    draft.add(NodeKind::Def, "", list).spans = {{.text = "Necessary.\nSystems with only "},
                                                {.kind = InlineKind::Code, .text = "required"},
                                                {.text = " packages.\n"}};
    draft.add(NodeKind::Def, "", list).spans = {{.kind = InlineKind::Em, .text = "a\nb"}};
    EXPECT_EQ(saved_and_read(draft.doc), R"(deflist(term("required") def("Necessary.") )"
                                         R"(def("Systems with only " code"required" " packages.") )"
                                         R"(def(em"a") def(em"b")))");
}

/// A definition's blocks, such as the sub-entries of an index, come back within it, and the parts after them
/// back in the list.
TEST(MarkupWriter, KeepsTheBlocksOfADefinitionWithinIt)
{
    Draft draft;
    const NodeId list = draft.add(NodeKind::DefList).id;
    draft.add(NodeKind::Term, "reboot", list);
    const NodeId definition = draft.add(NodeKind::Def, "", list).id;
    draft.add(NodeKind::Term, "signaling", draft.add(NodeKind::DefList, "", definition).id);
    draft.add(NodeKind::ListItem, "one", draft.add(NodeKind::List, "", definition).id);
    draft.add(NodeKind::CodeBlock, "x = 1", definition);
    // This term follows the blocks of the definition. It must return to the outer list, not join
    // the inner one that holds "signaling".
    draft.add(NodeKind::Term, "required", list);
    draft.add(NodeKind::Def, "Needed.", list);
    draft.add(NodeKind::Paragraph, "After.");
    EXPECT_EQ(saved_and_read(draft.doc),
              R"(deflist(term("reboot") def(deflist(term("signaling")) ul(li("one")) codeblock("x = 1")) )"
              R"(term("required") def("Needed.")) p("After."))");
}

TEST(MarkupWriter, UsesHeadingLinesForSixLevelsOfPlainSections)
{
    Draft draft;
    // Each section is put into the one before it, so the seventh heading stands seven sections
    // deep, one more than "#" lines can say.
    NodeId section = draft.doc.root;
    for (int level = 1; level <= 7; ++level) {
        section = draft.add(NodeKind::Section, "", section).id;
        draft.add(NodeKind::Heading, "A", section);
    }
    EXPECT_TRUE(
        serialize_markup(draft.doc).ends_with("###### A\n\n:::section\n:::heading\nA\n:::\n\n:::\n\n"));

    // A heading line has no place for the label of its section, so the outermost section is now
    // written as a block. The headings within it then do without "#" lines too.
    draft.doc.edit(draft.doc.get(draft.doc.root).children.front()).set_label("top");
    EXPECT_FALSE(contains(serialize_markup(draft.doc), '#'));
}

/// The level of every heading, in document order.
std::vector<int> heading_levels(const Document& doc)
{
    std::vector<int> levels;
    for (const NodeView node : TreeWalk(doc, doc.root))
        if (is_heading_kind(node.kind))
            levels.push_back(node.level);
    return levels;
}

TEST(MarkupWriter, KeepsTheLevelThatAHeadingWasGiven)
{
    struct Case {
        std::string text;
        std::string heading_line;
    };
    // A heading in a section of its own, and one that was a paragraph, each given a level.
    for (int level = 1; level <= kMaxHeadingLevel; ++level) {
        const std::string hashes(static_cast<std::size_t>(level), '#');
        Document titled = parse_markup("# Untitled\n\ntext\n");
        // The path goes from the root to the section that "# Untitled" opened, and on to its
        // heading. Only the heading's level changes; the section around it stays as it was.
        titled.edit(titled.get(titled.get(titled.root).children.front()).children.front()).level = level;
        Document paragraph = parse_markup("before\n\nA\n\nafter\n");
        // Child 1 is "A", between "before" and "after". It becomes a heading without a section
        // around it.
        Node& a = paragraph.edit(paragraph.get(paragraph.root).children[1]);
        a.kind = NodeKind::Heading;
        a.level = level;

        for (const Case& one : {Case{serialize_markup(titled), hashes + " Untitled\n"},
                                Case{serialize_markup(paragraph), hashes + " A\n"}}) {
            EXPECT_TRUE(contains(one.text, one.heading_line)) << one.text;
            const Document again = parse_markup(one.text);
            EXPECT_EQ(heading_levels(again), std::vector{level}) << one.text;
            // Writing again what was read must give the same text, or a document would change with
            // each save.
            EXPECT_EQ(serialize_markup(again), one.text);
        }
    }
}

TEST(MarkupWriter, KeepsTheRankOfAHeadingWithoutALevelInASectionWithinOneOfAHigherLevel)
{
    Draft draft;
    const NodeId outer = draft.add(NodeKind::Section).id;
    draft.add(NodeKind::Heading, "A", outer).level = 3;
    draft.add(NodeKind::Heading, "B", draft.add(NodeKind::Section, "", outer).id);
    draft.add(NodeKind::Heading, "C");
    // B ranks by the two sections around it, which a heading line within "### A" cannot say. C follows the
    // section that "### A" opens, so a ":::heading" block would read back inside it.
    EXPECT_EQ(serialize_markup(draft.doc), "### A\n\n:::section\n:::heading\nB\n:::\n\n:::\n\n# C\n\n");
    const Document again = parse_markup(serialize_markup(draft.doc));
    // Ranks are compared here, since B has no level of its own. A keeps its given 3, B gets 2 from
    // the two sections around it, and C, outside both, gets 1.
    std::vector<int> ranks;
    for (const NodeView node : TreeWalk(again, again.root))
        if (is_heading_kind(node.kind))
            ranks.push_back(heading_rank(again, node));
    EXPECT_EQ(ranks, (std::vector{3, 2, 1}));
}

TEST(MarkupWriter, AHeadingBlockHoldsTheLevelThatNoHeadingLineCan)
{
    // The title of a section within an article, and a heading at the seventh level.
    Draft draft;
    const NodeId section = draft.add(NodeKind::Section, "", draft.add(NodeKind::Article).id).id;
    draft.add(NodeKind::Heading, "A", section).level = 2;
    draft.add(NodeKind::Heading, "B", draft.add(NodeKind::Section).id).level = 7;
    const std::string written = serialize_markup(draft.doc);
    // "## A" needs no ":::section" around it, because the line itself opens one when it is read.
    // There is no "#" line for level 7, so B goes into a block that carries the level as an
    // attribute.
    EXPECT_EQ(written, ":::article\n## A\n\n:::\n\n:::section\n:::heading level=7\nB\n:::\n\n:::\n\n");
    const Document again = parse_markup(written);
    std::vector<int> levels;
    for (const NodeView node : TreeWalk(again, again.root))
        if (is_heading_kind(node.kind))
            levels.push_back(node.level);
    EXPECT_EQ(levels, (std::vector{2, 7}));
}

TEST(MarkupWriter, AHeadingWithoutALevelKeepsItsRankAfterAHeadingLine)
{
    // A heading line opens a section that takes in what follows it, however deep.
    Draft draft;
    const NodeId section = draft.add(NodeKind::Section).id;
    draft.add(NodeKind::Heading, "T", section);
    draft.add(NodeKind::Heading, "A", section).level = 3;
    draft.add(NodeKind::Heading, "B", section);
    // The stretch adds a layer that is no section, so C has the same rank as T and B.
    draft.add(NodeKind::Heading, "C", draft.add(NodeKind::Stretch, "", section).id);
    const Document again = parse_markup(serialize_markup(draft.doc));
    std::vector<int> ranks;
    for (const NodeView node : TreeWalk(again, again.root))
        if (is_heading_kind(node.kind))
            ranks.push_back(heading_rank(again, node));
    // B and C come after "### A", whose line opens a section when it is read. They must still rank
    // 1, by the single section that held them before.
    EXPECT_EQ(ranks, (std::vector{1, 3, 1, 1})) << serialize_markup(draft.doc);
}

}  // namespace
}  // namespace quorvel
