/*
 * Exercises the reader and writer of parenthesised expressions, on broken input as well as good.
 * Most checks parse a short text and compare either the outline of the resulting tree or the value
 * a helper draws from it. Malformed text is expected to give some tree, since the parser has no
 * error result here; where reading stopped is seen from the parser's position.
 */
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/sexpr.h"

namespace quorvel {
namespace {

SExpr parsed(std::string_view text)
{
    // Callers pass temporary strings, so the returned tree must not refer to the text.
    return SExprParser{text}.parse_one();
}

/// Shows the structure: an atom as <text>, a string as [text], a list in parentheses.
std::string outline(const SExpr& value)
{
    if (!value.is_list())
        return value.is_atom() ? "<" + value.text + ">" : "[" + value.text + "]";
    std::string inside;
    for (const SExpr& child : value.children)
        inside += outline(child);
    return "(" + inside + ")";
}

TEST(SExpr, ReadsOneExpressionAndStopsBehindIt)
{
    // The unread part is what lies at the parser's position afterwards. Inside a string an unknown
    // escape loses its backslash, so \r reads as "r"; at the end of the text open strings and
    // lists are closed, and a last lone backslash is kept. A stray ")" is not consumed by
    // parse_one and gives an empty atom.
    const struct {
        std::string_view text, structure, unread;
    } cases[] = {
        {R"((a (b c) "two words") next)", "(<a>(<b><c>)[two words])", " next"},
        {"(a; (not read\n \"b;c\")", "(<a>[b;c])", ""},
        {"a\"b\fé(c)", "<a\"b\fé>", "(c)"},
        {R"("\n\t\r\"\\"x)", "[\n\tr\"\\]", "x"},
        {R"((a (b "open\)", R"((<a>(<b>[open\])))", ""},
        {" ; only a comment", "<>", ""},
        {") a", "<>", ") a"},
    };
    for (const auto& [text, structure, unread] : cases) {
        SExprParser parser{text};
        EXPECT_EQ(outline(parser.parse_one()), structure) << text;
        EXPECT_EQ(text.substr(parser.pos), unread) << text;
    }
}

TEST(SExpr, ReadsAFileOfFormsPastStrayParentheses)
{
    // The two extra ")" are skipped and yield no form. A list that starts with a string, an empty
    // list and a bare atom all have neither head nor arguments.
    const auto forms = sexpr_parse_all("; header\n(size 1 2)) ) (\"text\") () atom ; end");
    ASSERT_EQ(forms.size(), 4u);
    EXPECT_EQ(forms[0].head(), "size");
    ASSERT_EQ(forms[0].arguments().size(), 2u);
    EXPECT_EQ(forms[0].arguments()[0].text, "1");
    for (const SExpr& headless : std::span(forms).subspan(1)) {
        EXPECT_EQ(headless.head(), "");
        EXPECT_TRUE(headless.arguments().empty());
    }
}

TEST(SExpr, KeepsTooDeepTextAtTheDeepestLevel)
{
    const auto nested = [](std::size_t depth, const std::string& core) {
        return std::string(depth, '(') + core + std::string(depth, ')');
    };
    // The core closes its list and opens a sibling, so below the limit both must merge into the
    // deepest list as <a>[b]<c>. Every surplus ")" must still be matched, or "last" would end up
    // in the wrong list.
    const SExpr value = parsed("(" + nested(100'000, "a (\"b\")) (c") + " last)");
    EXPECT_EQ(outline(value), "(" + nested(kMaxSExprDepth - 1, "<a>[b]<c>") + "<last>)");

    // Only the deepest list says that its shape is not that of the text.
    std::vector<bool> flattened;
    // Follows first children downwards; the walk ends on the atom "a", which is visited but not
    // counted as a list.
    for (const SExpr* list = &value; list; list = list->children.empty() ? nullptr : &list->children.front())
        if (list->is_list())
            flattened.push_back(list->flattened);
    ASSERT_EQ(flattened.size(), static_cast<std::size_t>(kMaxSExprDepth));
    EXPECT_EQ(std::ranges::count(flattened, true), 1);
    EXPECT_TRUE(flattened.back());
    EXPECT_FALSE(parsed("((a (b)) c)").children.front().flattened);
}

TEST(SExpr, QuotedStringsReadBackOnOneLine)
{
    // The last text is a backslash and an "n": without its own escape the backslash would read
    // back as a line break.
    for (const std::string text : {"", "plain", "say \"hi\"", "back\\slash\\", "tab\tand\nline", "\\n"}) {
        std::string quoted;
        sexpr_append_string(quoted, text);
        EXPECT_EQ(quoted.find('\n'), std::string::npos) << quoted;
        const std::vector<SExpr> forms = sexpr_parse_all(quoted);
        ASSERT_EQ(forms.size(), 1u) << quoted;
        EXPECT_TRUE(forms[0].is_string()) << quoted;
        EXPECT_EQ(forms[0].text, text) << quoted;
    }
}

TEST(SExpr, ReadsIntegersOrFallsBack)
{
    constexpr int kFallback = 99;
    // Reading stops at the first character that is no digit, so "0x10" is 0. A number beyond the
    // range of int gives the fallback and is not clamped.
    const std::pair<std::string_view, int> cases[] = {
        {"-7", -7},
        {"+12px", 12},
        {"0x10", 0},
        {"\" 42\"", 42},
        {"2147483647", 2147483647},
        {"2147483648", kFallback},
        {"-2147483649", kFallback},
        {"px", kFallback},
        {"(1)", kFallback},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(sexpr_int(parsed(text), kFallback), value) << text;
}

TEST(SExpr, ReadsTruthFromAtomsOnly)
{
    EXPECT_FALSE(sexpr_bool(parsed("#f"), true));
    EXPECT_FALSE(sexpr_bool(parsed("false"), true));
    // Only the exact lower-case spelling is false. For the string and the list below, the expected
    // result equals the fallback passed.
    EXPECT_TRUE(sexpr_bool(parsed("False"), false));
    EXPECT_TRUE(sexpr_bool(parsed("\"false\""), true));
    EXPECT_FALSE(sexpr_bool(parsed("(true)"), false));
}

}  // namespace
}  // namespace quorvel
