/*
 * Checks how plain text is cut into code blocks at its empty lines and that writing the blocks
 * restores the spacing.
 */
#include <string_view>

#include <gtest/gtest.h>

#include "format_cases.h"
#include "markup/plain_text.h"

namespace quorvel {
namespace {

TEST(PlainText, MakesABlockOfEachParagraph)
{
    // One empty line parts two blocks, and further ones become line feeds at the start of the
    // next: three between "a" and "b" give "\n\nb". Lines of blanks count as empty.
    expect_reads(plain_text_document, {
                                          {"a\r\n  b\f\r\n \t\r\nc", R"(codeblock("a\n  b") codeblock("c"))"},
                                          {"\na\n\n\n\nb\n\n", R"(codeblock("\na") codeblock("\n\nb"))"},
                                          {"\n\n  \t\n\f", ""},
                                      });
    EXPECT_TRUE(plain_text_document("").plain_lines);
}

TEST(PlainText, KeepsTheSpacingOfAFile)
{
    constexpr std::string_view kText = "\n\nTitle\n\n\n\n  one\n  two\n\nthree\n";
    EXPECT_EQ(serialize_plain_text(plain_text_document(kText)), kText);
}

TEST(PlainText, WritesTheTextOfAnyTreeInOrder)
{
    Draft draft;
    draft.add(NodeKind::Paragraph, "two", draft.add(NodeKind::Quote, "one\n\n").id);
    draft.add(NodeKind::Paragraph, "\n");
    EXPECT_EQ(serialize_plain_text(draft.doc), "one\n\ntwo\n");
    EXPECT_EQ(serialize_plain_text(Document{}), "");
}

}  // namespace
}  // namespace quorvel
