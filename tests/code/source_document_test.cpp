#include <utility>

#include <gtest/gtest.h>

#include "code/source_document.h"
#include "support/document_outline.h"

namespace quorvel {
namespace {

TEST(SourceDocument, IsCutAtEmptyLinesOutsideCommentsAndStrings)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"a\nb\n\nc\n", R"(codeblock("a\nb") codeblock("c"))"},
        {"/* a\n\n\nb */\n\nx\n\n\n\ny\n",
         R"(codeblock("/* a\n\n\nb */") codeblock("x") codeblock("\n\ny"))"},
        {"a\n \nb", R"(codeblock("a\n \nb"))"},
        {"\n\n\nx\n\n", R"(codeblock("\n\n\nx"))"},
        {"a\n\n\n", R"(codeblock("a") codeblock(""))"},
        {"\n\n\n", R"(codeblock(""))"},
        {"", "codeblock"},
    };
    for (const auto& [text, outline] : cases)
        EXPECT_EQ(document_outline(source_code_document(text, "c"), Attributes::none()), outline) << text;
}

TEST(SourceDocument, HoldsPlainLinesInTheCanonicalLanguage)
{
    const Document doc = source_code_document("", "C++");
    EXPECT_TRUE(doc.plain_lines);
    EXPECT_EQ(document_outline(doc), "codeblock[src=cpp]");
    EXPECT_EQ(document_outline(source_code_document("a", "prose")), R"(codeblock("a"))");
}

}  // namespace
}  // namespace quorvel
