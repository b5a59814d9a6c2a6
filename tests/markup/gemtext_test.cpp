/*
 * Checks the Gemtext reader, writer and detection. Readings are compared as outlines and writings
 * as exact text, while code blocks go both ways, since the writer has to alter some code lines in
 * a manner that the reader undoes. Documents for the writer are mostly built with Draft, which
 * allows nodes that have no line type of their own in Gemtext, such as footnotes and cells.
 */
#include <initializer_list>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "document/node_building.h"
#include "document/text_queries.h"
#include "format_cases.h"
#include "markup/gemtext.h"

namespace quorvel {
namespace {

TEST(Gemtext, ReadsEachKindOfLine)
{
    // A heading takes at most three marks, so #### b is level 3 with the text # b. A star needs a
    // blank after it to make an item, a blank line splits a list in two, and each quoted line is
    // its own block.
    expect_reads(parse_gemtext, {
                                    {"#a\r\n#### b\n##", R"(h[level=1]("a") h[level=3]("# b") h[level=2])"},
                                    {"=> u\t A b \n=>v", R"(p(a[href=u]"A b") p(a[href=v]"v"))"},
                                    {"* a\n*\tb\n\n* c\n*d", R"(ul(li("a") li("b")) ul(li("c")) p("*d"))"},
                                    {">a\n> b\n \t\n  *c*", R"(quote("a") quote("b") p("  *c*"))"},
                                    {"``` py\n\n# x\n\ny\n```z", R"(codeblock[label=py]("# x\n\ny"))"},
                                    {"```\n```\n```", "codeblock"},
                                });
}

TEST(Gemtext, WritesBackWhatItWroteUnchanged)
{
    constexpr std::string_view kText = "# A\ntext\n=> u A\n=> v\n* a\n* b\n\n> c\n```py\nx\n```\n";
    EXPECT_EQ(serialize_gemtext(parse_gemtext(kText)), kText);
    EXPECT_EQ(serialize_gemtext(Document{}), "");
}

TEST(Gemtext, FlattensWhatItCannotExpress)
{
    // Level 5 is cut to three marks, the line break in the heading becomes a space and the control
    // character goes. The picture's link has no text, so its target stands alone.
    Draft draft;
    draft.add(NodeKind::NumberedHeading, "a\nb\x01").level = 5;
    draft.add(NodeKind::Paragraph).spans = {
        inline_image("p", ""),
        inline_math("x", false),
        {.kind = InlineKind::FootnoteRef, .attributes = SpanAttributes{.href = "1"}}};
    Node& image = draft.add(NodeKind::Image);
    image.set_src("pic");
    image.set_alt("Pic");
    image.spans = {inline_link("", "u")};
    Node& footnote = draft.add(NodeKind::Footnote);
    footnote.set_label("1");
    draft.add(NodeKind::Paragraph, "c", footnote.id);
    draft.add(NodeKind::Paragraph, "d", draft.add(NodeKind::Cell, "e").id);
    EXPECT_EQ(serialize_gemtext(draft.doc), "### a b\n[image]x[1]\n=> pic Pic\n=> u\n[1] c\ne\nd\n");
}

TEST(Gemtext, KeepsTextThatLooksLikeAnotherLine)
{
    // One space in front moves the mark off the start of the line, so the text stays a paragraph
    // when read.
    for (const std::string_view text : {"```", "=> a", "#a", "* a", ">a"}) {
        Draft draft;
        draft.add(NodeKind::Paragraph, text);
        EXPECT_EQ(serialize_gemtext(draft.doc), concat({" ", text, "\n"}));
    }
    Draft draft;
    draft.add(NodeKind::CodeBlock, "a\n```b");
    EXPECT_EQ(serialize_gemtext(draft.doc), "```\na\n ```b\n```\n");
}

TEST(Gemtext, CodeComesBackAsItWasAndOtherReadersSeeItSo)
{
    // Only a line that would close the block differs from the code: every other line, a blank before it
    // or not, is written as it stands.
    struct Case {
        std::string_view code;
        std::string_view lines;
    };
    // Fence lines that are already indented gain a space too. Otherwise the reader, which takes
    // one space off, would turn code of one space and a fence into a bare fence.
    for (const auto& [code, lines] : std::initializer_list<Case>{
             {" x\n  y", " x\n  y"},
             {"=> a\n# b\n* c\n> d", "=> a\n# b\n* c\n> d"},
             {"```", " ```"},
             {" ```x", "  ```x"},
             {"a\n  ```\nb", "a\n   ```\nb"},
             {" `` x", " `` x"},
         }) {
        Draft draft;
        draft.add(NodeKind::CodeBlock, code);
        const std::string written = serialize_gemtext(draft.doc);
        EXPECT_EQ(written, concat({"```\n", lines, "\n```\n"})) << code;
        const Document read = parse_gemtext(written);
        EXPECT_EQ(plain_text(read.get(read.get(read.root).children.front())), code) << written;
    }
}

TEST(Gemtext, IsKnownByPathOrByThreeEarlyLines)
{
    EXPECT_TRUE(looks_like_gemtext("=> a\n* b\n> c"));
    EXPECT_FALSE(looks_like_gemtext("=> a\n* b\n>c"));
    EXPECT_FALSE(looks_like_gemtext(repeated("\n", 38) + "=> a\n* b\n> c"));
    EXPECT_TRUE(path_uses_gemtext("a.GMI") && path_uses_gemtext("a.gemini"));
    EXPECT_FALSE(path_uses_gemtext("a.gmi.bak"));
}

}  // namespace
}  // namespace quorvel
