/*
 * Checks the lexer against texts whose expected tokens are marked in place. The helper strips the
 * marks, runs highlight_code on the rest and marks the result again, so one string comparison
 * covers starts, ends and classes. After the hand-written cases for single languages, random bytes
 * in each language of the table check that tokens are ordered, not empty and within the text, and
 * that code_token_classes agrees with them.
 */
#include <algorithm>
#include <array>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "code/language_table.h"
#include "code/lexer.h"
#include "foundation/text.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

using enum CodeToken;
using testing::ElementsAre;
using testing::IsEmpty;

/// A case is its text with each token as «k:return», the letter being the first of its class.
void expect_tokens(std::string_view lang, std::initializer_list<std::string_view> cases)
{
    // The index is the numeric value of a token's class, so the order must follow the enumeration.
    constexpr std::array kOpeners{"", "«k:", "«t:", "«s:", "«c:", "«n:", "«p:"};
    for (const std::string_view expected : cases) {
        std::string text = replace_all(expected, "»", "");
        for (const std::string_view opener : kOpeners)
            text = replace_all(text, opener, "");

        std::string marked;
        std::size_t done = 0;
        for (const auto& [start, end, cls] : highlight_code(lang, text)) {
            // The text between two tokens is copied unmarked. If tokens overlapped, start - done
            // would wrap to a huge count, substr would copy the rest of the text, and the
            // comparison would fail.
            marked += text.substr(done, start - done) + kOpeners.at(static_cast<std::size_t>(cls));
            marked += text.substr(start, end - start) + "»";
            done = end;
        }
        EXPECT_EQ(marked + text.substr(done), expected) << lang;
    }
}

TEST(Lexer, ClassifiesWords)
{
    expect_tokens("c", {"«t:int» main(«t:void») { «k:return» Foo; } «c:// hi»"});
    // A capital counts as a type only with a lower-case letter after it: Foo1 does, FOO and F do
    // not. The annotation stops before .1 because a digit cannot begin a name.
    expect_tokens("java", {"«t:Foo1» FOO F fOO «p:@a.b».«n:1» x@y"});
    expect_tokens("sql", {"«k:Select» «t:Varchar»"});
    expect_tokens("lisp", {"(«k:let*» «t::key» : 1+ 3d-point «n:12» «k:#f» #foo)"});
    expect_tokens("haskell", {"x' «k:in»"});
}

TEST(Lexer, FindsTheEndsOfNumbers)
{
    // In 0x1Fp+3 the p is an exponent and takes the sign; in 0xE+1 the E is a digit, so the plus
    // ends the number.
    expect_tokens("c", {"«n:0x1Fp+3» «n:1e-5» «n:1'000» «n:1.5f» «n:.5» «n:1e+»",
                        "«n:0xE»+«n:1» «n:1».«n:.2» «n:9». «n:3».foo x1 -«n:1»"});
}

TEST(Lexer, FindsDirectivesAndAttributes)
{
    // Only blanks may precede a directive on its line, so the # behind the end of a comment stays
    // plain.
    expect_tokens("c", {"  «p:# include» «s:<a.h>»", "«p:#include» <open\n>", "«p:#include» «s:\"x.h\"»",
                        "x; # not\n«p:#»", "«c:/* a\n*/» #define"});
    expect_tokens("rust", {"«p:#[a([b])]» # «p:#![open»\n]"});
}

TEST(Lexer, FindsTheEndsOfComments)
{
    expect_tokens("c", {"«c:/* /* *//**/» a «c:/*/ open\n»"});
    expect_tokens("haskell", {"«c:{- a {- b -} c -}» d"});
    expect_tokens("ruby", {"«c:=begin\na\n=end»\n =«k:begin»"});
    expect_tokens("shell", {"x#y ${#a} («c:#b»\n«c:#c»\n\t«c:#d»"});
    expect_tokens("lua", {"«c:--[=[\n]]]=]» a «c:--[ short»\nb"});
    expect_tokens("cmake", {"«c:#[[ a\n]]» «k:IF»"});
}

TEST(Lexer, FindsTheEndsOfStrings)
{
    expect_tokens("js", {"«s:\"a\\\nb\"» «s:'open»\nc «s:'\\»"});
    expect_tokens("go", {"«s:`a\n\\`» b"});
    expect_tokens("sql", {"«s:'it''s\\'» a"});
    expect_tokens("python", {"«s:'''a\nb'''» «s:\"\"\"c\"\"\"\"» «s:Rb'z'» ur«s:'no'» «s:''»"});
    // A delimiter of 16 characters makes a raw string; with 17 the text is an ordinary string that
    // ends at the next quote.
    expect_tokens("cpp", {R"x(«s:R"d( )" )d"» «s:u8R"(a)"» fooR«s:"(a)"» «s:L'b'»)x",
                          R"x(«s:R"0123456789abcdef(")0123456789abcdef"» «s:R"0123456789abcdefg("» a)x"});
    // A quote followed by a name without a closing quote is a lifetime, so &'a stays plain.
    expect_tokens("rust", {R"(«s:'é'» «s:'\''» «s:b'a'» &'a «t:str» «s:'\1234567890'» '\a1234567890')",
                           R"(«s:r##"a "# b"##» «s:br"\"» r#a)"});
    expect_tokens("lua", {"«s:[==[ a ]] b ]==]» a[b[c]]"});
    expect_tokens("nix", {R"(«s:'' '''q ''${x} ''\n ''» a)"});
}

TEST(Lexer, FindsKeysAndSections)
{
    expect_tokens("yaml",
                  {"«k:url»: a:b\n-  «k:c»:\r\nkey:tight\n«s:\"q\"»: v\na «c:#b: c»\n- «k:- d»: «n:1»"});
    expect_tokens("make", {"«k:CC» += x\n«k:y» ?= z\n\ta: b\n«k:ifeq» (a,b): x\n«k:.PHONY»: all"});
    expect_tokens("ini", {"  «p:[ s ]» x\n[open\n«k:a b» = c=\"d\"\n«c:; e = f»"});
    expect_tokens("toml", {"«p:[[a.b]]»\n«s:\"q\"» = «s:'''\nk = v'''»"});
    expect_tokens("json", {"{«k:\"k\"»  :«s:\"v\"», «s:\"late\"»\n: «k:null»}"});
}

TEST(Lexer, GivesOneClassForEachCharacter)
{
    // é takes two bytes but gets one entry, so the result is indexed by character. A stray byte,
    // as in the next case, also counts as one.
    EXPECT_THAT(code_token_classes("python", "é=1"), ElementsAre(Plain, Plain, Number));
    EXPECT_THAT(code_token_classes("python", "'\x80' x"), ElementsAre(String, String, String, Plain, Plain));
    EXPECT_THAT(code_token_classes("prose", "1"), IsEmpty());
}

TEST(Lexer, KeepsTokensInOrderAndInsideAnyTextAndClassesEachCharacterAsItsToken)
{
    // Openers, closers and broken pieces of UTF-8, so that constructs are often left open and
    // characters cut short.
    constexpr std::string_view kBytes = "\"\"''`\\\n\n #[]=(){}-/*:@.$!|Rrb1e\t\xF0\xC3\xA9\x80";
    std::mt19937 random(1);
    for (const Lang& lang : languages()) {
        for (int round = 0; round < 300; ++round) {
            std::string text(random() % 24, ' ');
            std::ranges::generate(text, [&] { return kBytes[random() % kBytes.size()]; });
            const std::vector<HighlightToken> tokens = highlight_code(lang.name, text);
            std::size_t done = 0;
            for (const HighlightToken& token : tokens) {
                ASSERT_TRUE(done <= token.start && token.start < token.end && token.end <= text.size())
                    << text;
                done = token.end;
            }
            // The class of a character is that of the token that holds its first byte.
            std::vector<CodeToken> classes;
            for (std::size_t at = 0; at < text.size(); utf8_next(text, at)) {
                // The first token that ends behind the character either holds it or starts later.
                // With tokens 0–2 and 5–6, position 3 finds the second, whose start is greater,
                // and is Plain.
                const auto token =
                    std::ranges::find_if(tokens, [at](const HighlightToken& t) { return t.end > at; });
                classes.push_back(token != tokens.end() && token->start <= at ? token->cls : Plain);
            }
            EXPECT_EQ(code_token_classes(lang.name, text), classes) << lang.name << ": " << text;
        }
    }
}

}  // namespace
}  // namespace quorvel
