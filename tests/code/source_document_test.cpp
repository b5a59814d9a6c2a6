/*
 * Checks how source_code_document cuts a text into code blocks at empty lines outside comments and
 * strings. Fixed cases show the treatment of extra and trailing line feeds. Random texts in each
 * language are then compared with blocks_cut_by_tokens, a plain version that works from the tokens
 * of the whole text.
 */
#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "code/language_table.h"
#include "code/lexer.h"
#include "code/source_document.h"
#include "document/text_queries.h"
#include "foundation/text.h"
#include "support/document_outline.h"

namespace quorvel {
namespace {

TEST(SourceDocument, IsCutAtEmptyLinesOutsideCommentsAndStrings)
{
    // A cut uses up one empty line, and further ones open the next block: x and y with three empty
    // lines between them give "x" and "\n\ny". Leading empty lines make no block of their own, and
    // a line that holds a space is not empty.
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

/// The blocks that cutting at every empty line outside the tokens of the whole text gives.
std::vector<std::string> blocks_cut_by_tokens(std::string_view text, std::string_view lang)
{
    const std::vector<HighlightToken> tokens = highlight_code(lang, text);
    const auto inside_token = [&](std::size_t at) {
        // Both bounds are strict, so a line feed right at a token's start or end is outside it and
        // may still cut.
        return std::ranges::any_of(
            tokens, [at](const HighlightToken& token) { return token.start < at && at < token.end; });
    };
    std::vector<std::string> blocks;
    std::size_t start = 0;
    // The last character is left out because nothing would follow the cut. In "a\nb\n\nc\n" the
    // feed at 4 follows another, so the text before it becomes "a\nb" and the next block starts at
    // 5.
    for (std::size_t at = 0; at + 1 < text.size(); ++at) {
        const bool opens_empty_line = text[at] == '\n' && (at == 0 || text[at - 1] == '\n');
        // Line feeds with no text before them stay in the block, so that it runs on to the first
        // line with content.
        const bool only_line_feeds =
            text.substr(start, at - start).find_first_not_of('\n') == std::string_view::npos;
        if (opens_empty_line && !only_line_feeds && !inside_token(at)) {
            blocks.emplace_back(trimmed_right(text.substr(start, at - start), "\n"));
            start = at + 1;
        }
    }
    if (start < text.size())
        blocks.emplace_back(trimmed_right(text.substr(start), "\n"));
    // An empty text gives no block here, while source_code_document makes one. The random texts
    // below are never empty, so the two can be compared.
    return blocks;
}

TEST(SourceDocument, CutsWhereTheTokensOfTheWholeTextLeaveAnEmptyLineInEveryLanguage)
{
    // Openers and closers of every kind among empty lines, so that many constructs span them.
    const std::vector<std::string_view> fragments = {
        "\n", "\n\n", "\n\n\n", "x",  " ",     "\"",   "'",    "`",    "'''",      "\"\"\"",
        "/*", "*/",   "{-",     "-}", "--[[",  "]]",   "[==[", "]==]", "#",        "//",
        "--", ";",    "''",     "\\", "R\"d(", ")d\"", "r#\"", "\"#",  "=begin\n", "=end\n"};
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(3);
    for (const Lang& lang : languages())
        for (int round = 0; round < 30; ++round) {
            std::string text;
            for (int each = 0; each < 40; ++each)
                text += fragments[random() % fragments.size()];
            const Document doc = source_code_document(text, lang.name);
            std::vector<std::string> blocks;
            for (const NodeId block : doc.get(doc.root).children)
                blocks.push_back(plain_text(doc, block));
            EXPECT_EQ(blocks, blocks_cut_by_tokens(text, lang.name)) << lang.name << ": " << text;
        }
    // A raw string whose delimiter runs over the last empty line holds it.
    EXPECT_EQ(document_outline(source_code_document("x = R\"a\n\n(b)a\";", "cpp"), Attributes::none()),
              R"(codeblock("x = R"a\n\n(b)a";"))");
}

TEST(SourceDocument, HoldsPlainLinesInTheCanonicalLanguage)
{
    const Document doc = source_code_document("", "C++");
    EXPECT_TRUE(doc.plain_lines);
    // The name C++ is stored as cpp. A name outside the table, such as prose below, leaves the
    // block without a language.
    EXPECT_EQ(document_outline(doc), "codeblock[src=cpp]");
    EXPECT_EQ(document_outline(source_code_document("a", "prose")), R"(codeblock("a"))");
}

}  // namespace
}  // namespace quorvel
